/*
 * Tests the item classes that wrap optimiser controls and attributes, over a started problem, a
 * solution pool and an enumerator driven by the scripted xprs_test library. Items hold weak
 * pointers to their targets; they read and write typed values, record written problem controls,
 * address single bits of an integer control, and go inert once the target wrapper is gone. The
 * option catalogue is checked against the library's controls for type, default and range.
 * DoubleValuesItem is checked for turning stored values of magnitude at least 1e20 into infinities
 * on reads while passing writes through.
 */
#include "dvn/xpress/control_items.h"

#include <gtest/gtest.h>
#include <xprs_testapi.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dvn/options/option_infos.h"
#include "dvn/xpress/double_values.h"
#include "dvn/xpress/xpress_exception.h"
#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_enum.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/attr/exception.h"
#include "ezo/attr/item.h"
#include "ezo/exception.h"

namespace {

using dvn::XpressProbInterface;
using dvn::XpressSolEnum;
using dvn::XpressSolPool;

// Problem control numbers standing for an integer, a double, a string and a bit-mask control; the
// tests below rely only on these types.
constexpr int kIntControl = 8018;
constexpr int kDblControl = 7158;
constexpr int kStrControl = 6018;
constexpr int kMaskControl = 8093;

// A started problem, a pool and an enumerator, as the solver's start leaves them.
class ControlItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library is initialised before the problem is started, since start() creates the problem
    // handle.
    ASSERT_EQ(XPRSinit(nullptr), 0);
    prob = std::make_shared<dvn::XpressProb>();
    prob->start();
    pool = std::make_shared<XpressSolPool>();
    solEnum = std::make_shared<XpressSolEnum>();
  }
  // Wrappers go before XPRSfree, then the scripted library's state is cleared so journals and
  // injected failures do not leak into the next test.
  void TearDown() override {
    solEnum.reset();
    pool.reset();
    prob.reset();
    XPRSfree();
    xprs_test::reset();
  }

  // Items take a weak pointer, which is why resetting `prob` later leaves them without a target.
  std::weak_ptr<XpressProbInterface> problem() const { return prob; }
  XPRSprob handle() const { return prob->handle(); }

  std::shared_ptr<dvn::XpressProb> prob;
  std::shared_ptr<XpressSolPool> pool;
  std::shared_ptr<XpressSolEnum> solEnum;
};

// Fails the test when `call` returns normally, otherwise checks the attribute exception's code and
// message.
template <typename Call>
void expectAttributeError(Call call, int code, const char* message) {
  try {
    call();
    ADD_FAILURE() << "no attribute error";
  } catch (const ezo::attr::Exception& e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_EQ(e.message(), message);
  }
}

// An item without a default must say so and throw kDefaultNotSupported from getDefault.
template <typename T>
void expectNoDefault(const ezo::attr::AbstractItem<T>& item) {
  EXPECT_FALSE(item.hasDefault());
  expectAttributeError([&] { (void)item.getDefault(); }, ezo::attr::kDefaultNotSupported,
                       "Attribute default not supported");
}

TEST_F(ControlItemsTest, IntControlOfTheProblemReadsWritesAndResets) {
  // The control is a single value: only index 0 may be added, clampValue leaves -7 as it is, and
  // the indices given to set and get below are not checked against valueCount.
  const int libraryDefault = xprs_test::intControl(handle(), kIntControl);
  dvn::Control<XpressProbInterface, int> control(problem(), kIntControl);
  EXPECT_EQ(control.type(), ezo::kIntType);
  EXPECT_TRUE(control.isSettable());
  EXPECT_TRUE(control.isResettable());
  EXPECT_EQ(control.valueCount(), 1);
  EXPECT_TRUE(control.canAddValues(0));
  EXPECT_FALSE(control.canAddValues(1));
  EXPECT_EQ(control.clampValue(-7), -7);
  expectNoDefault(control);

  // A value chosen to differ from the library default, so the write is visible.
  const int value = libraryDefault == 123 ? 124 : 123;
  control.set(value, 5);
  EXPECT_EQ(xprs_test::intControl(handle(), kIntControl), value);
  EXPECT_EQ(control.get(3), value);
  EXPECT_EQ(*control.view(0), value);
  EXPECT_TRUE(prob->isControlSet(kIntControl));

  // reset restores the library default, yet the control stays recorded as set.
  control.reset();
  EXPECT_EQ(xprs_test::intControl(handle(), kIntControl), libraryDefault);
  EXPECT_TRUE(prob->isControlSet(kIntControl));
}

TEST_F(ControlItemsTest, DoubleAndStringControlsOfTheProblem) {
  const double dblDefault = xprs_test::dblControl(handle(), kDblControl);
  dvn::Control<XpressProbInterface, double> dbl(problem(), kDblControl);
  EXPECT_EQ(dbl.type(), ezo::kDoubleType);
  dbl.set(12.5, 0);
  EXPECT_EQ(xprs_test::dblControl(handle(), kDblControl), 12.5);
  EXPECT_EQ(dbl.get(0), 12.5);
  dbl.reset();
  EXPECT_EQ(dbl.get(0), dblDefault);

  const std::string strDefault = xprs_test::strControl(handle(), kStrControl);
  dvn::Control<XpressProbInterface, std::string> str(problem(), kStrControl);
  EXPECT_EQ(str.type(), ezo::kStringType);
  EXPECT_TRUE(str.isResettable());
  str.set("tuning/out", 0);
  EXPECT_EQ(xprs_test::strControl(handle(), kStrControl), "tuning/out");
  EXPECT_EQ(str.get(0), "tuning/out");
  EXPECT_TRUE(prob->isControlSet(kStrControl));
  str.reset();
  EXPECT_EQ(str.get(0), strDefault);
}

// Pool and enumerator controls cannot be reset and are not recorded as problem controls.
TEST_F(ControlItemsTest, PoolAndEnumeratorControls) {
  // 6203 lies in the pool range 6200 to 6598 and 6601 in the enumerator range 6600 to 6698 used by
  // the catalogue tests below.
  dvn::Control<XpressSolPool, int> poolControl(pool, 6203);
  dvn::Control<XpressSolEnum, int> enumControl(solEnum, 6601);
  // Both have integer controls only: a double item reaches them and carries their refusal.
  dvn::Control<XpressSolPool, double> poolDouble(pool, 6203);
  dvn::Control<XpressSolEnum, double> enumDouble(solEnum, 6601);

  // The double items are constructed without complaint; only their first library call throws.
  poolControl.set(2, 0);
  enumControl.set(3, 0);
  EXPECT_THROW(poolDouble.set(0.25, 0), dvn::XpressException);
  EXPECT_THROW(enumDouble.get(0), dvn::XpressException);
  EXPECT_EQ(xprs_test::poolIntControl(pool->handle(), 6203), 2);
  EXPECT_EQ(xprs_test::enumIntControl(solEnum->handle(), 6601), 3);
  EXPECT_EQ(poolControl.get(0), 2);
  EXPECT_EQ(enumControl.get(0), 3);
  EXPECT_FALSE(prob->isControlSet(6203));
  EXPECT_FALSE(prob->isControlSet(6601));

  for (ezo::attr::AbstractBaseItem* item : std::vector<ezo::attr::AbstractBaseItem*>{
           &poolControl, &enumControl, &poolDouble, &enumDouble}) {
    EXPECT_TRUE(item->isSettable());
    EXPECT_FALSE(item->isResettable());
    EXPECT_EQ(item->valueCount(), 1);
    // reset on these items is a no-op that does not throw, as the unchanged reads after the loop
    // show.
    EXPECT_NO_THROW(item->reset());
  }
  EXPECT_EQ(poolControl.get(0), 2);
  EXPECT_EQ(enumControl.get(0), 3);
}

// The optimiser library has every control of the option catalogue, on the object the number
// belongs to, with the catalogue's type and default; a call of another type is refused.
TEST_F(ControlItemsTest, TheLibraryHasEveryCatalogueControlWithItsTypeAndDefault) {
  // Sends a control number to its owner by range: 6600 to 6698 to the enumerator, 6200 to 6598 to
  // the pool, anything else to the problem.
  const auto readInt = [&](int number) {
    if (number >= 6600 && number <= 6698)
      return solEnum->getIntControl(number);
    if (number >= 6200 && number <= 6598)
      return pool->getIntControl(number);
    return prob->getIntControl(number);
  };
  // Catalogue rows numbered below 1000 are not library controls and are skipped.
  const auto isControl = [](const auto& row) { return dvn::optionIdNumber(*row.ref()) >= 1000; };
  for (const auto& row : dvn::intOptionInfos) {
    if (!isControl(row))
      continue;
    const int number = dvn::optionIdNumber(*row.ref());
    EXPECT_EQ(readInt(number), row.getDefault()) << *row.name();
    // Only problem controls are checked for refusing a double read; pool and enumerator numbers
    // are left out.
    if (number < 6200 || number > 6698) {
      EXPECT_THROW(prob->getDblControl(number), dvn::XpressException) << *row.name();
    }
  }
  for (const auto& row : dvn::doubleOptionInfos) {
    if (!isControl(row))
      continue;
    const int number = dvn::optionIdNumber(*row.ref());
    EXPECT_EQ(prob->getDblControl(number), row.getDefault()) << *row.name();
    EXPECT_THROW(prob->getIntControl(number), dvn::XpressException) << *row.name();
  }
  for (const auto& row : dvn::stringOptionInfos) {
    if (!isControl(row))
      continue;
    const int number = dvn::optionIdNumber(*row.ref());
    EXPECT_EQ(prob->getStrControl(number), row.getDefault()) << *row.name();
    EXPECT_THROW(prob->getIntControl(number), dvn::XpressException) << *row.name();
  }
  for (const auto& row : dvn::boolOptionInfos) {
    const int number = dvn::optionIdNumber(*row.ref());
    // Bit slots are 1-based, so slot 3 reads bit 2: with a control value of 5 that gives (5 >> 2)
    // & 1 = 1, a true default.
    const int bit = dvn::optionIdBitSlot(*row.ref()) - 1;
    EXPECT_EQ((static_cast<unsigned>(readInt(number)) >> bit & 1u) != 0, row.getDefault())
        << *row.name();
  }
}

// The library takes each catalogue control's values over exactly the catalogue's range: both ends
// are taken, the next value beyond either is refused.
TEST_F(ControlItemsTest, TheLibraryTakesEveryCatalogueControlOverTheCataloguesRange) {
  // Same range-based choice of owner as readInt, for writes.
  const auto setInt = [&](int number, int value) {
    if (number >= 6600 && number <= 6698)
      return solEnum->setIntControl(number, value);
    if (number >= 6200 && number <= 6598)
      return pool->setIntControl(number, value);
    return prob->setIntControl(number, value);
  };
  for (const auto& row : dvn::intOptionInfos) {
    const int number = dvn::optionIdNumber(*row.ref());
    if (number < 1000)
      continue;
    SCOPED_TRACE(*row.name());
    EXPECT_NO_THROW(setInt(number, row.lo()));
    EXPECT_NO_THROW(setInt(number, row.up()));
    // The step below lo() is tried only when it cannot overflow int, and the step above up()
    // likewise.
    if (row.lo() > INT_MIN) {
      EXPECT_THROW(setInt(number, row.lo() - 1), dvn::XpressException);
    }
    if (row.up() < INT_MAX) {
      EXPECT_THROW(setInt(number, row.up() + 1), dvn::XpressException);
    }
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (const auto& row : dvn::doubleOptionInfos) {
    const int number = dvn::optionIdNumber(*row.ref());
    SCOPED_TRACE(*row.name());
    // An infinite bound is tried as the largest finite double of that sign, and nothing beyond it
    // is tried.
    const double lowest = std::isinf(row.lo()) ? -std::numeric_limits<double>::max() : row.lo();
    const double highest = std::isinf(row.up()) ? std::numeric_limits<double>::max() : row.up();
    EXPECT_NO_THROW(prob->setDblControl(number, lowest));
    EXPECT_NO_THROW(prob->setDblControl(number, highest));
    if (!std::isinf(row.lo())) {
      // nextafter gives the closest double beyond the bound, so the range must be exact.
      EXPECT_THROW(prob->setDblControl(number, std::nextafter(row.lo(), -kInf)),
                   dvn::XpressException);
    }
    if (!std::isinf(row.up())) {
      EXPECT_THROW(prob->setDblControl(number, std::nextafter(row.up(), kInf)),
                   dvn::XpressException);
    }
  }
}

TEST_F(ControlItemsTest, AttributesAreReadOnly) {
  xprs_test::setIntAttrib(handle(), 1009, 42);
  xprs_test::setDblAttrib(handle(), 1122, 3.5);
  // Both attributes are single read-only values: set throws kSetNotSupported and reset
  // kResetNotSupported.
  dvn::Attrib<XpressProbInterface, int> intAttrib(problem(), 1009);
  dvn::Attrib<XpressProbInterface, double> dblAttrib(problem(), 1122);
  EXPECT_EQ(intAttrib.get(0), 42);
  EXPECT_EQ(dblAttrib.get(0), 3.5);
  EXPECT_EQ(intAttrib.type(), ezo::kIntType);
  EXPECT_EQ(dblAttrib.type(), ezo::kDoubleType);
  EXPECT_EQ(intAttrib.valueCount(), 1);
  EXPECT_FALSE(intAttrib.isSettable());
  EXPECT_FALSE(intAttrib.isResettable());
  expectNoDefault(intAttrib);
  expectAttributeError([&] { intAttrib.set(1, 0); }, ezo::attr::kSetNotSupported,
                       "Attribute does not support to set.");
  expectAttributeError([&] { dblAttrib.reset(); }, ezo::attr::kResetNotSupported,
                       "Attribute does not support to reset.");
}

TEST_F(ControlItemsTest, BitControlReadsAndWritesOneBit) {
  // 5 is binary 101, so bit 3 starts at 0; setting 7, which counts as 1, gives 5 + 8 = 13, and
  // setting 0 brings back 5.
  prob->setIntControl(kMaskControl, 5);
  dvn::BitControl bit3(problem(), kMaskControl, 3);
  EXPECT_EQ(bit3.type(), ezo::kIntType);
  EXPECT_TRUE(bit3.isSettable());
  EXPECT_FALSE(bit3.isResettable());
  EXPECT_EQ(bit3.get(0), 0);

  bit3.set(7, 0);
  EXPECT_EQ(xprs_test::intControl(handle(), kMaskControl), 13);
  EXPECT_EQ(bit3.get(0), 1);
  bit3.set(0, 0);
  EXPECT_EQ(xprs_test::intControl(handle(), kMaskControl), 5);

  // Bits 0 and 2 of 5 read 1.
  EXPECT_EQ(dvn::BitControl(problem(), kMaskControl, 0).get(0), 1);
  EXPECT_EQ(dvn::BitControl(problem(), kMaskControl, 2).get(0), 1);
  expectAttributeError([&] { bit3.reset(); }, ezo::attr::kResetNotSupported,
                       "Attribute does not support to reset.");
  expectNoDefault(bit3);
}

TEST_F(ControlItemsTest, BitControlClampsToZeroOrOne) {
  const dvn::BitControl bit(problem(), kMaskControl, 1);
  // Any nonzero value clamps to 1, negative ones and INT_MIN included.
  for (const auto& [value, clamped] :
       std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {7, 1}, {-3, 1}, {INT_MIN, 1}}) {
    EXPECT_EQ(bit.clampValue(value), clamped) << value;
  }
}

// The sign bit is an ordinary bit of the 32-bit control value.
TEST_F(ControlItemsTest, BitControlOfTheHighestBit) {
  dvn::BitControl bit31(problem(), kMaskControl, 31);
  // -1 has all 32 bits set, so clearing bit 31 leaves INT_MAX; setting bit 31 alone on 0 gives
  // INT_MIN.
  prob->setIntControl(kMaskControl, -1);
  EXPECT_EQ(bit31.get(0), 1);
  bit31.set(0, 0);
  EXPECT_EQ(xprs_test::intControl(handle(), kMaskControl), INT_MAX);
  prob->setIntControl(kMaskControl, 0);
  bit31.set(1, 0);
  EXPECT_EQ(xprs_test::intControl(handle(), kMaskControl), INT_MIN);
}

TEST_F(ControlItemsTest, BitControlRefusesBitsOutsideTheControlValue) {
  // Only bits 0 to 31 exist; the constructor throws for any other.
  for (const int bit : {-1, 32, 99}) {
    EXPECT_THROW(dvn::BitControl(problem(), kMaskControl, bit), ezo::CheckException) << bit;
  }
}

TEST_F(ControlItemsTest, BitControlWriteRecordsItsControl) {
  // Writing one bit records the whole mask control as set.
  dvn::BitControl bit(problem(), kMaskControl, 4);
  EXPECT_FALSE(prob->isControlSet(kMaskControl));
  bit.set(1, 0);
  EXPECT_TRUE(prob->isControlSet(kMaskControl));
}

TEST_F(ControlItemsTest, ModelNameReadsAndWritesTheProblemName) {
  dvn::ModelName name(problem());
  EXPECT_EQ(name.type(), ezo::kStringType);
  EXPECT_TRUE(name.isSettable());
  EXPECT_FALSE(name.isResettable());
  EXPECT_EQ(name.valueCount(), 1);
  // The name is written to and read back from the problem's own name.
  name.set("transport", 0);
  EXPECT_EQ(xprs_test::problemName(handle()), "transport");
  EXPECT_EQ(name.get(0), "transport");
  expectAttributeError([&] { name.reset(); }, ezo::attr::kResetNotSupported,
                       "Attribute does not support to reset.");
}

TEST_F(ControlItemsTest, SolutionStatusFromTheOptimiserStatuses) {
  struct Case {
    int solStatus;
    int optimizeType;
    int value;
    int count;
  };
  // Each case sets the two attributes and expects a value and count: status 1 reads 1 with type 2
  // and 0 with types 1 and 0; status 2 reads 6; statuses 3, 0 and -1 read 0 with no value at all.
  const Case cases[] = {
      {1, 2, 1, 1}, {1, 1, 0, 1}, {1, 0, 0, 1}, {2, 2, 6, 1},
      {2, 0, 6, 1}, {3, 2, 0, 0}, {0, 2, 0, 0}, {-1, 2, 0, 0},
  };
  const dvn::SolutionStatus status(problem());
  EXPECT_EQ(status.type(), ezo::kIntType);
  EXPECT_FALSE(status.isSettable());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.solStatus << "/" << c.optimizeType);
    xprs_test::setIntAttrib(handle(), 1053, c.solStatus);
    xprs_test::setIntAttrib(handle(), 1268, c.optimizeType);
    EXPECT_EQ(status.get(0), c.value);
    EXPECT_EQ(status.valueCount(), c.count);
  }
}

TEST_F(ControlItemsTest, SolutionStatusIsReadOnly) {
  dvn::SolutionStatus status(problem());
  expectAttributeError([&] { status.set(1, 0); }, ezo::attr::kSetNotSupported,
                       "Attribute does not support to set.");
  expectAttributeError([&] { status.reset(); }, ezo::attr::kResetNotSupported,
                       "Attribute does not support to reset.");
}

// Once the wrappers are gone the items read zero values and ignore writes.
TEST_F(ControlItemsTest, ItemsOfAGoneTargetAreInert) {
  dvn::Control<XpressProbInterface, int> intControl(problem(), kIntControl);
  dvn::Control<XpressProbInterface, double> dblControl(problem(), kDblControl);
  dvn::Control<XpressProbInterface, std::string> strControl(problem(), kStrControl);
  dvn::Control<XpressSolPool, int> poolControl(pool, 6203);
  dvn::Control<XpressSolEnum, double> enumControl(solEnum, 6699);
  dvn::Attrib<XpressProbInterface, int> attrib(problem(), 1009);
  dvn::BitControl bit(problem(), kMaskControl, 0);
  dvn::ModelName name(problem());
  dvn::SolutionStatus status(problem());
  // Only the tests' shared pointers held the targets, so the items' weak pointers now find
  // nothing.
  prob.reset();
  pool.reset();
  solEnum.reset();

  for (ezo::attr::AbstractBaseItem* item : std::vector<ezo::attr::AbstractBaseItem*>{
           &intControl, &dblControl, &strControl, &poolControl, &enumControl, &attrib, &bit,
           &status}) {
    EXPECT_EQ(item->valueCount(), 0);
  }
  // ModelName alone still reports one value, but reads it as empty.
  EXPECT_EQ(name.valueCount(), 1);

  EXPECT_EQ(intControl.get(0), 0);
  EXPECT_EQ(dblControl.get(0), 0.0);
  EXPECT_EQ(strControl.get(0), "");
  EXPECT_EQ(poolControl.get(0), 0);
  EXPECT_EQ(enumControl.get(0), 0.0);
  EXPECT_EQ(attrib.get(0), 0);
  EXPECT_EQ(bit.get(0), 0);
  EXPECT_EQ(name.get(0), "");
  EXPECT_EQ(status.get(0), 0);

  EXPECT_NO_THROW(intControl.set(3, 0));
  EXPECT_NO_THROW(intControl.reset());
  EXPECT_NO_THROW(dblControl.set(1.0, 0));
  EXPECT_NO_THROW(strControl.set("x", 0));
  EXPECT_NO_THROW(poolControl.set(1, 0));
  EXPECT_NO_THROW(enumControl.set(1.0, 0));
  EXPECT_NO_THROW(bit.set(1, 0));
  EXPECT_NO_THROW(name.set("x", 0));
}

TEST_F(ControlItemsTest, ItemsOnAnUnstartedProblemRequireAModel) {
  auto unstarted = std::make_shared<dvn::XpressProb>();
  const std::weak_ptr<XpressProbInterface> target = unstarted;
  // Each call needs the problem handle, so each throws the same not-started message, including a
  // mere valueCount on SolutionStatus.
  const std::vector<std::function<void()>> reads = {
      [&] { (void)dvn::Control<XpressProbInterface, int>(target, kIntControl).get(0); },
      [&] { dvn::Control<XpressProbInterface, double>(target, kDblControl).set(1.0, 0); },
      [&] { dvn::Control<XpressProbInterface, int>(target, kIntControl).reset(); },
      [&] { (void)dvn::BitControl(target, kMaskControl, 2).get(0); },
      [&] { (void)dvn::ModelName(target).get(0); },
      [&] { (void)dvn::SolutionStatus(target).valueCount(); },
  };
  for (std::size_t k = 0; k < reads.size(); ++k) {
    try {
      reads[k]();
      ADD_FAILURE() << "call " << k << " did not throw";
    } catch (const ezo::Exception& e) {
      EXPECT_EQ(e.message(), "Requires model to be started first.") << k;
    }
  }
  // The refused double write leaves no record of a set control.
  EXPECT_FALSE(unstarted->isControlSet(kDblControl));
}

TEST_F(ControlItemsTest, RefusedWriteThrowsAndRecordsNothing) {
  dvn::Control<XpressProbInterface, int> control(problem(), kIntControl);
  // The library refuses with code 32; the exception carries that code and the library's text, and
  // the control is not recorded.
  xprs_test::injectFailure("XPRSsetintcontrol", 1, 32, "value refused");
  try {
    control.set(4, 0);
    ADD_FAILURE() << "the refused write did not throw";
  } catch (const dvn::XpressException& e) {
    EXPECT_EQ(e.code(), 32);
    EXPECT_EQ(e.message(), "value refused");
  }
  EXPECT_FALSE(prob->isControlSet(kIntControl));

  dvn::BitControl bit(problem(), kMaskControl, 1);
  // The bit write goes through XPRSsetintcontrol as well, so it is refused the same way and
  // records nothing.
  xprs_test::injectFailure("XPRSsetintcontrol", 1, 32, "value refused");
  EXPECT_THROW(bit.set(1, 0), dvn::XpressException);
  EXPECT_FALSE(prob->isControlSet(kMaskControl));
}

TEST_F(ControlItemsTest, DoubleValuesMapsTheInfinityConvention) {
  const dvn::DoubleValuesItem values(ezo::attr::Item<double>(
      std::make_shared<dvn::Attrib<XpressProbInterface, double>>(problem(), 1122)));
  EXPECT_EQ(values.type(), ezo::kDoubleType);
  EXPECT_FALSE(values.isSettable());
  EXPECT_EQ(values.valueCount(), 1);

  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double stored;
    double read;
  };
  // Stored values of magnitude 1e20 and above read as infinities of their sign; 9.99e19 and -5.0
  // pass unchanged, through get and view alike.
  for (const Case& c : {Case{1e20, kInf}, Case{1e25, kInf}, Case{-1e20, -kInf}, Case{-1e30, -kInf},
                        Case{-5.0, -5.0}, Case{9.99e19, 9.99e19}}) {
    xprs_test::setDblAttrib(handle(), 1122, c.stored);
    EXPECT_EQ(values.get(0), c.read) << c.stored;
    EXPECT_EQ(*values.view(0), c.read) << c.stored;
  }

  // clampValue caps at plus or minus 1e20, infinity included, and lets NaN through as a value.
  EXPECT_EQ(values.clampValue(1e30), 1e20);
  EXPECT_EQ(values.clampValue(-1e30), -1e20);
  EXPECT_EQ(values.clampValue(kInf), 1e20);
  EXPECT_EQ(values.clampValue(-5.0), -5.0);
  const auto nan = values.clampValue(std::numeric_limits<double>::quiet_NaN());
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

TEST_F(ControlItemsTest, DoubleValuesOverNoItem) {
  // Over an empty Item the wrapper reads 0.0, holds no values and has no default.
  const dvn::DoubleValuesItem values{ezo::attr::Item<double>()};
  EXPECT_EQ(values.type(), ezo::kDoubleType);
  EXPECT_EQ(values.get(0), 0.0);
  EXPECT_EQ(values.valueCount(), 0);
  expectNoDefault(values);
}

// A double item with a default and no value, to show how the view reads defaults.
class DefaultOnly : public ezo::attr::AbstractItem<double> {
 public:
  explicit DefaultOnly(double value) : value_(value) {}
  bool hasDefault() const override { return true; }
  // No values at all, so only the default path of DoubleValuesItem is exercised.
  int valueCount() const override { return 0; }
  double getDefault() const override { return value_; }
  double get(ezo::Index /*i*/) const override { return value_; }

 private:
  double value_;
};

TEST(DoubleValuesTest, DefaultsReadWithTheInfinityConvention) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Defaults get the same mapping as values: 1e20 and -1e25 become infinities, -5.0 and 0.0 stay.
  for (const auto& [stored, read] : std::vector<std::pair<double, double>>{
           {1e20, kInf}, {-1e25, -kInf}, {-5.0, -5.0}, {0.0, 0.0}}) {
    const dvn::DoubleValuesItem values{
        ezo::attr::Item<double>(std::make_shared<DefaultOnly>(stored))};
    EXPECT_TRUE(values.hasDefault()) << stored;
    EXPECT_EQ(values.getDefault(), read) << stored;
  }
}

// Writes reach the control unchanged: 1e20 is stored as 1e20, and only reading it back turns it
// into infinity.
TEST_F(ControlItemsTest, DoubleValuesPassesWritesUnchanged) {
  dvn::DoubleValuesItem limit(ezo::attr::Item<double>(
      std::make_shared<dvn::Control<XpressProbInterface, double>>(problem(), kDblControl)));
  EXPECT_TRUE(limit.isSettable());
  limit.set(2.5, 0);
  EXPECT_EQ(xprs_test::dblControl(handle(), kDblControl), 2.5);
  limit.set(1e20, 0);
  EXPECT_EQ(xprs_test::dblControl(handle(), kDblControl), 1e20);
  EXPECT_EQ(limit.get(0), std::numeric_limits<double>::infinity());
}

}  // namespace
