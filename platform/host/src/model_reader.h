// The program's way in to a model file: readModel() checks the file, has it read in a child process
// (reader_child.h) and gives back the model or one line that says why the file was not read.
#pragma once

#include <string>

#include "kel_rec.h"
#include "reader_child.h"

namespace host {

// Reads a model file into a kelRec with CoinUtils' readers: MPS (fixed or free, also gzipped;
// quadratic objective and SOS sections as CoinMpsIO reads them) for ".mps" and ".mps.gz", LP for
// ".lp" (integer, binary and semi-continuous columns and SOS as CoinLpIO reads them). Throws
// InputError with a one-line message for a missing, unreadable or malformed file, for a section
// the reader would drop, and for a NaN or a non-finite coefficient. CoinUtils reads the file in a
// child process, so that a crash or hang of a reader cannot take the caller down; the checks and
// the model are this process's. A child that cannot be started, stops on a signal or goes past
// the limits is reported as such. Memory that runs out, in the child or here, throws
// std::bad_alloc.
kelRec readModel(const std::string& path, const ReaderLimits& limits = {});

}  // namespace host
