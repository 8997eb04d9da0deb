// Reads option metadata from arbitrary YAML, property by property, as a host does, into each kind
// of option info. Input: one byte choosing the info class (the byte modulo 6) and whether a
// documentation agent is registered (the byte divided by 6 is odd: '6' to ';' register one, '0' to
// '5' do not), then the YAML text of a mapping "property: value".
//
// What must hold: no crash and no exception but the framework's own; bounds stay ordered and a
// default stays inside them; what propsTo writes reads back and writes the same text again.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ezo/attr/abstract_doc.h"
#include "ezo/attr/lib/info.h"
#include "ezo/attr/lib/range_info.h"
#include "ezo/exception.h"
#include "ezo/yaml/emitter.h"
#include "ezo/yaml/event.h"
#include "ezo/yaml/parser.h"
#include "ezo/yaml/registry.h"

namespace {

using ezo::attr::lib::Info;
using ezo::attr::lib::RangeInfo;
using ezo::yaml::Emitter;
using ezo::yaml::Event;
using ezo::yaml::EventType;
using ezo::yaml::Parser;

[[noreturn]] void fail(const std::string& what, const std::string& detail) {
  std::fprintf(stderr, "yaml_reader_fuzz: %s\n%s\n", what.c_str(), detail.c_str());
  std::abort();
}

// Documentation as the host might keep it: one scalar of text.
class TextDoc : public ezo::attr::AbstractDoc {
 public:
  explicit TextDoc(std::string text) : text(std::move(text)) {}
  std::string text;
};

class TextDocAgent : public ezo::yaml::Registry::AbstractAgent<ezo::yaml::DocView> {
 public:
  std::string typeName() const override { return "doc"; }
  void write(Emitter& emitter, const ezo::yaml::DocView& doc) override {
    const auto* text = dynamic_cast<const TextDoc*>(doc.get());
    ezo::yaml::Scalar scalar(text != nullptr ? text->text : std::string());
    emitter.emit(&scalar);
  }
  void read(Parser& parser, ezo::yaml::DocView& doc) override {
    const Event scalar = parser.parse(EventType::kScalar);
    doc = ezo::yaml::DocView(new TextDoc(std::string(scalar.value())), true);
  }
};

// An info with every property at its constructor's neutral value, to read into.
template <typename I>
std::unique_ptr<I> blankInfo() {
  using T = typename I::value_type;
  if constexpr (std::is_same_v<I, RangeInfo<T>>) {
    return std::make_unique<I>("", 1, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               ezo::View<const ezo::attr::AbstractDoc>());
  } else {
    return std::make_unique<I>("", 1, true, std::nullopt, std::nullopt,
                               ezo::View<const ezo::attr::AbstractDoc>());
  }
}

// Reads "key: value" pairs of one mapping until something that is no key scalar comes. A key that
// is no property is skipped with its scalar value. False when the framework refused the input.
bool readProperties(ezo::yaml::AbstractReflect& info, const std::string& text,
                    ezo::yaml::Registry* registry) {
  try {
    Parser parser(text, registry);
    parser.parse(EventType::kStreamStart);
    parser.parse(EventType::kDocumentStart);
    parser.parse(EventType::kMapStart);
    while (std::optional<Event> key = parser.popEvent()) {
      const std::string tag(key->value());
      if (info.hasProp(tag)) {
        info.propFrom(tag, parser);
      } else if (!parser.popEvent()) {
        break;
      }
    }
    return true;
  } catch (const ezo::Exception&) {
    return false;
  }
}

std::string writtenProperties(const ezo::yaml::AbstractReflect& info,
                              ezo::yaml::Registry* registry) {
  Emitter emitter(100, registry);
  const auto put = [&emitter](Event event) { emitter.emit(&event); };
  put(Event::streamStart());
  put(Event::documentStart());
  put(Event::mapStart());
  info.propsTo(emitter);
  put(Event::mapEnd());
  put(Event::documentEnd());
  put(Event::streamEnd());
  return emitter.output();
}

bool isNullForm(const std::string& text) {
  if (text.empty() || text == "~") {
    return true;
  }
  if (text.size() != 4) {
    return false;
  }
  std::string lower;
  for (const char c : text) {
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return lower == "null";
}

// A string default written plain as "~" or "null" reads back as absent: a known limit of the
// text form, not a fault.
template <typename I>
bool roundTripsExactly(const I& info) {
  if constexpr (std::is_same_v<typename I::value_type, std::string>) {
    return !info.hasDefault() || !isNullForm(info.getDefault());
  } else {
    return true;
  }
}

template <typename I>
void checkBounds(const I& info, const std::string& input) {
  using T = typename I::value_type;
  if constexpr (std::is_same_v<I, RangeInfo<T>>) {
    const auto isNan = [](T v) {
      if constexpr (std::is_floating_point_v<T>) {
        return std::isnan(v);
      } else {
        return false;
      }
    };
    if (isNan(info.lo()) || isNan(info.up())) {
      return;
    }
    if (info.up() < info.lo()) {
      fail("bounds out of order after reading", input);
    }
    if (info.hasDefault()) {
      const T def = info.getDefault();
      if (!isNan(def) && (def < info.lo() || info.up() < def)) {
        fail("default outside its bounds after reading", input);
      }
    }
  }
}

// What one info writes must read back into a blank info of its class. Doubles keep 15
// significant digits, so the text is compared from the second writing on.
template <typename I>
void checkRoundTrip(const I& info, ezo::yaml::Registry* registry, const std::string& input) {
  if (!roundTripsExactly(info)) {
    return;
  }
  std::string text = writtenProperties(info, registry);
  std::string previous;
  for (int round = 0; round < 2; ++round) {
    const std::unique_ptr<I> copy = blankInfo<I>();
    if (!readProperties(*copy, text, registry)) {
      fail("written properties do not read back", input + "\n--- written:\n" + text);
    }
    previous = std::move(text);
    text = writtenProperties(*copy, registry);
  }
  if (text != previous) {
    fail("properties read back write another text",
         input + "\n--- first:\n" + previous + "--- then:\n" + text);
  }
}

template <typename I>
void fuzzInfo(const std::string& text, ezo::yaml::Registry* registry) {
  const std::unique_ptr<I> info = blankInfo<I>();
  readProperties(*info, text, registry);
  checkBounds(*info, text);
  checkRoundTrip(*info, registry, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::uint8_t selector = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ezo::yaml::Registry registry;
  registry.agents.push_back(std::make_shared<TextDocAgent>());
  ezo::yaml::Registry* const agents = selector / 6 % 2 != 0 ? &registry : nullptr;
  switch (selector % 6) {
    case 0:
      fuzzInfo<Info<bool>>(text, agents);
      break;
    case 1:
      fuzzInfo<Info<int>>(text, agents);
      break;
    case 2:
      fuzzInfo<Info<double>>(text, agents);
      break;
    case 3:
      fuzzInfo<Info<std::string>>(text, agents);
      break;
    case 4:
      fuzzInfo<RangeInfo<int>>(text, agents);
      break;
    default:
      fuzzInfo<RangeInfo<double>>(text, agents);
      break;
  }
  return 0;
}
