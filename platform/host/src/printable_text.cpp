/*
 * Turns arbitrary bytes into text a terminal can show. Each step of printable() takes one of three
 * things: a printable ASCII byte, a whole multi-byte UTF-8 sequence that sequenceLength() accepts,
 * or a single byte escaped by escaped(). It counts shown characters as it goes and stops at limit.
 */
#include "printable_text.h"

#include <cstdio>

namespace host {

namespace {

bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence of two or more bytes at text[at], or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  // Bytes past the end read as 0, which fails every range check, so a sequence cut off by the end
  // of the text gives 0.
  const auto byte = [&](std::size_t k) {
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0;
  };
  const unsigned char lead = byte(0);
  const unsigned char second = byte(1);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    // For example, C2 85 (U+0085) is refused, so printable() escapes it byte by byte as
    // "\xc2\x85".
    low = lead == 0xC2 ? 0xA0 : 0x80;  // C1 control characters are no text
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;   // overlong
    high = lead == 0xED ? 0x9F : 0xBF;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // Only the second byte gets the narrowed range against overlong forms, surrogates and values
  // past U+10FFFF; every later byte need only be a continuation byte.
  if (second < low || second > high) {
    return 0;
  }
  for (std::size_t k = 2; k < length; ++k) {
    if (!isContinuation(byte(k))) {
      return 0;
    }
  }
  return length;
}

std::string escaped(unsigned char c) {
  // A backslash, "x", two hex digits and the terminator fill the five chars exactly.
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02x", c);
  return text;
}

}  // namespace

std::string printable(std::string_view text, std::size_t limit) {
  std::string result;
  std::size_t shown = 0;  // characters, a multi-byte one counting once
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    std::string piece;
    if (c >= 0x20 && c < 0x7F) {
      piece.assign(1, static_cast<char>(c));
    } else if ((length = sequenceLength(text, at)) > 0) {
      piece.assign(text.substr(at, length));
    } else {
      length = 1;
      piece = escaped(c);
    }
    // A multi-byte character counts once, an escape as its four visible characters. For example,
    // with limit 5, "ab\x01" gives a and b (2), then 2 + 4 > 5, so the result is "ab...".
    const std::size_t width = length > 1 ? 1 : piece.size();
    // The "..." goes on past limit and is not counted in it.
    if (limit != std::string_view::npos && shown + width > limit) {
      return result + "...";
    }
    result += piece;
    shown += width;
    at += length;
  }
  return result;
}

}  // namespace host
