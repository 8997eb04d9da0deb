/*
 * Wraps libyaml event records in Event, which owns one record and frees it at most once: a zeroed
 * record has type YAML_NO_EVENT and holds nothing, so construction, moves, release and
 * markConsumed leave a zeroed record behind. The static factories build each structural event and
 * the Scalar constructors build scalar events, all throwing EmitterException when libyaml's
 * initializer fails. Helpers translate libyaml event types, scalar styles and marks to the
 * library's own enums and Mark.
 */
#include "ezo/yaml/event.h"

#include <climits>
#include <cstring>
#include <string>

#include "ezo/exception.h"

namespace ezo::yaml {

namespace {

// Read by the numeric value of an EventType, so entry k names the enumerator whose value is k.
constexpr std::string_view kEventTypeNames[] = {
    "Unknown", "StreamStart", "StreamEnd", "DocumentStart", "DocumentEnd",
    "Scalar",  "ListStart",   "ListEnd",   "MapStart",      "MapEnd",
};

// libyaml's constructors fail only when out of memory or on text that is not UTF-8.
void requireInitialized(int ok, const char* what) {
  if (!ok) {
    throw EmitterException(std::string("Cannot build ") + what + " event", kEmitterFailure);
  }
}

// A null text means the event has no anchor or tag and passes; an empty one throws CheckException,
// since its length 0 is not greater than 0.
void requireNonEmpty(const char* text, std::string_view name) {
  if (text != nullptr && text[0] == '\0') {
    throw CheckException(compareCheckMessage(name, 0UL, "greater than", 0, {}), kCheckGreater);
  }
}

const yaml_char_t* bytes(const char* text) {
  return reinterpret_cast<const yaml_char_t*>(text);
}

}  // namespace

std::string_view eventTypeName(EventType type) {
  const auto index = static_cast<std::size_t>(type);
  // A value past the table, such as 12 against its 10 entries, falls back to "Unknown".
  return index < std::size(kEventTypeNames) ? kEventTypeNames[index] : kEventTypeNames[0];
}

EventType eventTypeOf(yaml_event_type_t type) {
  switch (type) {
    case YAML_STREAM_START_EVENT:
      return EventType::kStreamStart;
    case YAML_STREAM_END_EVENT:
      return EventType::kStreamEnd;
    case YAML_DOCUMENT_START_EVENT:
      return EventType::kDocumentStart;
    case YAML_DOCUMENT_END_EVENT:
      return EventType::kDocumentEnd;
    case YAML_SCALAR_EVENT:
      return EventType::kScalar;
    case YAML_SEQUENCE_START_EVENT:
      return EventType::kListStart;
    case YAML_SEQUENCE_END_EVENT:
      return EventType::kListEnd;
    case YAML_MAPPING_START_EVENT:
      return EventType::kMapStart;
    case YAML_MAPPING_END_EVENT:
      return EventType::kMapEnd;
    // YAML_NO_EVENT and any kind not listed map to kUnknown.
    default:
      return EventType::kUnknown;
  }
}

yaml_scalar_style_t toLibyamlStyle(ScalarStyle style) {
  switch (style) {
    case ScalarStyle::kPlain:
      return YAML_PLAIN_SCALAR_STYLE;
    case ScalarStyle::kSingleQuoted:
      return YAML_SINGLE_QUOTED_SCALAR_STYLE;
    case ScalarStyle::kDoubleQuoted:
      return YAML_DOUBLE_QUOTED_SCALAR_STYLE;
    case ScalarStyle::kLiteral:
      return YAML_LITERAL_SCALAR_STYLE;
    case ScalarStyle::kFolded:
      return YAML_FOLDED_SCALAR_STYLE;
    // kAny and any other value leave the choice of style to libyaml.
    default:
      return YAML_ANY_SCALAR_STYLE;
  }
}

ScalarStyle fromLibyamlStyle(yaml_scalar_style_t style) {
  switch (style) {
    case YAML_PLAIN_SCALAR_STYLE:
      return ScalarStyle::kPlain;
    case YAML_SINGLE_QUOTED_SCALAR_STYLE:
      return ScalarStyle::kSingleQuoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE:
      return ScalarStyle::kDoubleQuoted;
    case YAML_LITERAL_SCALAR_STYLE:
      return ScalarStyle::kLiteral;
    case YAML_FOLDED_SCALAR_STYLE:
      return ScalarStyle::kFolded;
    default:
      return ScalarStyle::kAny;
  }
}

Mark markOf(const yaml_mark_t& mark) {
  return Mark{mark.line + 1, mark.column + 1, mark.index};
}

Event::Event() noexcept {
  std::memset(&raw_, 0, sizeof raw_);
}

Event::Event(yaml_event_t& raw) noexcept : raw_(raw) {
  // Takes the record bitwise and zeroes the caller's copy, so only this Event frees its data.
  std::memset(&raw, 0, sizeof raw);
}

// Delegating to the raw constructor moves the record out of other and leaves other empty.
Event::Event(Event&& other) noexcept : Event(other.raw_) {}

Event& Event::operator=(Event&& other) noexcept {
  if (this != &other) {
    // Frees this Event's own record first, or its data would be lost when overwritten.
    release();
    raw_ = other.raw_;
    std::memset(&other.raw_, 0, sizeof other.raw_);
  }
  return *this;
}

Event::~Event() {
  release();
}

void Event::release() noexcept {
  // Only a filled record is deleted; the zeroing after it makes a second release do nothing.
  if (raw_.type != YAML_NO_EVENT) {
    yaml_event_delete(&raw_);
  }
  std::memset(&raw_, 0, sizeof raw_);
}

void Event::markConsumed() noexcept {
  std::memset(&raw_, 0, sizeof raw_);
}

std::string_view Event::value() const noexcept {
  // Non-scalar events and scalars without a value give an empty view; the view points into the
  // record and is invalid after release or a move.
  if (raw_.type != YAML_SCALAR_EVENT || raw_.data.scalar.value == nullptr) {
    return {};
  }
  return {reinterpret_cast<const char*>(raw_.data.scalar.value), raw_.data.scalar.length};
}

ScalarStyle Event::style() const noexcept {
  if (raw_.type != YAML_SCALAR_EVENT) {
    return ScalarStyle::kAny;
  }
  return fromLibyamlStyle(raw_.data.scalar.style);
}

Event Event::streamStart() {
  yaml_event_t raw;
  requireInitialized(yaml_stream_start_event_initialize(&raw, YAML_UTF8_ENCODING), "stream start");
  // Event(raw) takes the local record and zeroes it, so the data is owned exactly once.
  return Event(raw);
}

Event Event::streamEnd() {
  yaml_event_t raw;
  requireInitialized(yaml_stream_end_event_initialize(&raw), "stream end");
  return Event(raw);
}

Event Event::documentStart(bool implicit) {
  yaml_event_t raw;
  requireInitialized(
      yaml_document_start_event_initialize(&raw, nullptr, nullptr, nullptr, implicit ? 1 : 0),
      "document start");
  return Event(raw);
}

Event Event::documentEnd(bool implicit) {
  yaml_event_t raw;
  requireInitialized(yaml_document_end_event_initialize(&raw, implicit ? 1 : 0), "document end");
  return Event(raw);
}

Event Event::listStart() {
  yaml_event_t raw;
  // No anchor or tag, implicit tag, and any style, so Emitter::emit can still switch it to flow.
  requireInitialized(
      yaml_sequence_start_event_initialize(&raw, nullptr, nullptr, 1, YAML_ANY_SEQUENCE_STYLE),
      "list start");
  return Event(raw);
}

Event Event::listEnd() {
  yaml_event_t raw;
  requireInitialized(yaml_sequence_end_event_initialize(&raw), "list end");
  return Event(raw);
}

Event Event::mapStart() {
  yaml_event_t raw;
  requireInitialized(
      yaml_mapping_start_event_initialize(&raw, nullptr, nullptr, 1, YAML_ANY_MAPPING_STYLE),
      "map start");
  return Event(raw);
}

Event Event::mapEnd() {
  yaml_event_t raw;
  requireInitialized(yaml_mapping_end_event_initialize(&raw), "map end");
  return Event(raw);
}

Scalar::Scalar(const char* value, const char* anchor, const char* tag, ScalarStyle style) {
  if (value == nullptr) {
    throw CheckException(notNullCheckMessage("value"), kCheckNotNull);
  }
  // A length of -1 makes libyaml measure the value with strlen.
  initialize(value, -1, anchor, tag, style);
}

Scalar::Scalar(std::string_view value, const char* anchor, const char* tag, ScalarStyle style) {
  // libyaml takes the length as an int, so a view longer than INT_MAX cannot be passed.
  if (value.size() > static_cast<std::size_t>(INT_MAX)) {
    throw EmitterException("Cannot build scalar event: value too long", kEmitterFailure);
  }
  // An empty view may carry a null pointer, which libyaml does not accept.
  const char* text = value.data() != nullptr ? value.data() : "";
  initialize(text, static_cast<int>(value.size()), anchor, tag, style);
}

void Scalar::initialize(const char* value, int length, const char* anchor, const char* tag,
                        ScalarStyle style) {
  // Checked before libyaml allocates anything, so a throw leaves the zeroed record with nothing to
  // free.
  requireNonEmpty(anchor, "strlen(anchor)");
  requireNonEmpty(tag, "strlen(tag)");
  // Both implicit flags are 1, so the scalar may be written without its tag in plain or quoted
  // style.
  requireInitialized(yaml_scalar_event_initialize(raw(), bytes(anchor), bytes(tag), bytes(value),
                                                  length, 1, 1, toLibyamlStyle(style)),
                     "scalar");
}

}  // namespace ezo::yaml
