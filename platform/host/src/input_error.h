#pragma once

#include <stdexcept>

namespace host {

// Bad input from the user (command line or model file): the program reports the message on one
// line and ends with a non-zero status.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
