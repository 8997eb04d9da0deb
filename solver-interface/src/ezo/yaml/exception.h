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

// "line L, col C".
std::string markText(const Mark& mark);

// Codes carried by ParserException.
enum ParserCode : std::uint8_t {
  kParserFailure = 0,  // any other libyaml failure; a property value that is refused
  kParserMemory = 1,
  kParserReader = 2,
  kParserSyntax = 3,
  kParserUnexpectedEvent = 4,
  kParserConversion = 5,  // also: no registry agent for the type
};

// Codes carried by EmitterException.
enum EmitterCode : std::uint8_t {
  kEmitterFailure = 0,
  kEmitterMemory = 1,
  kEmitterWriter = 2,  // also: a failed flush
  kEmitterSyntax = 3,
  kEmitterNoAgent = 4,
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
