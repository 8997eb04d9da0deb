#pragma once

#include <yaml.h>

#include <cstdint>
#include <string_view>

#include "ezo/yaml/exception.h"

namespace ezo::yaml {

// The event kinds that readers distinguish; aliases and anything else are Unknown.
enum class EventType : std::uint8_t {
  kUnknown = 0,
  kStreamStart = 1,
  kStreamEnd = 2,
  kDocumentStart = 3,
  kDocumentEnd = 4,
  kScalar = 5,
  kListStart = 6,
  kListEnd = 7,
  kMapStart = 8,
  kMapEnd = 9,
};

// "Unknown" for any value outside the enumeration.
std::string_view eventTypeName(EventType type);
EventType eventTypeOf(yaml_event_type_t type);

enum class ScalarStyle : std::uint8_t {
  kPlain = 0,
  kSingleQuoted = 1,
  kDoubleQuoted = 2,
  kLiteral = 3,
  kFolded = 4,
  kAny = 255,  // any other value: libyaml chooses
};

yaml_scalar_style_t toLibyamlStyle(ScalarStyle style);
ScalarStyle fromLibyamlStyle(yaml_scalar_style_t style);

// A libyaml mark is 0-based in line and column.
Mark markOf(const yaml_mark_t& mark);

// One libyaml event, held by value. Move-only; a moved-from event has no type and releases
// nothing.
class Event {
 public:
  Event() noexcept;
  // Takes over the data of a filled libyaml event and leaves `raw` empty.
  explicit Event(yaml_event_t& raw) noexcept;
  Event(Event&& other) noexcept;
  Event& operator=(Event&& other) noexcept;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event();

  // Structural events, as a writer needs them. Throw EmitterException on a libyaml failure.
  static Event streamStart();
  static Event streamEnd();
  static Event documentStart(bool implicit = true);
  static Event documentEnd(bool implicit = true);
  static Event listStart();
  static Event listEnd();
  static Event mapStart();
  static Event mapEnd();

  EventType type() const noexcept { return eventTypeOf(raw_.type); }
  Mark start() const noexcept { return markOf(raw_.start_mark); }
  Mark end() const noexcept { return markOf(raw_.end_mark); }
  // Scalar events only: the text and the style.
  std::string_view value() const noexcept;
  ScalarStyle style() const noexcept;

  yaml_event_t* raw() noexcept { return &raw_; }
  const yaml_event_t* raw() const noexcept { return &raw_; }
  // libyaml owns the data now (or has released it): forget it without releasing it.
  void markConsumed() noexcept;

 private:
  void release() noexcept;

  yaml_event_t raw_;
};

// A scalar event. An anchor or tag, when given, must not be empty (CheckException code 7);
// a value, anchor or tag that libyaml refuses (invalid UTF-8) raises EmitterException.
class Scalar : public Event {
 public:
  explicit Scalar(const char* value, const char* anchor = nullptr, const char* tag = nullptr,
                  ScalarStyle style = ScalarStyle::kPlain);
  explicit Scalar(std::string_view value, const char* anchor = nullptr, const char* tag = nullptr,
                  ScalarStyle style = ScalarStyle::kPlain);

 private:
  void initialize(const char* value, int length, const char* anchor, const char* tag,
                  ScalarStyle style);
};

}  // namespace ezo::yaml
