/*
 * Reads YAML through libyaml in small batches: rawParse appends events to the queue, parse and
 * popEvent take them from the front and record each taken event's end mark as the position, and
 * pushFront lets a reader put one back. The stream operators take one scalar and convert it to
 * bool, int or double by rules that ignore the process locale. A libyaml failure, an unexpected
 * event or a text that does not convert becomes a ParserException carrying marks of the input.
 */
#include "ezo/yaml/parser.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace ezo::yaml {

namespace {

// A refill starts only on an empty queue, so one refill adds at most ten events; a document or
// stream end ends the batch sooner.
constexpr int kMaxEventsPerRefill = 10;

std::uint8_t parserCode(yaml_error_type_t error) {
  switch (error) {
    case YAML_MEMORY_ERROR:
      return kParserMemory;
    case YAML_READER_ERROR:
      return kParserReader;
    case YAML_PARSER_ERROR:
      return kParserSyntax;
    default:
      return kParserFailure;
  }
}

// White space as in the C locale; safe for bytes >= 0x80.
bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLowerCopy(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = asciiLower(c);
  }
  return lower;
}

// The scalar's own start and end marks locate the error, not the parser position.
[[noreturn]] void throwCannotConvert(const Event& scalar, std::string_view type) {
  std::string message = "Cannot convert '";
  message.append(scalar.value()).append("' to '").append(type).append("'.");
  throw ParserException(std::move(message), scalar.start(), scalar.end(), kParserConversion);
}

// Case is folded in ASCII only: "YES" and "On" give true and "0" gives false; "y", "2" or an empty
// text refuse.
std::optional<bool> boolFromText(std::string_view text) {
  const std::string lower = asciiLowerCopy(text);
  if (lower == "1" || lower == "true" || lower == "yes" || lower == "on") {
    return true;
  }
  if (lower == "0" || lower == "false" || lower == "no" || lower == "off") {
    return false;
  }
  return std::nullopt;
}

// Decimal int with an optional sign, the whole text and nothing else.
std::optional<int> intFromText(std::string_view text) {
  // from_chars takes '-' but not '+', so a leading '+' is stripped by hand; the check below
  // refuses "+-5", which would otherwise read as -5. Leading white space, trailing text ("12a")
  // and overflow ("2147483648") all refuse.
  if (text.empty() || isAsciiSpace(text.front())) {
    return std::nullopt;
  }
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-') {
      return std::nullopt;
    }
  }
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || last != end) {
    return std::nullopt;
  }
  return value;
}

// strtod in the C locale, whatever locale the process has set.
locale_t cLocale() {
  // Built once on first use and kept for the process; if newlocale fails it stays null and every
  // double conversion refuses.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// strtod's grammar (decimal, hexadecimal, inf, infinity, nan); the whole text must convert
// and a range error (overflow, underflow) refuses it.
std::optional<double> doubleFromText(std::string_view view) {
  if (view.empty() || isAsciiSpace(view.front())) {
    return std::nullopt;
  }
  const std::string text(view);  // strtod needs a terminated text
  const locale_t locale = cLocale();
  if (locale == static_cast<locale_t>(nullptr)) {
    return std::nullopt;
  }
  char* end = nullptr;
  // errno is cleared first because strtod_l sets it only on a range error; a value left from an
  // earlier call would otherwise refuse a good text.
  errno = 0;
  const double value = strtod_l(text.c_str(), &end, locale);
  // Example: "1e400" overflows and "1.5x" stops short of the end, so both refuse, while "inf" and
  // "nan" convert in full.
  if (errno == ERANGE || end != text.c_str() + text.size()) {
    return std::nullopt;
  }
  return value;
}

template <typename T, typename Convert>
Parser& readConverted(Parser& parser, T& value, std::string_view type, Convert convert) {
  // The scalar is taken before conversion, so on a refused text it is already consumed and the
  // position has moved past it.
  const Event scalar = parser.parse(EventType::kScalar);
  const std::optional<T> converted = convert(scalar.value());
  if (!converted) {
    throwCannotConvert(scalar, type);
  }
  value = *converted;
  return parser;
}

}  // namespace

Parser::Parser(std::string input, Registry* registry)
    : registry_(registry), input_(std::move(input)) {
  if (!yaml_parser_initialize(&parser_)) {
    throw ParserException("Cannot initialize parser", Mark{}, Mark{}, kParserMemory);
  }
  // libyaml reads straight from input_'s buffer, so the member copy must outlive parser_, which
  // the destructor deletes first.
  yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(input_.data()),
                               input_.size());
}

Parser::~Parser() {
  // Queued events are released while the libyaml parser still exists.
  queue_.clear();
  yaml_parser_delete(&parser_);
}

void Parser::rawParse() {
  for (int i = 0; i < kMaxEventsPerRefill; ++i) {
    // Starts zeroed; the Event built from it takes over its data and leaves it empty, so it needs
    // no release here.
    yaml_event_t raw{};
    if (!yaml_parser_parse(&parser_, &raw)) {
      // The context mark becomes the exception's start and the problem mark its at; events already
      // read in this batch stay queued. Without a problem text the message reduces to " (at:
      // ...)."
      throw ParserException(parser_.problem != nullptr ? parser_.problem : "",
                            markOf(parser_.context_mark), markOf(parser_.problem_mark),
                            parserCode(parser_.error));
    }
    const EventType type = eventTypeOf(raw.type);
    queue_.emplace_back(raw);
    // Stopping after a document end keeps libyaml from reading into the next document until a
    // reader asks for more.
    if (type == EventType::kStreamEnd || type == EventType::kDocumentEnd) {
      return;
    }
  }
}

Event Parser::takeFront() {
  Event event = std::move(queue_.front());
  queue_.pop_front();
  // Position follows every take, so after pushFront it still points past the event put back.
  position_ = event.end();
  return event;
}

Event Parser::parse(EventType expected) {
  if (queue_.empty()) {
    rawParse();
  }
  Event event = takeFront();
  // The wrong event is already off the queue when this throws.
  if (event.type() != expected) {
    std::string message = "Expected event '";
    message.append(eventTypeName(expected)).append("', but is '");
    message.append(eventTypeName(event.type())).append("'");
    throw ParserException(std::move(message), event.start(), event.end(), kParserUnexpectedEvent);
  }
  return event;
}

std::optional<Event> Parser::popEvent() {
  if (queue_.empty()) {
    rawParse();
  }
  // Unlike parse, a non-scalar front stays queued for the next call, so a reader can probe for a
  // scalar without consuming structure.
  if (queue_.empty() || queue_.front().type() != EventType::kScalar) {
    return std::nullopt;
  }
  return takeFront();
}

void Parser::pushFront(Event event) {
  queue_.push_front(std::move(event));
}

Parser& operator>>(Parser& parser, bool& value) {
  return readConverted(parser, value, "bool", boolFromText);
}

Parser& operator>>(Parser& parser, int& value) {
  return readConverted(parser, value, "int", intFromText);
}

Parser& operator>>(Parser& parser, double& value) {
  return readConverted(parser, value, "double", doubleFromText);
}

}  // namespace ezo::yaml
