/*
 * Tests the Info and RangeInfo option descriptors. It covers how their constructors normalise the
 * value limit, fill in missing bounds, and check bounds and default in a fixed order with exact
 * CheckException codes and messages. It also covers clamping, default handling, ownership of the
 * documentation view, deletion through AbstractReflect, and the order of their vtable slots. The
 * fixture resets CountedDoc::alive before each test and expects it to be zero afterwards, so every
 * owned doc a test creates must be destroyed by the end.
 */
#include <gtest/gtest.h>

#include "support/vtable_slot.h"

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

#include "ezo/attr/exception.h"
#include "ezo/attr/lib/info.h"
#include "ezo/attr/lib/range_info.h"
#include "ezo/exception.h"
#include "yaml_test_util.h"

namespace {

using ezo::View;
using ezo::attr::AbstractDoc;
using ezo::attr::lib::Info;
using ezo::attr::lib::RangeInfo;
using yaml_test::CountedDoc;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The view owns a newly allocated CountedDoc, so whatever finally holds it must delete it for
// alive to return to zero.
View<const AbstractDoc> ownedDoc() {
  return View<const AbstractDoc>(new CountedDoc, true);
}

class OptionInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { CountedDoc::alive = 0; }
  void TearDown() override { EXPECT_EQ(CountedDoc::alive, 0) << "documentation leaked"; }
};

TEST_F(OptionInfoTest, ValueLimitIsNormalisedOnlyByTheConstructor) {
  struct Case {
    std::optional<int> given;
    int stored;
  };
  // Trace: no limit is stored as INT_MAX; 0, -3 and INT_MIN are all raised to 1; 1 and 5 are kept.
  // Info and RangeInfo must agree on every row.
  for (const Case& c : {Case{std::nullopt, INT_MAX}, Case{0, 1}, Case{-3, 1}, Case{1, 1},
                        Case{5, 5}, Case{INT_MIN, 1}}) {
    const Info<bool> info("b", c.given, true, true, 1, {});
    const RangeInfo<int> range("r", c.given, true, 0, 0, 0, 1, {});
    // -999 only labels the nullopt row in the failure output.
    EXPECT_EQ(info.nMax(), c.stored) << c.given.value_or(-999);
    EXPECT_EQ(range.nMax(), c.stored) << c.given.value_or(-999);
  }
}

TEST_F(OptionInfoTest, AccessorsReportTheStoredFields) {
  // A nullopt default means hasDefault is false. The name view refers to the stored name without
  // owning it, and the empty {} documentation gives a null doc view.
  const Info<std::string> text("mpsoutputfile", 1, false, std::nullopt, 1130300, {});
  EXPECT_EQ(text.type(), ezo::kStringType);
  ASSERT_TRUE(text.name());
  EXPECT_EQ(*text.name(), "mpsoutputfile");
  EXPECT_FALSE(text.name().owned());
  EXPECT_EQ(text.ref(), 1130300);
  EXPECT_FALSE(text.sSet());
  EXPECT_FALSE(text.hasDefault());
  EXPECT_FALSE(text.doc());

  const Info<bool> flag("", std::nullopt, true, false, std::nullopt, {});
  EXPECT_EQ(flag.type(), ezo::kBoolType);
  EXPECT_FALSE(flag.name()) << "an empty name is a null view";
  EXPECT_FALSE(flag.ref().has_value());
  EXPECT_EQ(flag.getDefault(), false);

  // Missing bounds become the type's whole range: INT_MIN and INT_MAX for int, minus and plus
  // infinity for double.
  const RangeInfo<int> whole("i", 1, true, 3, std::nullopt, std::nullopt, 1, {});
  EXPECT_EQ(whole.type(), ezo::kIntType);
  EXPECT_EQ(whole.lo(), INT_MIN);
  EXPECT_EQ(whole.up(), INT_MAX);
  const RangeInfo<double> real("d", 1, true, 0.5, std::nullopt, std::nullopt, 1, {});
  EXPECT_EQ(real.type(), ezo::kDoubleType);
  EXPECT_EQ(real.lo(), -kInf);
  EXPECT_EQ(real.up(), kInf);
}

TEST_F(OptionInfoTest, RangeConstructorChecksInOrder) {
  struct Case {
    std::optional<int> def, lo, up;
    int code;
    const char* message;
  };
  // In this table, code 6 goes with "less or equal" failures and code 8 with "greater or equal"
  // failures. The last row has only a lower bound, and its message prints the full value of
  // INT_MIN.
  const Case cases[] = {
      {std::nullopt, 3, 2, 6, "'lower_bound' (which is 3) must be less or equal to 2."},
      {5, 0, 4, 6, "'default_value' (which is 5) must be less or equal to 4."},
      {-1, 0, 4, 8, "'default_value' (which is -1) must be greater or equal to 0."},
      // Bounds are checked before the default.
      {9, 3, 2, 6, "'lower_bound' (which is 3) must be less or equal to 2."},
      {INT_MIN, -5, std::nullopt, 8,
       "'default_value' (which is -2147483648) must be greater or equal to -5."},
  };
  for (const Case& c : cases) {
    try {
      // Each iteration passes a new owned doc, so the check below covers every rejected row.
      RangeInfo<int> info("x", 1, true, c.def, c.lo, c.up, 1, ownedDoc());
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const ezo::CheckException& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.message(), c.message);
    }
    EXPECT_EQ(CountedDoc::alive, 0) << "a failed constructor must delete an owned doc";
  }
}

TEST_F(OptionInfoTest, RangeConstructorAcceptsDefaultsOnTheBounds) {
  EXPECT_NO_THROW(RangeInfo<int>("x", 1, true, 4, 4, 4, 1, {}));
  EXPECT_NO_THROW(RangeInfo<int>("x", 1, true, 0, 0, 4, 1, {}));
  EXPECT_NO_THROW(RangeInfo<int>("x", 1, true, 4, 0, 4, 1, {}));
  EXPECT_NO_THROW(RangeInfo<int>("x", 1, true, INT_MAX, 1, std::nullopt, 1, {}));
  // The comparisons are inclusive, so -inf as a default with no bounds passes the check against
  // the filled-in lower bound -inf.
  EXPECT_NO_THROW(RangeInfo<double>("x", 1, true, -kInf, std::nullopt, std::nullopt, 1, {}));
}

TEST_F(OptionInfoTest, DoubleRangeRefusesNaNWithFifteenDigitMessages) {
  struct Case {
    std::optional<double> def, lo, up;
    int code;
    const char* message;
  };
  // Comparisons with NaN are false, so NaN fails as a default against -inf, as a lower bound and
  // as an upper bound. Values are printed with up to 15 significant digits: 1/3 appears as
  // 0.333333333333333, while 0.0 and 1.0 appear as "0" and "1".
  const Case cases[] = {
      {kNaN, std::nullopt, std::nullopt, 8,
       "'default_value' (which is nan) must be greater or equal to -inf."},
      {std::nullopt, kNaN, 1.0, 6, "'lower_bound' (which is nan) must be less or equal to 1."},
      {0.0, 0.0, kNaN, 6, "'lower_bound' (which is 0) must be less or equal to nan."},
      {1.0 / 3, 0.0, 0.25, 6,
       "'default_value' (which is 0.333333333333333) must be less or equal to 0.25."},
  };
  for (const Case& c : cases) {
    try {
      RangeInfo<double> info("x", 1, true, c.def, c.lo, c.up, 1, {});
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const ezo::CheckException& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST_F(OptionInfoTest, ClampValue) {
  // Out-of-range values move to the nearest bound: -5 becomes 0 and 15 becomes 10. NaN goes to the
  // lower bound, yet supportsValue(NaN) is still expected to be true.
  const RangeInfo<int> ints("i", 1, true, 5, 0, 10, 1, {});
  EXPECT_EQ(ints.clampValue(-5), 0);
  EXPECT_EQ(ints.clampValue(15), 10);
  EXPECT_EQ(ints.clampValue(7), 7);
  const RangeInfo<double> reals("d", 1, true, 0.5, 0.0, 1.0, 1, {});
  EXPECT_EQ(reals.clampValue(kNaN), 0.0) << "NaN clamps to the lower bound";
  EXPECT_EQ(reals.clampValue(-kInf), 0.0);
  EXPECT_EQ(reals.clampValue(2.5), 1.0);
  // A plain Info without bounds returns the value unchanged.
  const Info<std::string> text("s", 1, true, std::nullopt, 1, {});
  EXPECT_EQ(text.clampValue("anything"), "anything");
  EXPECT_TRUE(reals.supportsValue(kNaN));
}

TEST_F(OptionInfoTest, GetDefaultWithoutDefaultThrows) {
  // A missing default throws ezo::attr::Exception with code 0, not CheckException. An empty
  // string, by contrast, still counts as a default.
  const Info<std::string> none("basisout", 1, true, std::nullopt, 1120300, {});
  try {
    none.getDefault();
    ADD_FAILURE() << "no exception";
  } catch (const ezo::attr::Exception& e) {
    EXPECT_EQ(e.code(), 0);
    EXPECT_EQ(e.message(), "Attribute default not supported");
  }
  const Info<std::string> empty("s", 1, true, std::string(), 1, {});
  EXPECT_TRUE(empty.hasDefault());
  EXPECT_EQ(empty.getDefault(), "");
}

// An info that refuses negative values, as infos outside the catalogue may.
class NonNegativeInfo : public Info<int> {
 public:
  // The default of 3 is set at construction. Returning nullopt from clampValue marks a value as
  // refused.
  NonNegativeInfo() : Info<int>("n", 1, true, 3, 1, {}) {}
  std::optional<int> clampValue(const int& value) const override {
    return value < 0 ? std::nullopt : std::optional<int>(value);
  }
};

TEST_F(OptionInfoTest, SetDefaultClampsOrRefuses) {
  // setDefault stores the clamped value, so 12 with bounds 0..10 becomes 10. A refused value
  // throws code 1 and leaves the old default of 3 in place.
  RangeInfo<int> range("r", 1, true, std::nullopt, 0, 10, 1, {});
  range.setDefault(12);
  EXPECT_EQ(range.getDefault(), 10);

  NonNegativeInfo info;
  EXPECT_FALSE(info.supportsValue(-1));
  try {
    info.setDefault(-1);
    ADD_FAILURE() << "no exception";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), 1);
    EXPECT_EQ(e.message(), "'supportsValue(value)' must be true.");
  }
  EXPECT_EQ(info.getDefault(), 3);
}

TEST_F(OptionInfoTest, DocumentationOwnership) {
  // Moving the owning view into the Info transfers ownership: alive stays at 1 while the owner
  // lives and drops to 0 when it leaves scope. A borrowed doc is never deleted by the info.
  View<const AbstractDoc> argument = ownedDoc();
  {
    const Info<bool> owner("b", 1, true, true, 1, std::move(argument));
    EXPECT_FALSE(argument) << "the argument is left empty";
    EXPECT_FALSE(argument.owned());
    ASSERT_TRUE(owner.doc());
    EXPECT_FALSE(owner.doc().owned()) << "handed-out views never own";
    EXPECT_EQ(CountedDoc::alive, 1);
  }
  EXPECT_EQ(CountedDoc::alive, 0);

  CountedDoc kept;
  { const Info<bool> borrower("b", 1, true, true, 1, View<const AbstractDoc>::borrowed(&kept)); }
  EXPECT_EQ(CountedDoc::alive, 1) << "a borrowed doc outlives the info";
}

TEST_F(OptionInfoTest, DeletingThroughTheReflectBaseDestroysTheWholeInfo) {
  // alive reaching zero after reset through the base pointer shows that the RangeInfo destructor
  // ran and released its owned doc. typeName reports the double instantiation as Float64.
  std::unique_ptr<ezo::yaml::AbstractReflect> reflect =
      std::make_unique<RangeInfo<double>>("d", 1, true, 0.5, 0.0, 1.0, 1, ownedDoc());
  EXPECT_EQ(reflect->typeName(), "ezo::attr::lib::RangeInfo<Float64>");
  EXPECT_EQ(CountedDoc::alive, 1);
  reflect.reset();
  EXPECT_EQ(CountedDoc::alive, 0);
}

// The host-side library calls infos through fixed vtable slots: a reordered declaration would
// silently call the wrong operation there.
template <typename T, typename Derived>
void expectInfoSlots() {
  using ezo::attr::AbstractBaseInfo;
  using ezo::attr::AbstractInfo;
  using support::vtableSlot;
  // The derived clampValue override must share slot 10 with the base declaration. The reflect
  // operations follow the info operations at 11 to 17, although in AbstractReflect alone they
  // start at 2.
  const std::pair<long, long> slots[] = {
      {vtableSlot(&AbstractBaseInfo::type), 2},
      {vtableSlot(&AbstractBaseInfo::name), 3},
      {vtableSlot(&AbstractBaseInfo::ref), 4},
      {vtableSlot(&AbstractBaseInfo::nMax), 5},
      {vtableSlot(&AbstractBaseInfo::hasDefault), 6},
      {vtableSlot(&AbstractBaseInfo::sSet), 7},
      {vtableSlot(&AbstractBaseInfo::doc), 8},
      {vtableSlot(&AbstractInfo<T>::getDefault), 9},
      {vtableSlot(&AbstractInfo<T>::clampValue), 10},
      {vtableSlot(&Derived::clampValue), 10},
      {vtableSlot(&Derived::typeName), 11},
      {vtableSlot(&Derived::hasProp), 12},
      {vtableSlot(&Derived::isPropDefault), 13},
      {vtableSlot(&Derived::onlyDoc), 14},
      {vtableSlot(&Derived::propTo), 15},
      {vtableSlot(&Derived::propsTo), 16},
      {vtableSlot(&Derived::propFrom), 17},
  };
  for (const auto& [actual, expected] : slots) {
    EXPECT_EQ(actual, expected) << typeid(Derived).name();
  }
}

TEST_F(OptionInfoTest, VirtualOperationsKeepTheirSlots) {
  if (!support::kVtableSlotsReadable) {
    GTEST_SKIP() << "member pointer layout not known on this platform";
  }
  expectInfoSlots<bool, Info<bool>>();
  expectInfoSlots<std::string, Info<std::string>>();
  expectInfoSlots<int, RangeInfo<int>>();
  expectInfoSlots<double, RangeInfo<double>>();

  using ezo::yaml::AbstractReflect;
  using support::vtableSlot;
  EXPECT_EQ(vtableSlot(&AbstractReflect::typeName), 2);
  EXPECT_EQ(vtableSlot(&AbstractReflect::hasProp), 3);
  EXPECT_EQ(vtableSlot(&AbstractReflect::isPropDefault), 4);
  EXPECT_EQ(vtableSlot(&AbstractReflect::onlyDoc), 5);
  EXPECT_EQ(vtableSlot(&AbstractReflect::propTo), 6);
  EXPECT_EQ(vtableSlot(&AbstractReflect::propsTo), 7);
  EXPECT_EQ(vtableSlot(&AbstractReflect::propFrom), 8);
}

TEST_F(OptionInfoTest, RowsCanBeWrittenAsBracedLists) {
  // Array elements are copy-list-initialised, so these rows compile only while the constructors
  // are not explicit. The nullopt upper bound still becomes INT_MAX here.
  const RangeInfo<int> ints[] = {
      {"advbasis", 1, true, 1, 0, 2, 1010100, {}},
      {"solnpoolcapacity", 1, true, 1, 1, std::nullopt, 1050100, {}},
  };
  const Info<std::string> strings[] = {{"basisout", 1, true, std::nullopt, 1120300, {}}};
  const Info<bool> bools[] = {{"b", 1, true, true, 80930401, {}}};
  EXPECT_EQ(*ints[1].name(), "solnpoolcapacity");
  EXPECT_EQ(ints[1].up(), INT_MAX);
  EXPECT_FALSE(strings[0].hasDefault());
  EXPECT_TRUE(bools[0].getDefault());
}

}  // namespace
