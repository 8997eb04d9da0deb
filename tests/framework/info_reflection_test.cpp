/*
 * Checks how Info and RangeInfo expose their properties by tag through AbstractReflect: propsTo
 * writes the key/value pairs that are off their defaults, propTo writes one property, and propFrom
 * reads one property from a parser standing at a value. The helpers wrap an emitter or a parser
 * around these calls, so each test sees either the scalars written or the state left after a read.
 * Read tests check that bounds and the default stay consistent after each update. They also check
 * that failed or refused reads keep the stored value, and that documentation passes through a
 * Registry agent. roundTrip writes every property and reads the pairs back, which must restore the
 * same properties.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ezo/attr/lib/info.h"
#include "ezo/attr/lib/range_info.h"
#include "ezo/exception.h"
#include "ezo/yaml/emitter.h"
#include "ezo/yaml/exception.h"
#include "ezo/yaml/parser.h"
#include "ezo/yaml/registry.h"
#include "yaml_test_util.h"

namespace {

using ezo::attr::lib::Info;
using ezo::attr::lib::RangeInfo;
using ezo::yaml::AbstractReflect;
using ezo::yaml::DocView;
using ezo::yaml::Emitter;
using ezo::yaml::EventType;
using ezo::yaml::Parser;
using ezo::yaml::ParserException;
using ezo::yaml::Registry;
using yaml_test::CountedDoc;
using yaml_test::plain;
using yaml_test::quoted;
using yaml_test::SeenScalar;
using Scalars = std::vector<SeenScalar>;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Collects the scalars that propsTo emits. The optional registry is passed on to the writer, which
// lets a documentation agent take part.
Scalars propsOf(const AbstractReflect& info, Registry* registry = nullptr) {
  return yaml_test::scalarsWrittenBy([&](Emitter& e) { info.propsTo(e); }, registry);
}

// Like propsOf, but for the single property named by tag; an empty result means propTo wrote
// nothing for that tag.
Scalars propOf(const AbstractReflect& info, ezo::Tag tag) {
  return yaml_test::scalarsWrittenBy([&](Emitter& e) { info.propTo(tag, e); });
}

// Reads one property from the value of "v: <text>".
void readProp(AbstractReflect& info, ezo::Tag tag, const std::string& text,
              Registry* registry = nullptr) {
  // The text is wrapped as the value of a one-key map so that skipToValue can leave the parser
  // just before it, which is the position propFrom expects; error columns therefore count the
  // three characters of "v: ".
  Parser parser("v: " + text + "\n", registry);
  yaml_test::skipToValue(parser);
  info.propFrom(tag, parser);
}

// Baseline range info shared by several tests: name advbasis, nMax 1, settable, default 1, bounds
// 0 and 2, ref 1010100, no documentation.
RangeInfo<int> advbasis() {
  return {"advbasis", 1, true, 1, 0, 2, 1010100, {}};
}

TEST(InfoReflectionTest, PropsToWritesOnlyPropertiesOffTheirDefaults) {
  // nMax 1 and s_set true are defaults, so only name, ref, def and both bounds appear, as
  // alternating key and value in the fixed order name, ref, n_max, s_set, def, lo, up.
  EXPECT_EQ(propsOf(advbasis()),
            (Scalars{plain("name"), plain("advbasis"), plain("ref"), plain("1010100"), plain("def"),
                     plain("1"), plain("lo"), plain("0"), plain("up"), plain("2")}));
  // With no ref and no upper bound, only def and lo are off their defaults; 1e20 prints in
  // exponent form, and the lower bound 0.0 prints as plain 0.
  const RangeInfo<double> bigDefault("", 1, true, 1e20, 0.0, std::nullopt, std::nullopt, {});
  EXPECT_EQ(propsOf(bigDefault), (Scalars{plain("def"), plain("1e+20"), plain("lo"), plain("0")}));
  // An absent nMax is written as the int maximum 2147483647, so it counts as off the default of 1.
  const RangeInfo<double> noLimit("", std::nullopt, true, 1e20, 0.0, std::nullopt, std::nullopt,
                                  {});
  EXPECT_EQ(propsOf(noLimit), (Scalars{plain("n_max"), plain("2147483647"), plain("def"),
                                       plain("1e+20"), plain("lo"), plain("0")}));
  // Empty name, nMax 1, settable, no default, no ref and no doc are all defaults, so nothing is
  // written.
  const Info<bool> allDefault("", 1, true, std::nullopt, std::nullopt, {});
  EXPECT_EQ(propsOf(allDefault), Scalars{});
  // Booleans are written as 0 and 1, so s_set false and def false both appear as 0.
  const Info<bool> unsettable("b", 3, false, false, -7, {});
  EXPECT_EQ(propsOf(unsettable),
            (Scalars{plain("name"), plain("b"), plain("ref"), plain("-7"), plain("n_max"),
                     plain("3"), plain("s_set"), plain("0"), plain("def"), plain("0")}));
}

TEST(InfoReflectionTest, PropToTextForms) {
  const RangeInfo<double> unbounded("", 1, true, 0.0001, std::nullopt, std::nullopt, 1, {});
  const RangeInfo<int> ints("i", 1, true, -5, std::nullopt, std::nullopt, 1, {});
  const Info<std::string> noDefault("", 1, true, std::nullopt, std::nullopt, {});
  const Info<std::string> emptyDefault("s", 1, true, std::string(), 1, {});
  struct Case {
    const AbstractReflect& info;
    ezo::Tag tag;
    Scalars expected;
  };
  // Missing bounds are written as the extremes of the type: -inf and inf for double, INT_MIN and
  // INT_MAX for int. An absent default or ref is written as ~, and an absent name as an empty
  // quoted string. doc without content, lo on a plain Info and an unknown tag write nothing. An
  // empty string default is quoted, so it is not taken as null.
  const Case cases[] = {
      {unbounded, "def", {plain("0.0001")}},
      {unbounded, "lo", {plain("-inf")}},
      {unbounded, "up", {plain("inf")}},
      {ints, "def", {plain("-5")}},
      {ints, "lo", {plain("-2147483648")}},
      {ints, "up", {plain("2147483647")}},
      {ints, "s_set", {plain("1")}},
      {noDefault, "def", {plain("~")}},
      {noDefault, "ref", {plain("~")}},
      {noDefault, "name", {quoted("")}},
      {noDefault, "doc", {}},
      {noDefault, "lo", {}},
      {noDefault, "nonsense", {}},
      {emptyDefault, "def", {quoted("")}},
  };
  for (const Case& c : cases) {
    // The type name and tag streamed after a failure identify the case.
    EXPECT_EQ(propOf(c.info, c.tag), c.expected) << c.info.typeName() << " " << c.tag;
  }
}

TEST(InfoReflectionTest, NumbersAreWrittenAndReadAlikeInAnyLocale) {
  // The locale stays set for the whole test. The expected -1.25, 1000000 and 0.75 show that
  // numbers keep a dot and no digit grouping whatever that locale uses.
  const yaml_test::ForeignLocale locale;
  SCOPED_TRACE("locale " + locale.name());
  RangeInfo<double> info("d", 1, true, 0.5, -1.25, 1e6, 1, {});
  EXPECT_EQ(propOf(info, "lo"), Scalars{plain("-1.25")});
  // 1e6 prints in full as 1000000, whereas 1e20 in the first test prints in exponent form.
  EXPECT_EQ(propOf(info, "up"), Scalars{plain("1000000")});
  readProp(info, "def", "0.75");
  EXPECT_EQ(info.getDefault(), 0.75);
}

TEST(InfoReflectionTest, TypeNamesAndProperties) {
  const Info<bool> b("b", 1, true, true, 1, {});
  const Info<int> i("i", 1, true, 1, 1, {});
  const Info<double> d("d", 1, true, 1.0, 1, {});
  const Info<std::string> s("s", 1, true, std::nullopt, 1, {});
  const RangeInfo<int> ri("ri", 1, true, 1, 0, 2, 1, {});
  const RangeInfo<double> rd("rd", 1, true, 1.0, 0.0, 2.0, 1, {});
  struct Case {
    const AbstractReflect& info;
    const char* typeName;
    bool range;
  };
  // Type names use the framework's value-type names Bool, Int32, Float64 and String, not C++ type
  // names.
  for (const Case& c :
       {Case{b, "ezo::attr::lib::Info<Bool>", false}, Case{i, "ezo::attr::lib::Info<Int32>", false},
        Case{d, "ezo::attr::lib::Info<Float64>", false},
        Case{s, "ezo::attr::lib::Info<String>", false},
        Case{ri, "ezo::attr::lib::RangeInfo<Int32>", true},
        Case{rd, "ezo::attr::lib::RangeInfo<Float64>", true}}) {
    EXPECT_EQ(c.info.typeName(), c.typeName);
    for (const char* tag : {"name", "ref", "n_max", "s_set", "def", "doc"}) {
      EXPECT_TRUE(c.info.hasProp(tag)) << c.typeName << " " << tag;
    }
    // Only range infos carry the lo and up properties.
    EXPECT_EQ(c.info.hasProp("lo"), c.range) << c.typeName;
    EXPECT_EQ(c.info.hasProp("up"), c.range) << c.typeName;
    // Tag lookup is exact: a different case or a prefix of a tag does not match.
    EXPECT_FALSE(c.info.hasProp("NAME"));
    EXPECT_FALSE(c.info.hasProp("nam"));
    // An unknown tag is not reported as at its default. s_set is true for every case here, so it
    // is at its default.
    EXPECT_FALSE(c.info.isPropDefault("bogus"));
    EXPECT_TRUE(c.info.isPropDefault("s_set"));
    // None of these infos holds documentation, and all of them have a name, so onlyDoc is false.
    EXPECT_FALSE(c.info.onlyDoc()) << "no documentation held";
  }
}

TEST(InfoReflectionTest, OnlyDoc) {
  CountedDoc doc;
  // A held doc with every other property at its default makes onlyDoc true. The borrowed
  // CountedDoc is a local, so it must outlive the info.
  const Info<bool> docOnly("", 1, true, std::nullopt, std::nullopt, DocView::borrowed(&doc));
  EXPECT_TRUE(docOnly.onlyDoc());
  // A held doc counts as off its default.
  EXPECT_FALSE(docOnly.isPropDefault("doc"));
  const Info<bool> named("n", 1, true, std::nullopt, std::nullopt, DocView::borrowed(&doc));
  EXPECT_FALSE(named.onlyDoc());
  // Absent bounds are defaults for a range info, so an unbounded one can still be doc-only.
  const RangeInfo<int> unbounded("", 1, true, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, DocView::borrowed(&doc));
  EXPECT_TRUE(unbounded.onlyDoc());
  const RangeInfo<int> bounded("", 1, true, std::nullopt, 0, std::nullopt, std::nullopt,
                               DocView::borrowed(&doc));
  EXPECT_FALSE(bounded.onlyDoc()) << "lo is off its default";
}

TEST(InfoReflectionTest, DocumentationGoesThroughTheRegistry) {
  Registry registry;
  // The agent in the registry lets doc be written as text and read back as a CountedDoc; reading
  // doc without it fails further down.
  registry.agents.push_back(std::make_shared<yaml_test::DocAgent>());
  CountedDoc doc("about advbasis");
  const Info<int> info("", 1, true, std::nullopt, std::nullopt, DocView::borrowed(&doc));
  EXPECT_EQ(propsOf(info, &registry), (Scalars{plain("doc"), plain("about advbasis")}));

  // Resets the live-instance counter so that only docs created by the reads below are counted.
  CountedDoc::alive = 0;
  Info<int> reader("", 1, true, std::nullopt, std::nullopt, {});
  readProp(reader, "doc", "read back", &registry);
  ASSERT_TRUE(reader.doc());
  // The read creates a CountedDoc owned by the info and holding the scalar text.
  EXPECT_EQ(dynamic_cast<const CountedDoc&>(*reader.doc()).text, "read back");
  readProp(reader, "doc", "again", &registry);
  EXPECT_EQ(CountedDoc::alive, 1) << "the replaced owned doc is deleted";

  try {
    // With no registry, no agent can build the doc, and the parser reports error code 5.
    readProp(reader, "doc", "x");
    ADD_FAILURE() << "read without agent";
  } catch (const ParserException& e) {
    EXPECT_EQ(e.code(), 5);
  }
  // This emitter already stands inside a map. propsTo writes the doc key, then throws on the value
  // because no registry agent is present. The test supplies the value itself to close the map, and
  // the output shows that the key was emitted before the throw.
  Emitter emitter(0);
  yaml_test::put(emitter, ezo::yaml::Event::streamStart());
  yaml_test::put(emitter, ezo::yaml::Event::documentStart(false));
  yaml_test::put(emitter, ezo::yaml::Event::mapStart());
  EXPECT_THROW(info.propsTo(emitter), ezo::yaml::EmitterException);
  yaml_test::put(emitter, ezo::yaml::Scalar("value"));
  yaml_test::put(emitter, ezo::yaml::Event::mapEnd());
  yaml_test::put(emitter, ezo::yaml::Event::documentEnd());
  yaml_test::put(emitter, ezo::yaml::Event::streamEnd());
  EXPECT_EQ(emitter.output(), "--- {doc: value}\n") << "the key was already written";
}

TEST(InfoReflectionTest, ReadingRef) {
  struct Case {
    const char* text;
    std::optional<int> ref;
  };
  // Plain null forms, including an empty value, clear the ref; integers set it.
  for (const Case& c : {Case{"NULL", std::nullopt}, Case{"~", std::nullopt}, Case{"", std::nullopt},
                        Case{"null", std::nullopt}, Case{"42", 42}, Case{"-1", -1}}) {
    RangeInfo<int> info = advbasis();
    readProp(info, "ref", c.text);
    EXPECT_EQ(info.ref(), c.ref) << c.text;
  }
  // A failed read keeps the id: 12abc would otherwise leave a half-converted 12 behind. Only
  // plain scalars are null forms.
  for (const char* text : {"'~'", "12abc", "[1]", "'null'", "\"\"", "|-\n  ~"}) {
    RangeInfo<int> info = advbasis();
    EXPECT_THROW(readProp(info, "ref", text), ParserException) << text;
    EXPECT_EQ(info.ref(), 1010100) << text;
  }
  // Checks the message for a quoted ~, which is text and so fails the int conversion with code 5.
  RangeInfo<int> info = advbasis();
  try {
    readProp(info, "ref", "'~'");
  } catch (const ParserException& e) {
    EXPECT_EQ(e.code(), 5);
    // rfind at position 0 tests that the message starts with this text.
    EXPECT_EQ(e.message().rfind("Cannot convert '~' to 'int'", 0), 0u) << e.message();
  }
}

TEST(InfoReflectionTest, ReadingNameLimitAndSettability) {
  RangeInfo<int> info = advbasis();
  // A name keeps even a plain ~ as text, but an empty value clears the name.
  readProp(info, "name", "~");
  EXPECT_EQ(*info.name(), "~") << "a name is text whatever its form";
  readProp(info, "name", "");
  EXPECT_FALSE(info.name());
  // A negative limit is stored as 0: -4 gives 0, while 7 stays 7.
  for (const auto& [text, stored] : {std::pair{"-4", 0}, std::pair{"0", 0}, std::pair{"7", 7}}) {
    readProp(info, "n_max", text);
    EXPECT_EQ(info.nMax(), stored) << text;
  }
  // s_set accepts boolean words such as off and Yes. An unreadable value throws and keeps the
  // previous true.
  readProp(info, "s_set", "off");
  EXPECT_FALSE(info.sSet());
  readProp(info, "s_set", "Yes");
  EXPECT_TRUE(info.sSet());
  EXPECT_THROW(readProp(info, "s_set", "maybe"), ParserException);
  EXPECT_TRUE(info.sSet());
}

TEST(InfoReflectionTest, BoundsAndDefaultStayConsistent) {
  struct Case {
    ezo::Tag tag;
    const char* text;
    int lo, up, def;
  };
  // Each case starts from default 5 in the range 0..10. A lower bound above the upper bound drags
  // the upper bound along, and the reverse also holds; the default is then clamped, so lo 20 gives
  // 20/20/20 and up 4 gives default 4. A default outside the range is clamped, so 12 gives 10 and
  // -7 gives 0. After a null default, getDefault still answers 5.
  const Case cases[] = {
      {"lo", "20", 20, 20, 20}, {"up", "-3", -3, -3, -3}, {"lo", "2", 2, 10, 5},
      {"def", "12", 0, 10, 10}, {"def", "~", 0, 10, 5},   {"def", "NULL", 0, 10, 5},
      {"def", "-7", 0, 10, 0},  {"up", "4", 0, 4, 4},
  };
  for (const Case& c : cases) {
    RangeInfo<int> info("i", 1, true, 5, 0, 10, 1, {});
    readProp(info, c.tag, c.text);
    EXPECT_EQ(info.lo(), c.lo) << c.tag << " " << c.text;
    EXPECT_EQ(info.up(), c.up) << c.tag << " " << c.text;
    EXPECT_EQ(info.getDefault(), c.def) << c.tag << " " << c.text;
  }
  RangeInfo<int> noDefault("i", 1, true, std::nullopt, 0, 10, 1, {});
  readProp(noDefault, "lo", "3");
  EXPECT_FALSE(noDefault.hasDefault()) << "a bound never creates a default";
}

TEST(InfoReflectionTest, DoubleDefaultIsClamped) {
  RangeInfo<double> info("d", 1, true, 0.5, 0.0, 1.0, 1, {});
  // 2.5 clamps to the upper bound 1.0, and -inf clamps to the lower bound 0.0.
  readProp(info, "def", "2.5");
  EXPECT_EQ(info.getDefault(), 1.0);
  readProp(info, "def", "-inf");
  EXPECT_EQ(info.getDefault(), 0.0);
}

TEST(InfoReflectionTest, UnreadableOrNaNBoundsChangeNothing) {
  RangeInfo<int> ints("i", 1, true, 5, 0, 10, 1, {});
  try {
    // ~ is not read as an absent bound. The int conversion fails with code 5, and lo stays 0.
    readProp(ints, "lo", "~");
    ADD_FAILURE() << "~ read as a bound";
  } catch (const ParserException& e) {
    EXPECT_EQ(e.code(), 5);
    EXPECT_EQ(e.message().rfind("Cannot convert '~' to 'int'", 0), 0u) << e.message();
  }
  EXPECT_EQ(ints.lo(), 0);

  RangeInfo<double> reals("d", 1, true, 0.5, 0.0, 1.0, 1, {});
  for (const char* tag : {"lo", "up"}) {
    try {
      // NaN is refused with code 0 and a message that names the property. The column is the one
      // just past the value: "v: nan" spans columns 1 to 6, so col 7.
      readProp(reals, tag, "nan");
      ADD_FAILURE() << "NaN accepted for " << tag;
    } catch (const ParserException& e) {
      EXPECT_EQ(e.code(), 0);
      EXPECT_EQ(e.message(), std::string("Value of property '") + tag +
                                 "' (which is nan) is not supported (at: line 1, col 7).");
    }
  }
  // Neither refused read changed the bounds or the default.
  EXPECT_EQ(reals.lo(), 0.0);
  EXPECT_EQ(reals.up(), 1.0);
  EXPECT_EQ(reals.getDefault(), 0.5);
}

// An info that refuses negative values, as infos outside the catalogue may.
class NonNegativeInfo : public Info<int> {
 public:
  // Name n, nMax 1, settable, default 3, ref 1.
  NonNegativeInfo() : Info<int>("n", 1, true, 3, 1, {}) {}
  // Returning nullopt refuses the value; any other value is accepted unchanged.
  std::optional<int> clampValue(const int& value) const override {
    return value < 0 ? std::nullopt : std::optional<int>(value);
  }
};

TEST(InfoReflectionTest, RefusedDefaultIsReportedAndKept) {
  NonNegativeInfo info;
  try {
    // -1 is refused by clampValue, so propFrom throws code 0 and keeps default 3. Col 6 is just
    // past -1 in "v: -1".
    readProp(info, "def", "-1");
    ADD_FAILURE() << "refused value stored";
  } catch (const ParserException& e) {
    EXPECT_EQ(e.code(), 0);
    EXPECT_EQ(e.message(),
              "Value of property 'def' (which is -1) is not supported (at: line 1, "
              "col 6).");
  }
  EXPECT_EQ(info.getDefault(), 3);
}

// A range info that refuses negative values, as range infos outside the catalogue may.
class NonNegativeRangeInfo : public RangeInfo<int> {
 public:
  NonNegativeRangeInfo() : RangeInfo<int>("n", 1, true, 5, 0, 10, 1, {}) {}
  std::optional<int> clampValue(const int& value) const override {
    // Clamps into the current range first, then refuses a result below zero.
    const std::optional<int> clamped = RangeInfo<int>::clampValue(value);
    return *clamped < 0 ? std::nullopt : clamped;
  }
};

TEST(InfoReflectionTest, RefusedDefaultAfterABoundKeepsTheBounds) {
  NonNegativeRangeInfo info;
  try {
    // up -3 is stored and drags lo down to -3. Re-clamping default 5 then gives -3, which this
    // subclass refuses, so a check fails with code 1. The new bounds stay, and the default stays
    // 5.
    readProp(info, "up", "-3");
    ADD_FAILURE() << "refused default re-clamped";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), 1);
    EXPECT_EQ(e.message(), "'supportsValue(value)' must be true.");
  }
  EXPECT_EQ(info.up(), -3);
  EXPECT_EQ(info.lo(), -3);
  EXPECT_EQ(info.getDefault(), 5);
}

TEST(InfoReflectionTest, UnknownTagLeavesTheValueForTheCaller) {
  RangeInfo<int> info = advbasis();
  Parser parser("v: 9\n");
  yaml_test::skipToValue(parser);
  // An unknown tag, including a known tag in another case, consumes nothing: the value 9 is still
  // the next event, and lo is unchanged.
  info.propFrom("LO", parser);
  EXPECT_EQ(parser.parse(EventType::kScalar).value(), "9");
  EXPECT_EQ(info.lo(), 0);
}

// Writes every property off its default and reads the pairs back into `target`.
void roundTrip(const AbstractReflect& source, AbstractReflect& target) {
  // The output of propsTo is walked pair by pair. Each popped event is taken as a key, and
  // propFrom consumes its value, so the next key comes next.
  const std::string text = yaml_test::writtenBy([&](Emitter& e) { source.propsTo(e); });
  Parser parser(text);
  parser.parse(EventType::kStreamStart);
  parser.parse(EventType::kDocumentStart);
  parser.parse(EventType::kListStart);
  while (std::optional<ezo::yaml::Event> key = parser.popEvent()) {
    target.propFrom(std::string(key->value()), parser);
  }
  parser.parse(EventType::kListEnd);
}

TEST(InfoReflectionTest, WrittenPropertiesReadBack) {
  const yaml_test::ForeignLocale locale;
  // No nMax, not settable, a small negative lower bound and a large upper bound: every property
  // differs from the target's, and the locale checks that the text survives it.
  const RangeInfo<double> source("x", std::nullopt, false, 0.1, -1e-5, 1e20, 5, {});
  RangeInfo<double> target("", 1, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {});
  roundTrip(source, target);
  EXPECT_EQ(*target.name(), "x");
  EXPECT_EQ(target.ref(), 5);
  // The absent nMax was written as INT_MAX and is read back as that number.
  EXPECT_EQ(target.nMax(), INT_MAX);
  EXPECT_FALSE(target.sSet());
  EXPECT_EQ(target.getDefault(), 0.1);
  EXPECT_EQ(target.lo(), -1e-5);
  EXPECT_EQ(target.up(), 1e20);

  const RangeInfo<int> ints = advbasis();
  RangeInfo<int> intTarget("", 1, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {});
  roundTrip(ints, intTarget);
  // A fresh int range info that reads advbasis back writes the same scalars as advbasis.
  EXPECT_EQ(propsOf(intTarget), propsOf(ints));
}

TEST(InfoReflectionTest, StringDefaultsThatLookNullSurvive) {
  // Null-looking, quoted, empty and padded strings must come back unchanged, so the writer must
  // quote them where a plain scalar would be read differently.
  for (const char* text : {"~", "null", "NULL", "Null", "", "plain text", "'quoted'", " padded "}) {
    const Info<std::string> source("s", 1, true, std::string(text), 1, {});
    Info<std::string> target("", 1, true, std::nullopt, std::nullopt, {});
    roundTrip(source, target);
    ASSERT_TRUE(target.hasDefault()) << "'" << text << "'";
    EXPECT_EQ(target.getDefault(), text);
  }
  const Info<std::string> tilde("s", 1, true, std::string("~"), 1, {});
  // ~ in particular is written as the quoted '~', not as a plain null.
  EXPECT_EQ(propOf(tilde, "def"), Scalars{quoted("~")});
}

}  // namespace
