#pragma once

// Helpers shared by the YAML and option metadata tests: a real libyaml parser over a text and
// an emitter into a buffer, as the host sets them up.

#include <yaml.h>

#include <clocale>
#include <cstddef>
#include <cstring>
#include <functional>
#include <locale>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ezo/attr/abstract_doc.h"
#include "ezo/view.h"
#include "ezo/yaml/emitter.h"
#include "ezo/yaml/event.h"
#include "ezo/yaml/parser.h"
#include "ezo/yaml/registry.h"

namespace yaml_test {

struct SeenScalar {
  std::string text;
  bool quoted = false;

  friend bool operator==(const SeenScalar&, const SeenScalar&) = default;
  friend void PrintTo(const SeenScalar& s, std::ostream* out) {
    *out << (s.quoted ? "quoted(\"" : "plain(\"") << s.text << "\")";
  }
};

inline SeenScalar plain(std::string text) {
  return {std::move(text), false};
}
inline SeenScalar quoted(std::string text) {
  return {std::move(text), true};
}

// The scalars of a YAML text, read with libyaml directly so that the code under test is not
// its own judge.
inline std::vector<SeenScalar> scalarsIn(const std::string& text) {
  std::vector<SeenScalar> seen;
  yaml_parser_t parser;
  yaml_parser_initialize(&parser);
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  for (bool done = false; !done;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      seen.push_back({"<parse error>", false});
      break;
    }
    if (event.type == YAML_SCALAR_EVENT) {
      seen.push_back({std::string(reinterpret_cast<const char*>(event.data.scalar.value),
                                  event.data.scalar.length),
                      event.data.scalar.style != YAML_PLAIN_SCALAR_STYLE});
    }
    done = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
  }
  yaml_parser_delete(&parser);
  return seen;
}

inline void put(ezo::yaml::Emitter& emitter, ezo::yaml::Event event) {
  emitter.emit(&event);
}

// Runs `body` inside a list of one document and returns the text written.
inline std::string writtenBy(const std::function<void(ezo::yaml::Emitter&)>& body,
                             ezo::yaml::Registry* registry = nullptr) {
  using ezo::yaml::Event;
  ezo::yaml::Emitter emitter(100, registry);
  put(emitter, Event::streamStart());
  put(emitter, Event::documentStart());
  put(emitter, Event::listStart());
  body(emitter);
  put(emitter, Event::listEnd());
  put(emitter, Event::documentEnd());
  put(emitter, Event::streamEnd());
  return emitter.output();
}

inline std::vector<SeenScalar> scalarsWrittenBy(
    const std::function<void(ezo::yaml::Emitter&)>& body, ezo::yaml::Registry* registry = nullptr) {
  return scalarsIn(writtenBy(body, registry));
}

// Skips the events before the first value of "key: value" so that the value is next.
inline void skipToValue(ezo::yaml::Parser& parser) {
  using ezo::yaml::EventType;
  for (EventType type : {EventType::kStreamStart, EventType::kDocumentStart, EventType::kMapStart,
                         EventType::kScalar}) {
    parser.parse(type);
  }
}

// A documentation object that counts the living instances.
class CountedDoc : public ezo::attr::AbstractDoc {
 public:
  explicit CountedDoc(std::string text = {}) : text(std::move(text)) { ++alive; }
  ~CountedDoc() override { --alive; }
  std::string text;
  static inline int alive = 0;
};

// Writes a CountedDoc as one scalar and reads one back as an owned object.
class DocAgent : public ezo::yaml::Registry::AbstractAgent<ezo::yaml::DocView> {
 public:
  std::string typeName() const override { return "doc"; }
  void write(ezo::yaml::Emitter& emitter, const ezo::yaml::DocView& doc) override {
    ezo::yaml::Scalar scalar(dynamic_cast<const CountedDoc&>(*doc).text);
    emitter.emit(&scalar);
  }
  void read(ezo::yaml::Parser& parser, ezo::yaml::DocView& doc) override {
    const ezo::yaml::Event scalar = parser.parse(ezo::yaml::EventType::kScalar);
    doc = ezo::yaml::DocView(new CountedDoc(std::string(scalar.value())), true);
  }
};

// Decimal comma and grouped thousands, as many host locales print numbers.
class CommaNumpunct : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Sets, for one test, a C locale whose decimal point is not "." when the machine has one, and
// always a C++ global locale that prints 1000.5 as "1.000,5".
class ForeignLocale {
 public:
  ForeignLocale()
      : saved_(std::setlocale(LC_ALL, nullptr)),
        savedGlobal_(std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct))) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE",
                             "fr_FR", "ru_RU.UTF-8", "C.UTF-8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        name_ = name;
        break;
      }
    }
  }
  ~ForeignLocale() {
    std::locale::global(savedGlobal_);
    std::setlocale(LC_ALL, saved_.c_str());
  }
  const std::string& name() const { return name_; }

 private:
  std::string saved_;
  std::locale savedGlobal_;
  std::string name_ = "C";
};

}  // namespace yaml_test
