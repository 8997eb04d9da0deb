/*
 * Converts option metadata values to and from YAML scalars. Writers emit plain scalars except
 * where the plain form would read back wrongly: a string that matches a null form and an empty
 * name are single-quoted. Readers use the parser's own conversions, except for strings, which take
 * the scalar text in any style. isNullForm checks only plain or unspecified styles, so a quoted
 * "~" stays a string.
 */
#include "ezo/attr/lib/info_yaml.h"

#include <string_view>

#include "ezo/exception.h"

namespace ezo::attr::lib::detail {

namespace {

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Only ASCII A-Z are folded, and lower must already be lowercase; for example, "NuLL" matches
    // "null".
    const char folded = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (folded != lower[i]) {
      return false;
    }
  }
  return true;
}

bool isNullText(std::string_view text) {
  return text.empty() || text == "~" || equalsIgnoringAsciiCase(text, "null");
}

void writePlain(yaml::Emitter& emitter, std::string_view text) {
  yaml::Scalar scalar(text);
  emitter.emit(&scalar);
}

void writeSingleQuoted(yaml::Emitter& emitter, std::string_view text) {
  yaml::Scalar scalar(text, nullptr, nullptr, yaml::ScalarStyle::kSingleQuoted);
  emitter.emit(&scalar);
}

}  // namespace

void writeKey(yaml::Emitter& emitter, Tag tag) {
  writePlain(emitter, tag);
}
void writeAbsent(yaml::Emitter& emitter) {
  writePlain(emitter, "~");
}
void writeValue(yaml::Emitter& emitter, bool value) {
  writePlain(emitter, valueText(value));
}
void writeValue(yaml::Emitter& emitter, int value) {
  writePlain(emitter, valueText(value));
}
void writeValue(yaml::Emitter& emitter, double value) {
  writePlain(emitter, valueText(value));
}

void writeValue(yaml::Emitter& emitter, const std::string& value) {
  // For example, the string "Null" is emitted as 'Null', so readOptional does not turn it back
  // into an absent value.
  if (isNullText(value)) {
    writeSingleQuoted(emitter, value);
  } else {
    writePlain(emitter, value);
  }
}

void writeName(yaml::Emitter& emitter, const std::string& name) {
  if (name.empty()) {
    writeSingleQuoted(emitter, name);
  } else {
    writePlain(emitter, name);
  }
}

std::string valueText(bool value) {
  // Booleans are written as digits, so a true default is emitted as 1.
  return value ? "1" : "0";
}
std::string valueText(int value) {
  return std::to_string(value);
}
std::string valueText(double value) {
  return numberText(15, value);
}
std::string valueText(const std::string& value) {
  return value;
}

bool isNullForm(const yaml::Event& scalar) {
  const yaml::ScalarStyle style = scalar.style();
  if (style != yaml::ScalarStyle::kPlain && style != yaml::ScalarStyle::kAny) {
    return false;
  }
  return isNullText(scalar.value());
}

void readValue(yaml::Parser& parser, bool& value) {
  parser >> value;
}
void readValue(yaml::Parser& parser, int& value) {
  parser >> value;
}
void readValue(yaml::Parser& parser, double& value) {
  parser >> value;
}

void readValue(yaml::Parser& parser, std::string& value) {
  value = std::string(parser.parse(yaml::EventType::kScalar).value());
}

void throwValueNotSupported(yaml::Parser& parser, Tag tag, const std::string& text) {
  std::string message = "Value of property '";
  message.append(tag).append("' (which is ").append(text).append(") is not supported.");
  // Both ends of the reported span are the parser's current position, which already lies after the
  // value that was read.
  throw yaml::ParserException(std::move(message), parser.position(), parser.position(),
                              yaml::kParserFailure);
}

}  // namespace ezo::attr::lib::detail
