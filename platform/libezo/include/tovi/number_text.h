#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace tovi {

// A number given as text, as the library and its hosts read option values: the whole text must
// be the number (a leading '+' is allowed), and NaN is not a value.
inline std::string_view withoutPlus(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
    text.remove_prefix(1);
  }
  return text;
}

template <typename T>
std::optional<T> parseNumber(std::string_view text) {
  text = withoutPlus(text);
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(value)) {
      return std::nullopt;
    }
  }
  return value;
}

// A number in form that its type cannot hold (1e400, an integer of 30 digits), which parseNumber
// does not tell from a text that is no number: it is out of range, not malformed.
template <typename T>
bool beyondType(std::string_view text) {
  text = withoutPlus(text);
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc::result_out_of_range && end == text.data() + text.size();
}

// The shortest text that reads back as the same double ("0.1", "1000000000000001", "1e+20").
inline std::string numberText(double value) {
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

}  // namespace tovi
