#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "ezo/exception.h"

namespace dvn {

// A call of the optimiser library that returned a non-zero code: the message is the library's
// own error text and the one trace entry names the C function that failed.
class XpressException : public ezo::Exception {
 public:
  // function must name static text (a string literal): the trace keeps only a view of it.
  XpressException(std::string message, int code, std::string_view function);
};

// The checked call shared by every wrapper: a non-zero rc throws XpressException with the text
// that errorText() returns, asked for only then.
template <typename ErrorText>
void checkXpressCall(int rc, std::string_view function, ErrorText&& errorText) {
  if (rc != 0) {
    throw XpressException(std::forward<ErrorText>(errorText)(), rc, function);
  }
}

}  // namespace dvn

// Calls fn and passes its result with fn's own name to the enclosing wrapper's check(), so the
// trace can never name another function than the one that was called.
#define DVN_XPRS_CHECKED(fn, ...) check(fn(__VA_ARGS__), #fn)
