/*
 * Tests the YAML layer built on libyaml. It covers the Event and Scalar types, the pull Parser
 * with its event queue and its parse, popEvent and pushFront calls, the scalar converters behind
 * operator>>, and the Emitter with its block depth, writer and flush handling. It also covers
 * Registry agents that read and write documentation views. Parser tests take events in the order a
 * document produces them, because parse(type) demands that the next event be of that type.
 * Failures arrive as ParserException, EmitterException or CheckException, and the tests pin their
 * codes and messages, including the line and column marks of parser errors.
 */
#include <gtest/gtest.h>

#include "support/vtable_slot.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ezo/exception.h"
#include "ezo/yaml/emitter.h"
#include "ezo/yaml/event.h"
#include "ezo/yaml/exception.h"
#include "ezo/yaml/parser.h"
#include "ezo/yaml/registry.h"
#include "yaml_test_util.h"

namespace {

using ezo::yaml::DocView;
using ezo::yaml::Emitter;
using ezo::yaml::EmitterException;
using ezo::yaml::Event;
using ezo::yaml::EventType;
using ezo::yaml::Parser;
using ezo::yaml::ParserException;
using ezo::yaml::Registry;
using ezo::yaml::Scalar;
using ezo::yaml::ScalarStyle;
using yaml_test::plain;
using yaml_test::put;
using yaml_test::quoted;

// Values outside the enumerators, such as 10 and 255, name "Unknown"; a libyaml alias event has no
// EventType of its own and maps to kUnknown.
TEST(YamlEventTest, TypeNames) {
  EXPECT_EQ(ezo::yaml::eventTypeName(EventType::kUnknown), "Unknown");
  EXPECT_EQ(ezo::yaml::eventTypeName(EventType::kDocumentEnd), "DocumentEnd");
  EXPECT_EQ(ezo::yaml::eventTypeName(EventType::kListStart), "ListStart");
  EXPECT_EQ(ezo::yaml::eventTypeName(EventType::kMapEnd), "MapEnd");
  EXPECT_EQ(ezo::yaml::eventTypeName(static_cast<EventType>(10)), "Unknown");
  EXPECT_EQ(ezo::yaml::eventTypeName(static_cast<EventType>(255)), "Unknown");
  EXPECT_EQ(ezo::yaml::eventTypeOf(YAML_ALIAS_EVENT), EventType::kUnknown);
}

TEST(YamlEventTest, MovedFromEventReleasesNothing) {
  Scalar scalar("text");
  // The moved-from scalar becomes kUnknown, so its destructor has nothing left to free.
  Event moved = std::move(scalar);
  EXPECT_EQ(scalar.type(), EventType::kUnknown);
  EXPECT_EQ(moved.type(), EventType::kScalar);
  EXPECT_EQ(moved.value(), "text");
}

TEST(YamlParserTest, RefillsAtMostTenEventsAndStopsAfterADocumentEnd) {
  Parser list("[a, b, c, d, e, f, g, h, i, j, k]");
  list.parse(EventType::kStreamStart);
  // A refill reads at most ten events: StreamStart, DocumentStart, ListStart and the seven scalars
  // a to g. parse takes StreamStart and leaves 9.
  EXPECT_EQ(list.queued(), 9u);
  list.parse(EventType::kDocumentStart);
  list.parse(EventType::kListStart);
  for (const char* letter : {"a", "b", "c", "d", "e", "f", "g"}) {
    ASSERT_EQ(list.popEvent()->value(), letter);
  }
  EXPECT_EQ(list.queued(), 0u);
  // The refill reads the remaining 4 scalars, ListEnd and DocumentEnd.
  EXPECT_EQ(list.parse(EventType::kScalar).value(), "h");
  EXPECT_EQ(list.queued(), 5u);

  // A refill stops after a DocumentEnd, so the second document stays unread until the queue runs
  // dry.
  Parser documents("a\n---\nb\n");
  documents.parse(EventType::kStreamStart);
  EXPECT_EQ(documents.queued(), 3u) << "DocumentStart, Scalar, DocumentEnd";
  documents.parse(EventType::kDocumentStart);
  EXPECT_EQ(documents.parse(EventType::kScalar).value(), "a");
  documents.parse(EventType::kDocumentEnd);
  // The queue is empty though the second document is still unread; the next parse refills from it.
  EXPECT_EQ(documents.queued(), 0u);
  documents.parse(EventType::kDocumentStart);
  EXPECT_EQ(documents.parse(EventType::kScalar).value(), "b");
}

TEST(YamlParserTest, WrongEventTypeIsConsumedAndReported) {
  // The second item is an alias, which has no EventType and is reported as 'Unknown'.
  Parser parser("- &x a\n- *x\n- c\n");
  for (EventType type : {EventType::kStreamStart, EventType::kDocumentStart, EventType::kListStart,
                         EventType::kScalar}) {
    parser.parse(type);
  }
  try {
    parser.parse(EventType::kScalar);
    ADD_FAILURE() << "alias accepted as a scalar";
  } catch (const ParserException& e) {
    EXPECT_EQ(e.code(), 4);
    EXPECT_EQ(e.message(),
              "Expected event 'Scalar', but is 'Unknown' (at: line 2, col 5; start at: line 2, "
              "col 3).");
  }
  EXPECT_EQ(parser.position().line, 2u) << "the failed event was taken";
  EXPECT_EQ(parser.parse(EventType::kScalar).value(), "c");
}

TEST(YamlParserTest, LibyamlFailuresCarryTheirKind) {
  struct Case {
    const char* input;
    int code;
  };
  // Each input must fail within ten raw events, with the code listed and a non-empty message.
  for (const Case& c : {Case{"\xff\xfe\xfd", 2}, Case{"[a, b", 3}, Case{"a: b: c", 0}}) {
    Parser parser(c.input);
    try {
      for (int i = 0; i < 10; ++i) {
        parser.rawParse();
      }
      ADD_FAILURE() << "no failure for " << c.input;
    } catch (const ParserException& e) {
      EXPECT_EQ(e.code(), c.code) << c.input;
      EXPECT_FALSE(e.message().empty());
    }
  }
}

TEST(YamlParserTest, PopEventTakesOnlyScalarsAndPushFrontPutsBack) {
  Parser parser("k: [x]\n");
  parser.parse(EventType::kStreamStart);
  parser.parse(EventType::kDocumentStart);
  // popEvent takes only scalar events; for any other event it returns nullopt and leaves the queue
  // and the position unchanged.
  EXPECT_FALSE(parser.popEvent().has_value()) << "MapStart stays";
  parser.parse(EventType::kMapStart);
  std::optional<Event> key = parser.popEvent();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->value(), "k");
  const ezo::yaml::Mark afterKey = parser.position();
  // The position is the end mark of the last event taken.
  EXPECT_EQ(afterKey, key->end());
  // pushFront restores the event without moving the position back.
  parser.pushFront(std::move(*key));
  EXPECT_EQ(parser.position(), afterKey);
  EXPECT_EQ(parser.parse(EventType::kScalar).value(), "k");
  const ezo::yaml::Mark beforeList = parser.position();
  EXPECT_FALSE(parser.popEvent().has_value());
  EXPECT_EQ(parser.position(), beforeList);
  parser.parse(EventType::kListStart);
}

// Reads a one-scalar document with the converter for T.
template <typename T>
T convert(const std::string& text) {
  // The text is wrapped as the only item of a list, so the scalar starts at column 3, as error
  // messages show.
  Parser parser("- " + text + "\n");
  parser.parse(EventType::kStreamStart);
  parser.parse(EventType::kDocumentStart);
  parser.parse(EventType::kListStart);
  // Value-initialised so that T is never read uninitialised, even before operator>> assigns it.
  T value{};
  parser >> value;
  return value;
}

// Expects text to be refused as a value of type; returns the refusal's message (empty when the
// text was accepted).
template <typename T>
std::string expectRefused(const std::string& text, const char* type) {
  try {
    convert<T>(text);
    ADD_FAILURE() << "accepted " << text;
  } catch (const ParserException& e) {
    EXPECT_EQ(e.code(), 5) << text;
    // rfind with position 0 can match only at the start, so comparing the result with 0 tests for
    // the prefix.
    EXPECT_EQ(e.message().rfind("Cannot convert '", 0), 0u) << e.message();
    EXPECT_NE(e.message().find(std::string("' to '") + type + "' (at: "), std::string::npos)
        << e.message();
    return e.message();
  }
  return "";
}

// The words are matched without regard to case, and 1 and 0 count as well; single letters, an
// empty scalar and 2 are refused.
TEST(YamlConvertTest, Bool) {
  EXPECT_TRUE(convert<bool>("Yes"));
  EXPECT_TRUE(convert<bool>("ON"));
  EXPECT_TRUE(convert<bool>("1"));
  EXPECT_FALSE(convert<bool>("FALSE"));
  EXPECT_FALSE(convert<bool>("off"));
  EXPECT_FALSE(convert<bool>("0"));
  for (const char* text : {"y", "t", "''", "'\xc3\x84'", "2"}) {
    expectRefused<bool>(text, "bool");
  }
  // "- TruE_" spans columns 3 to 8, which the two marks report, and the text is quoted with its
  // case as written.
  EXPECT_EQ(expectRefused<bool>("TruE_", "bool"),
            "Cannot convert 'TruE_' to 'bool' (at: line 1, col 8; start at: line 1, col 3).")
      << "the text is quoted as written";
}

// A leading + and leading zeros are accepted. Whitespace, hex, values past int's range, decimals,
// double signs, a bare sign, empty text and ~ are refused.
TEST(YamlConvertTest, Int) {
  EXPECT_EQ(convert<int>("+5"), 5);
  EXPECT_EQ(convert<int>("007"), 7);
  EXPECT_EQ(convert<int>("-12"), -12);
  EXPECT_EQ(convert<int>("2147483647"), 2147483647);
  // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
  EXPECT_EQ(convert<int>("-2147483648"), -2147483647 - 1);
  for (const char* text :
       {"' 5'", "'5 '", "0x10", "2147483648", "-2147483649", "1.0", "+-5", "'+'", "''", "~",
        "'\xc2\xa0"
        "5'",
        "5\xc3\xa9"}) {
    expectRefused<int>(text, "int");
  }
}

// inf, Infinity, NaN and hex floats are accepted, but ".inf" is not. Overflow (1e999) and
// underflow (1e-400) are refused, and so is 1e-310, which lies below the smallest normal double.
TEST(YamlConvertTest, Double) {
  EXPECT_EQ(convert<double>("inf"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(convert<double>("-Infinity"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(convert<double>("-1e3"), -1000.0);
  EXPECT_EQ(convert<double>("+0.5"), 0.5);
  EXPECT_EQ(convert<double>("0x1p4"), 16.0);
  EXPECT_TRUE(std::isnan(convert<double>("NaN")));
  for (const char* text : {".inf", "1e999", "-1e999", "1e-400", "1e-310", "' 1'", "'1 '", "1,5",
                           "''", "~", "'1\xc2\xa0'"}) {
    expectRefused<double>(text, "double");
  }
}

// With ForeignLocale active, "1.5" still parses and "1,5" is still refused, and "1.000" is no int,
// so the converters ignore the process locale.
TEST(YamlConvertTest, NumbersIgnoreTheProcessLocale) {
  const yaml_test::ForeignLocale locale;
  SCOPED_TRACE("locale " + locale.name());
  EXPECT_EQ(convert<double>("1.5"), 1.5);
  expectRefused<double>("1,5", "double");
  EXPECT_EQ(convert<int>("1000"), 1000);
  expectRefused<int>("1.000", "int");
}

// With block depth 2 the third nested collection is written in flow style: "b: {c: d}" for maps
// and "[c, d]" for lists.
TEST(YamlEmitterTest, CollectionsBeyondTheBlockDepthAreWrittenInFlowStyle) {
  struct Case {
    Event (*start)();
    Event (*end)();
    const char* written;
  };
  for (const Case& c : {Case{&Event::mapStart, &Event::mapEnd, "a:\n  b: {c: d}\n"},
                        Case{&Event::listStart, &Event::listEnd, "- a\n- - b\n  - [c, d]\n"}}) {
    Emitter emitter(2);
    put(emitter, Event::streamStart());
    put(emitter, Event::documentStart());
    for (const char* key : {"a", "b", "c"}) {
      put(emitter, c.start());
      put(emitter, Scalar(key));
    }
    put(emitter, Scalar("d"));
    // blockDepth reads -1 while the flow collection is open and 2 again once all three collections
    // are closed.
    EXPECT_EQ(emitter.blockDepth(), -1);
    for (int i = 0; i < 3; ++i) {
      put(emitter, c.end());
    }
    EXPECT_EQ(emitter.blockDepth(), 2);
    put(emitter, Event::documentEnd());
    put(emitter, Event::streamEnd());
    EXPECT_EQ(emitter.output(), c.written);
  }
}

TEST(YamlEmitterTest, NullEventDoesNothing) {
  Emitter emitter(0);
  // emit(nullptr) returns without emitting, and the block depth stays at 0.
  EXPECT_NO_THROW(emitter.emit(nullptr));
  EXPECT_EQ(emitter.blockDepth(), 0);
}

// libyaml keeps or frees an event it fails on; releasing it again would free it twice
// (the sanitizer build catches that).
TEST(YamlEmitterTest, FailedEmitConsumesTheEvent) {
  Emitter emitter(0);
  Scalar early("before the stream");
  try {
    emitter.emit(&early);
    ADD_FAILURE() << "no failure";
  } catch (const EmitterException& e) {
    EXPECT_EQ(e.code(), 3);
    EXPECT_EQ(e.message(), "expected STREAM-START");
  }
  // Even on failure the event is emptied, so its destructor does not release it a second time.
  EXPECT_EQ(early.type(), EventType::kUnknown);
}

// A libyaml write handler reports failure by returning 0, so every write through this function
// fails.
int failingWriter(void*, unsigned char*, size_t) {
  return 0;
}

TEST(YamlEmitterTest, WriterFailures) {
  Emitter flushing(&failingWriter, nullptr, 10);
  put(flushing, Event::streamStart());
  put(flushing, Event::documentStart(false));
  put(flushing, Scalar("x"));
  try {
    // flush calls the failing writer, which gives code 2, "Cannot flush".
    flushing.flush();
    ADD_FAILURE() << "flush succeeded";
  } catch (const EmitterException& e) {
    EXPECT_STREQ(e.what(), "YAML Emitter Error (2): Cannot flush");
  }

  Emitter ending(&failingWriter, nullptr, 10);
  put(ending, Event::streamStart());
  put(ending, Event::documentStart());
  put(ending, Scalar("x"));
  Event end = Event::documentEnd();
  try {
    // The document end makes the emitter write, so the same writer failure surfaces from emit.
    ending.emit(&end);
    ADD_FAILURE() << "document end written";
  } catch (const EmitterException& e) {
    EXPECT_EQ(e.code(), 2);
  }
}

// libyaml asserts on the unset encoding there; nothing is buffered yet, so there is nothing to do.
TEST(YamlEmitterTest, FlushBeforeTheStreamStartsHasNothingToDo) {
  Emitter emitter(0);
  // Before StreamStart nothing is buffered, so flush returns at once and writes nothing.
  EXPECT_NO_THROW(emitter.flush());
  EXPECT_EQ(emitter.output(), "");
  put(emitter, Event::streamStart());
  put(emitter, Event::documentStart());
  put(emitter, Scalar("x"));
  put(emitter, Event::documentEnd());
  put(emitter, Event::streamEnd());
  EXPECT_EQ(emitter.output(), "x\n") << "the emitter still writes afterwards";
}

TEST(YamlScalarTest, AnchorTagAndTextChecks) {
  struct Case {
    const char* anchor;
    const char* tag;
    const char* message;
  };
  // An empty anchor or tag is refused with code 7; nullptr instead means that there is none.
  for (const Case& c : {Case{"", nullptr, "'strlen(anchor)' (which is 0) must be greater than 0."},
                        Case{nullptr, "", "'strlen(tag)' (which is 0) must be greater than 0."}}) {
    try {
      Scalar scalar("v", c.anchor, c.tag);
      ADD_FAILURE() << c.message;
    } catch (const ezo::CheckException& e) {
      EXPECT_EQ(e.code(), 7);
      EXPECT_EQ(e.message(), c.message);
    }
  }
  // libyaml refuses text that is not UTF-8; an unfilled event must never reach the emitter.
  for (const auto& [value, anchor] : {std::pair<const char*, const char*>{"\xff", nullptr},
                                      std::pair<const char*, const char*>{"ok", "\xc3"}}) {
    try {
      Scalar scalar(value, anchor);
      ADD_FAILURE() << "invalid UTF-8 accepted";
    } catch (const EmitterException& e) {
      EXPECT_STREQ(e.what(), "YAML Emitter Error (0): Cannot build scalar event");
    }
  }
  // libyaml would abort the process on a null value.
  try {
    // The null check gives code 3, the same code as the null info check in the item tests.
    Scalar scalar(static_cast<const char*>(nullptr));
    ADD_FAILURE() << "null value accepted";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), 3);
    EXPECT_EQ(e.message(), "'value' must not be null.");
  }

  const auto seen = yaml_test::scalarsWrittenBy([](Emitter& e) {
    put(e, Scalar("v", nullptr, nullptr));
    // Only the 3 bytes the string_view covers are written, so the value does not need a
    // terminating NUL.
    put(e, Scalar(std::string_view("abcdef", 3)));
    put(e, Scalar(std::string_view()));
    put(e, Scalar("q", "anchor", "!t", ScalarStyle::kDoubleQuoted));
    put(e, Scalar("it's", nullptr, nullptr, ScalarStyle::kSingleQuoted));
  });
  EXPECT_EQ(seen, (std::vector<yaml_test::SeenScalar>{plain("v"), plain("abc"), plain(""),
                                                      quoted("q"), quoted("it's")}));
}

// An agent for std::string, with empty read and write, that the registry must pass over when
// looking for the DocView agent.
class TextAgent : public Registry::AbstractAgent<std::string> {
 public:
  std::string typeName() const override { return "text"; }
  void write(Emitter&, const std::string&) override {}
  void read(Parser&, std::string&) override {}
};

// Agents are tried in order: the null entry is skipped, TextAgent does not match DocView, and
// DocAgent handles both the write and the read back.
TEST(YamlRegistryTest, DocumentationGoesThroughTheFirstMatchingAgent) {
  Registry registry;
  registry.agents.push_back(nullptr);
  registry.agents.push_back(std::make_shared<TextAgent>());
  registry.agents.push_back(std::make_shared<yaml_test::DocAgent>());
  // The true flag makes the view own the new CountedDoc, which it deletes when the test ends.
  const DocView doc(new yaml_test::CountedDoc("about"), true);
  const std::string text = yaml_test::writtenBy([&](Emitter& e) { e << doc; }, &registry);
  EXPECT_EQ(yaml_test::scalarsIn(text), std::vector<yaml_test::SeenScalar>{plain("about")});

  Parser parser(text, &registry);
  parser.parse(EventType::kStreamStart);
  parser.parse(EventType::kDocumentStart);
  parser.parse(EventType::kListStart);
  DocView read;
  parser >> read;
  ASSERT_TRUE(read);
  EXPECT_EQ(dynamic_cast<const yaml_test::CountedDoc&>(*read).text, "about");
}

// The host-side library implements the agents against fixed vtable slots.
TEST(YamlRegistryTest, AgentOperationsKeepTheirSlots) {
  // The test is skipped when the layout of member pointers cannot be read on this platform.
  if (!support::kVtableSlotsReadable) {
    GTEST_SKIP() << "member pointer layout not known on this platform";
  }
  using Agent = Registry::AbstractAgent<DocView>;
  EXPECT_EQ(support::vtableSlot(&Registry::AbstractBaseAgent::typeName), 2);
  EXPECT_EQ(support::vtableSlot(&Agent::write), 3);
  EXPECT_EQ(support::vtableSlot(&Agent::read), 4);
}

// A null registry and one holding only an agent for another type both report a missing agent: the
// parser with code 5 and a mark, the emitter with code 4.
TEST(YamlRegistryTest, MissingAgentIsReported) {
  Registry onlyOthers;
  onlyOthers.agents.push_back(std::make_shared<TextAgent>());
  const DocView doc(new yaml_test::CountedDoc, true);
  for (Registry* registry : {static_cast<Registry*>(nullptr), &onlyOthers}) {
    Parser parser("abc: d", registry);
    parser.parse(EventType::kStreamStart);
    parser.parse(EventType::kDocumentStart);
    parser.parse(EventType::kMapStart);
    parser.parse(EventType::kScalar);
    DocView read;
    try {
      parser >> read;
      ADD_FAILURE() << "read without agent";
    } catch (const ParserException& e) {
      EXPECT_EQ(e.code(), 5);
      EXPECT_EQ(e.message(),
                "Registry agent required for 'ezo::View<const ezo::attr::AbstractDoc>' (at: line "
                "1, col 4).");
    }
    Emitter emitter(0, registry);
    try {
      emitter << doc;
      ADD_FAILURE() << "write without agent";
    } catch (const EmitterException& e) {
      EXPECT_EQ(e.code(), 4);
      EXPECT_EQ(e.message(),
                "Registry agent required for 'ezo::View<const ezo::attr::AbstractDoc>'.");
    }
  }
  // With output pending and a failing writer, the write error (code 2) comes before the
  // missing-agent error.
  Emitter unwritable(&failingWriter, nullptr, 10);
  put(unwritable, Event::streamStart());
  put(unwritable, Event::documentStart(false));
  put(unwritable, Scalar("pending"));
  try {
    unwritable << doc;
    ADD_FAILURE() << "write without agent";
  } catch (const EmitterException& e) {
    EXPECT_EQ(e.code(), 2) << "the flush comes first";
  }
}

}  // namespace
