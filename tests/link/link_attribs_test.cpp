/*
 * Checks that LinkAttribs exposes its integer and string options as attribute items. Each option
 * sits behind a WithInfoItem view that carries a catalogue name and ref. A local table of member
 * pointers, names, refs and defaults is compared against each member and against the class's
 * static member tables. Further tests cover clamping to row bounds, the one-value limit, lookup of
 * defaults by position, string options without defaults, and reset emptying every item.
 */
#include "dvn/solver/link_attribs.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ezo/attr/exception.h"
#include "ezo/attr/item.h"
#include "ezo/attr/view/with_info_item.h"

namespace {

using dvn::LinkAttribs;
using IntOptionView = ezo::attr::view::WithInfoItem<ezo::attr::Item<int>>;
using StringOptionView = ezo::attr::view::WithInfoItem<ezo::attr::Item<std::string>>;

// One expected row per integer option, holding a pointer to the LinkAttribs member so the same row
// serves any instance, plus the name, ref and default that the option should report.
struct IntOptionCase {
  LinkAttribs::IntOption LinkAttribs::*member;
  const char* name;
  int id;
  int defaultValue;
};

// Order matters: the second test compares entry k with LinkAttribs::kIntOptions[k], so a new row
// must be placed where its member sits in that table.
const IntOptionCase kIntOptions[] = {
    {&LinkAttribs::advbasis, "advbasis", 1010100, 1},
    {&LinkAttribs::loadmipsol, "loadmipsol", 1020100, 0},
    {&LinkAttribs::rerun, "rerun", 1030100, 0},
    {&LinkAttribs::savefile, "savefile", 1040100, 0},
    {&LinkAttribs::solnpoolcapacity, "solnpoolcapacity", 1050100, 1},
    {&LinkAttribs::solnpoolcullrounds, "solnpoolcullrounds", 1060100, 999999999},
    {&LinkAttribs::solnpoolpop, "solnpoolpop", 1070100, 1},
    {&LinkAttribs::solnpoolverbosity, "solnpoolverbosity", 1080100, 0},
    {&LinkAttribs::tuner, "tuner", 1090100, 0},
    {&LinkAttribs::writeprtsol, "writeprtsol", 1100100, 0},
    {&LinkAttribs::xslpMultistartpreset, "xslp_multistartpreset", 1110100, 0},
};

// Each member is bound to its own catalogue row and reads that row's default while unset.
TEST(LinkAttribsTest, IntOptionsAreBoundToTheirRowsAndReadTheirDefaults) {
  const LinkAttribs attribs;
  for (const IntOptionCase& c : kIntOptions) {
    SCOPED_TRACE(c.name);
    const auto& option = attribs.*c.member;
    // The cast yields null when the option is not built on this view type, and ASSERT ends the
    // test before view is dereferenced.
    const auto* view = dynamic_cast<const IntOptionView*>(option.get());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->info().name());
    EXPECT_EQ(*view->info().name(), c.name);
    EXPECT_EQ(view->info().ref(), c.id);
    EXPECT_EQ(option->valueCount(), 0);
    EXPECT_TRUE(option->isSettable());
    EXPECT_TRUE(option->canAddValues(1));
    // With nothing stored, position 0 falls back to the row default, for example 999999999 for
    // solnpoolcullrounds.
    EXPECT_EQ(ezo::attr::valueOrDefault(*option, 0), c.defaultValue);
  }
}

TEST(LinkAttribsTest, MemberTablesListTheOptionsInOrder) {
  // Bounded by the class's own count, so local rows past kIntOptionCount are never compared.
  for (std::size_t k = 0; k < LinkAttribs::kIntOptionCount; ++k) {
    EXPECT_EQ(LinkAttribs::kIntOptions[k], kIntOptions[k].member) << k;
  }
  EXPECT_EQ(LinkAttribs::kStringOptions[0], &LinkAttribs::basisout);
  EXPECT_EQ(LinkAttribs::kStringOptions[1], &LinkAttribs::mpsoutputfile);
}

TEST(LinkAttribsTest, ClampValueUsesTheRowBounds) {
  const LinkAttribs attribs;
  struct Case {
    LinkAttribs::IntOption LinkAttribs::*member;
    int value;
    int clamped;
  };
  // Each case shows one bound. Verbosity maps 7 to 2 and -5 to -1, giving a range of -1 to 2.
  // Capacity raises 0 to 1 and keeps INT_MAX. Cullrounds passes both extremes unchanged. Advbasis
  // lowers 3 to 2.
  const Case cases[] = {
      {&LinkAttribs::solnpoolverbosity, 7, 2},
      {&LinkAttribs::solnpoolverbosity, -5, -1},
      {&LinkAttribs::solnpoolcapacity, 0, 1},
      {&LinkAttribs::solnpoolcapacity, INT_MAX, INT_MAX},
      {&LinkAttribs::solnpoolcullrounds, 1000000000, 1000000000},
      {&LinkAttribs::solnpoolcullrounds, INT_MIN, INT_MIN},
      {&LinkAttribs::advbasis, 3, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((attribs.*c.member)->clampValue(c.value), c.clamped) << c.value;
  }
}

// Only one value fits; set stores it without consulting the row, and positions other than 0
// read the default.
TEST(LinkAttribsTest, OneValuePerOptionAndValueOrDefaultByPosition) {
  LinkAttribs attribs;
  auto& verbosity = *attribs.solnpoolverbosity;
  verbosity.set(2, 0);
  EXPECT_EQ(verbosity.valueCount(), 1);
  // One stored value fills the option, so adding one more is refused while adding none passes.
  EXPECT_FALSE(verbosity.canAddValues(1));
  EXPECT_TRUE(verbosity.canAddValues(0));
  EXPECT_EQ(ezo::attr::valueOrDefault(verbosity, 0), 2);
  // Positions -1 and 1 hold nothing and read the default 0, even though position 0 holds 2.
  EXPECT_EQ(ezo::attr::valueOrDefault(verbosity, -1), 0);
  EXPECT_EQ(ezo::attr::valueOrDefault(verbosity, 1), 0);

  // 9 is stored as given, although clampValue would turn it into 2.
  verbosity.set(9, 0);
  EXPECT_EQ(ezo::attr::valueOrDefault(verbosity, 0), 9);
}

TEST(LinkAttribsTest, StringOptionsHaveNoDefault) {
  LinkAttribs attribs;
  for (const auto* option : {attribs.basisout.get(), attribs.mpsoutputfile.get()}) {
    EXPECT_NE(dynamic_cast<const StringOptionView*>(option), nullptr);
    EXPECT_FALSE(option->hasDefault());
    EXPECT_EQ(option->valueCount(), 0);
    EXPECT_TRUE(option->isSettable());
    // getDefault must throw kDefaultNotSupported, so reaching ADD_FAILURE means it returned and
    // the test fails.
    try {
      (void)option->getDefault();
      ADD_FAILURE() << "a string option without a value has no default";
    } catch (const ezo::attr::Exception& e) {
      EXPECT_EQ(e.code(), ezo::attr::kDefaultNotSupported);
      EXPECT_EQ(e.message(), "Attribute default not supported");
    }
  }
  const auto* basisout = dynamic_cast<const StringOptionView*>(attribs.basisout.get());
  const auto* mpsoutputfile = dynamic_cast<const StringOptionView*>(attribs.mpsoutputfile.get());
  ASSERT_NE(basisout, nullptr);
  ASSERT_NE(mpsoutputfile, nullptr);
  EXPECT_EQ(*basisout->info().name(), "basisout");
  // The refs of the string options are checked here because the first test covers only integer
  // options.
  EXPECT_EQ(basisout->info().ref(), 1120300);
  EXPECT_EQ(*mpsoutputfile->info().name(), "mpsoutputfile");
  EXPECT_EQ(mpsoutputfile->info().ref(), 1130300);

  attribs.basisout->set("final.bss", 0);
  EXPECT_EQ(attribs.basisout->get(0), "final.bss");
  // Like the integer options, a string option holds only one value, so nothing more fits after
  // set.
  EXPECT_FALSE(attribs.basisout->canAddValues(1));
}

TEST(LinkAttribsTest, ResetDropsEveryValue) {
  LinkAttribs attribs;
  // Value 1 differs from several defaults, such as loadmipsol's 0, so the later check shows that
  // reset restored the default rather than keeping the stored value.
  for (const auto member : LinkAttribs::kIntOptions) {
    (attribs.*member)->set(1, 0);
  }
  attribs.basisout->set("a.bss", 0);
  attribs.mpsoutputfile->set("a.mps", 0);

  // reset must empty every item, integer and string, so each table default reads again.
  attribs.reset();

  for (const IntOptionCase& c : kIntOptions) {
    EXPECT_EQ((attribs.*c.member)->valueCount(), 0) << c.name;
    EXPECT_EQ(ezo::attr::valueOrDefault(*(attribs.*c.member), 0), c.defaultValue) << c.name;
  }
  EXPECT_EQ(attribs.basisout->valueCount(), 0);
  EXPECT_EQ(attribs.mpsoutputfile->valueCount(), 0);
}

}  // namespace
