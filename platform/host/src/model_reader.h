#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "kel_rec.h"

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

// What a test puts into the reader's start: a step the child takes before it reads, and the call
// that makes the child (fork by default).
struct ReaderSeams {
  std::function<void()> inChild;
  std::function<pid_t()> startChild;
};

// Reads a model file into a kelRec with CoinUtils' readers: MPS (fixed or free, also gzipped;
// quadratic objective and SOS sections as CoinMpsIO reads them) for ".mps" and ".mps.gz", LP for
// ".lp" (integer, binary and semi-continuous columns and SOS as CoinLpIO reads them). Throws
// InputError with a one-line message for a missing, unreadable or malformed file, for a section
// the reader would drop, and for a NaN or a non-finite coefficient. CoinUtils reads the file in a
// child process, so that a crash or hang of a reader cannot take the caller down; the checks and
// the model are this process's. A child that cannot be started, stops on a signal or goes past
// the limits is reported as such. Memory that runs out, in the child or here, throws
// std::bad_alloc.
kelRec readModel(const std::string& path, const ReaderLimits& limits = {},
                 const ReaderSeams& seams = {});

}  // namespace host
