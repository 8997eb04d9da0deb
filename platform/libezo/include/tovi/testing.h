#pragma once

#include <string>

#include "tovi/export.h"

// What tests of a link library ask of the host-side library beyond its interface. Never used by
// link code.
namespace tovi::testing {

// The next construction of a Link throws std::runtime_error with this text, so that tests can see
// how a link library handles a host-side library that fails.
TOVI_EXPORT void failNextLinkConstruction(std::string what);

// Called at the end of every Link::finalize (null: nothing is called). A link library that cannot
// be unloaded before the process ends runs its unload hook at exit, where only such a call can
// still report it.
TOVI_EXPORT void setFinalizeObserver(void (*observer)());

}  // namespace tovi::testing
