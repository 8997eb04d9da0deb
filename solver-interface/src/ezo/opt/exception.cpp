/*
 * Builds SupportException as an ezo::Exception titled "Support Error", without a code.
 */
#include "ezo/opt/exception.h"

namespace ezo::opt {

SupportException::SupportException(std::string message, std::string_view trace)
    : ezo::Exception("Support Error", std::move(message), std::nullopt, trace) {}

}  // namespace ezo::opt
