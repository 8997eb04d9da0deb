#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ezo/exception.h"

namespace ezo::attr {

// An operation that an attribute (item, container, metadata) does not support.
class EZO_EXPORT Exception : public ezo::Exception {
 public:
  Exception(std::string message, std::uint8_t code, std::string_view trace = {});
};

enum ExceptionCode : std::uint8_t {
  kDefaultNotSupported = 0,
  kSetNotSupported = 1,
  kResetNotSupported = 2,
  kAddItemsNotSupported = 4,
};

Exception makeDefaultNotSupportedException(std::string_view trace = {});
Exception makeSetNotSupportedException(std::string_view trace = {});

}  // namespace ezo::attr
