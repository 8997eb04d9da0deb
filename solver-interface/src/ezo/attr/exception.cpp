/*
 * Builds attribute exceptions that pass the fixed heading "Attribute Error" to the base exception;
 * the two helpers pair a fixed message with its ExceptionCode.
 */
#include "ezo/attr/exception.h"

namespace ezo::attr {

Exception::Exception(std::string message, std::uint8_t code, std::string_view trace)
    : ezo::Exception("Attribute Error", std::move(message), code, trace) {}

Exception makeDefaultNotSupportedException(std::string_view trace) {
  return Exception("Attribute default not supported", kDefaultNotSupported, trace);
}

Exception makeSetNotSupportedException(std::string_view trace) {
  return Exception("Attribute does not support to set.", kSetNotSupported, trace);
}

}  // namespace ezo::attr
