/*
 * Builds XpressException on ezo::Exception, passing "Xpress" ahead of message, code and function.
 */
#include "dvn/xpress/xpress_exception.h"

namespace dvn {

XpressException::XpressException(std::string message, int code, std::string_view function)
    : ezo::Exception("Xpress", std::move(message), code, function) {}

}  // namespace dvn
