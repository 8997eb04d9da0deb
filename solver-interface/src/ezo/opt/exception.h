#pragma once

#include <string>
#include <string_view>

#include "ezo/exception.h"

namespace ezo::opt {

// A request that the solver or one of its objects does not support; carries no code.
class EZO_EXPORT SupportException : public ezo::Exception {
 public:
  explicit SupportException(std::string message, std::string_view trace = {});
};

}  // namespace ezo::opt
