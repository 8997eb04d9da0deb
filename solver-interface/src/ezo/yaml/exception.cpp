/*
 * Builds the texts of the YAML exceptions: a mark renders as "line L, col C", a ParserException
 * message is trimmed, loses one final period and gets its position appended before it goes to
 * ezo::Exception, and an EmitterException message passes through unchanged.
 */
#include "ezo/yaml/exception.h"

namespace ezo::yaml {

namespace {

// Same classes as isspace in the C locale, without its undefined behaviour for bytes >= 0x80.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string positionedMessage(std::string message, const Mark& start, const Mark& at) {
  std::string_view text = message;
  while (!text.empty() && isSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isSpace(text.back())) {
    text.remove_suffix(1);
  }
  if (!text.empty() && text.back() == '.') {
    text.remove_suffix(1);
  }
  std::string result(text);
  result.append(" (at: ").append(markText(at));
  // The start mark is added only when it differs from the at mark in line, column or index.
  if (start != at) {
    result.append("; start at: ").append(markText(start));
  }
  result.append(").");
  return result;
}

}  // namespace

std::string markText(const Mark& mark) {
  return "line " + std::to_string(mark.line) + ", col " + std::to_string(mark.column);
}

ParserException::ParserException(std::string message, const Mark& start, const Mark& at,
                                 std::uint8_t code, std::string_view trace)
    : ezo::Exception("YAML Parser Error", positionedMessage(std::move(message), start, at), code,
                     trace),
      start_(start),
      at_(at) {}

EmitterException::EmitterException(std::string message, std::uint8_t code, std::string_view trace)
    : ezo::Exception("YAML Emitter Error", std::move(message), code, trace) {}

}  // namespace ezo::yaml
