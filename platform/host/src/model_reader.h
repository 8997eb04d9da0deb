#pragma once

#include <string>

#include "kel_rec.h"

namespace host {

// Reads a model file into a kelRec with CoinUtils' readers: MPS (fixed or free, also gzipped;
// quadratic objective and SOS sections as CoinMpsIO reads them) for ".mps" and ".mps.gz", LP for
// ".lp" (integer and binary columns and SOS as CoinLpIO reads them). Throws InputError with a
// one-line message for a missing, unreadable or malformed file.
kelRec readModel(const std::string& path);

}  // namespace host
