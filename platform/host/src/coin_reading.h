// The reading child's use of CoinUtils: a model file read with CoinMpsIO (MPS, fixed or free, also
// gzipped) or CoinLpIO (LP), and what the reader holds written to the model stream
// (model_stream.h). CoinUtils can crash or hang on a malformed file, so this runs only in the
// child process of reader_child.h; the checks and the model itself are the program's.
#pragma once

#include <functional>
#include <string>

#include "model_stream.h"
#include "model_wire.h"

namespace host {

// Ends the child once the model is written, while the reader still holds it: its end frees the
// reader's many small blocks at once instead of one by one while the program waits for it. It
// never returns.
using ExitWithModelHeld = std::function<void()>;

// Writes the model the file holds, or the reader's refusal. After a model it calls
// exitWithModelHeld, so it returns only after a refusal.
void writeModelRead(const std::string& path, ModelFormat format, WireWriter& out,
                    const ExitWithModelHeld& exitWithModelHeld);

}  // namespace host
