#pragma once

#include <string>

#include "kel_rec.h"

namespace host {

// Reads a model file into a kelRec with CoinUtils' readers: MPS (fixed or free, also gzipped;
// quadratic objective and SOS sections as CoinMpsIO reads them) for ".mps" and ".mps.gz", LP for
// ".lp" (integer, binary and semi-continuous columns and SOS as CoinLpIO reads them). Throws
// InputError with a one-line message for a missing, unreadable or malformed file, for a section
// the reader would drop, and for a NaN or a non-finite coefficient. CoinUtils reads the file in a
// child process (with a time limit), so that a crash or hang of a reader cannot take the caller
// down; the checks and the model are this process's.
kelRec readModel(const std::string& path);

}  // namespace host
