#pragma once

// Text forms of option metadata values on the YAML side; shared by Info and RangeInfo.

#include <optional>
#include <string>
#include <utility>

#include "ezo/types.h"
#include "ezo/yaml/emitter.h"
#include "ezo/yaml/event.h"
#include "ezo/yaml/parser.h"

namespace ezo::attr::lib::detail {

// Plain scalars; "~" for an absent value.
void writeKey(yaml::Emitter& emitter, Tag tag);
void writeAbsent(yaml::Emitter& emitter);
void writeValue(yaml::Emitter& emitter, bool value);
void writeValue(yaml::Emitter& emitter, int value);
void writeValue(yaml::Emitter& emitter, double value);
// Single-quoted when it would otherwise read back as null.
void writeValue(yaml::Emitter& emitter, const std::string& value);
// The name is read back whatever its style; only the empty name needs quotes.
void writeName(yaml::Emitter& emitter, const std::string& name);

template <typename T>
void writeOptional(yaml::Emitter& emitter, const std::optional<T>& value) {
  if (value) {
    writeValue(emitter, *value);
  } else {
    writeAbsent(emitter);
  }
}

// Values as messages quote them.
std::string valueText(bool value);
std::string valueText(int value);
std::string valueText(double value);
std::string valueText(const std::string& value);

// A plain (or unspecified) scalar whose text is empty, "~" or "null" in any letter case.
bool isNullForm(const yaml::Event& scalar);

void readValue(yaml::Parser& parser, bool& value);
void readValue(yaml::Parser& parser, int& value);
void readValue(yaml::Parser& parser, double& value);
// The scalar's text, whatever its style.
void readValue(yaml::Parser& parser, std::string& value);

// Empty for a null form (consumed); otherwise the converted value. A non-scalar is left to
// the converter, which reports it.
template <typename T>
std::optional<T> readOptional(yaml::Parser& parser) {
  if (std::optional<yaml::Event> scalar = parser.popEvent()) {
    if (isNullForm(*scalar)) {
      return std::nullopt;
    }
    parser.pushFront(std::move(*scalar));
  }
  T value{};
  readValue(parser, value);
  return value;
}

// ParserException code 0 "Value of property '<tag>' (which is <v>) is not supported." at the
// parser's position.
[[noreturn]] void throwValueNotSupported(yaml::Parser& parser, Tag tag, const std::string& text);

}  // namespace ezo::attr::lib::detail
