#pragma once

#include <stdexcept>

namespace host {

// Bad input from the user (command line or model file): the program reports the message on one
// line and ends with a non-zero status.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The solution file that --solution names cannot be written: refused before the model is read
// (what the path names, a folder that takes no new file) or failed at the write (a full disk).
// The program ends with a status of its own, which tells this apart from bad input and solving.
class SolutionFileError : public InputError {
 public:
  using InputError::InputError;
};

}  // namespace host
