#pragma once

#include "ezo/types.h"

namespace ezo::opt {

// The host's handler of callback contexts: told which context the optimiser has reached while the
// objects handed out inside it act on the callback's problem. The order of the virtual operations
// is shared with the host-side library and must not change.
class AbstractContextHandler {
 public:
  virtual ~AbstractContextHandler() = default;

  virtual void onContext(const Id& context) = 0;
};

}  // namespace ezo::opt
