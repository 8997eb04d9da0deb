#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ezo/exception.h"

namespace ezo::yaml {

// A position in the YAML input: line and column 1-based, index a 0-based byte offset.
struct Mark {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::uint64_t index = 0;

  friend bool operator==(const Mark& a, const Mark& b) = default;
};

// A failure while reading YAML. The message is trimmed, loses one final period and gets the
// position appended: "... (at: line L, col C; start at: line L, col C)."
class EZO_EXPORT ParserException : public ezo::Exception {
 public:
  ParserException(std::string message, const Mark& start, const Mark& at, std::uint8_t code,
                  std::string_view trace = {});

  const Mark& start() const noexcept { return start_; }
  const Mark& at() const noexcept { return at_; }

 private:
  Mark start_;
  Mark at_;
};

// A failure while writing YAML.
class EZO_EXPORT EmitterException : public ezo::Exception {
 public:
  EmitterException(std::string message, std::uint8_t code, std::string_view trace = {});
};

}  // namespace ezo::yaml
