// The reading child: CoinUtils reads a model file in a child process of its own, so that a crash
// or hang of a reader cannot take the program down, and streams what it holds to the program,
// which checks it and builds the model (model_stream.h).
#pragma once

#include <chrono>
#include <string>

#include "kel_rec.h"
#include "model_stream.h"

namespace host {

// When the reading child is given up. Progress is a byte read from the file or sent to this
// process; the limits count what the child does, not how long the machine takes to let it, so a
// slow or busy machine or a compressed file gets no sound file refused.
struct ReaderLimits {
  using Seconds = std::chrono::duration<double>;
  // Processor time of its own without progress: a reader that loops. Grows with what it has read,
  // as the work between its last read and its first byte sent does.
  Seconds processorTime{30.0};
  Seconds processorTimePerMegabyteRead{1.0};
  // Neither progress nor processor time for this long: a reader that has stopped.
  Seconds stoppedTime{120.0};
};

// The model the file holds, read in a child. Throws InputError for the reader's refusal or a
// model this program cannot take, and FileFault for a child that could not be started, stopped on
// a signal or went past the limits.
kelRec readThroughChild(const std::string& path, ModelFormat format, const ReaderLimits& limits);

}  // namespace host
