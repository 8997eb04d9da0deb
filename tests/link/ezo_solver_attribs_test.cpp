/*
 * Checks the generic solver attribute set built over a started problem: twelve numeric ids with no
 * names, each item's type tag and set/reset rights, and how items read and write the optimiser's
 * controls and attributes with range conversions. Each test gets a fresh library and problem from
 * the fixture. The set is built per call from the fixture's shared problem. Later tests drop that
 * problem or use a callback view to show what items do once no problem is reachable.
 */
#include "dvn/solver/ezo_solver_attribs.h"

#include <gtest/gtest.h>
#include <xprs_testapi.h>

#include <climits>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dvn/xpress/control_items.h"
#include "dvn/xpress/xpress_exception.h"
#include "dvn/xpress/xpress_prob.h"
#include "ezo/attr/item.h"
#include "ezo/exception.h"

namespace {

using dvn::XpressProbInterface;

// Control number written by the thread-count item (id 9); the test also writes it directly to put
// the item into its no-value state.
constexpr int kThreads = 8278;

class EZOSolverAttribsTest : public ::testing::Test {
 protected:
  // The library must initialise before the problem is made, and start() gives the handle every
  // item acts on.
  void SetUp() override {
    ASSERT_EQ(XPRSinit(nullptr), 0);
    prob = std::make_shared<dvn::XpressProb>();
    prob->start();
  }
  // The problem is dropped before XPRSfree, then the test library's state is reset so the next
  // test starts from nothing.
  void TearDown() override {
    prob.reset();
    XPRSfree();
    xprs_test::reset();
  }

  XPRSprob handle() const { return prob->handle(); }
  dvn::EZOSolverAttribs attribs() const { return dvn::EZOSolverAttribs(prob); }

  std::shared_ptr<dvn::XpressProb> prob;
};

// Passes only when call throws an ezo::Exception of category "Cast Error"; a normal return records
// a failure, and other exception types escape and fail the test.
void expectCastError(const std::function<void()>& call) {
  try {
    call();
    ADD_FAILURE() << "no cast error";
  } catch (const ezo::Exception& e) {
    EXPECT_EQ(e.category(), "Cast Error");
  }
}

TEST_F(EZOSolverAttribsTest, ServedIds) {
  const auto set = attribs();
  EXPECT_EQ(set.size(), 12);
  const ezo::idx::List ids = set.ids();
  std::vector<int> listed;
  for (int k = 0; k < ids.size(); ++k) {
    listed.push_back(ids.at(k));
  }
  // Ascending order with gaps at 1 and 10.
  EXPECT_EQ(listed, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}));
  for (const int id : listed) {
    EXPECT_TRUE(set.has(id)) << id;
    EXPECT_TRUE(set.item(id)) << id;
  }
  // Unknown ids, negative and extreme ones included, give an empty item tagged kNoType instead of
  // throwing.
  for (const int id : {1, 10, 14, 15, 31, 32, 64, -1, INT_MIN, INT_MAX}) {
    EXPECT_FALSE(set.has(id)) << id;
    EXPECT_FALSE(set.item(id)) << id;
    EXPECT_EQ(set.item(id).tag(), ezo::kNoType) << id;
  }
}

TEST_F(EZOSolverAttribsTest, NoNames) {
  const auto set = attribs();
  // The set is id-only: no name resolves, including names the "dvn" option set accepts.
  for (const char* name : {"", "0", "maxNode", "ezo:solver"}) {
    EXPECT_EQ(set.id(name), std::nullopt) << name;
    EXPECT_FALSE(set.has(std::string_view(name))) << name;
    EXPECT_FALSE(set.item(std::string_view(name))) << name;
  }
  for (const int id : {0, 2, 13}) {
    EXPECT_EQ(set.name(id), std::nullopt) << id;
  }
}

TEST_F(EZOSolverAttribsTest, TagsAndWhatEachItemAllows) {
  struct Case {
    int id;
    std::uint8_t tag;
    bool settable;
    bool resettable;
  };
  // Each row is id, expected tag, and whether set and reset are allowed; no item has a default.
  const Case cases[] = {
      {0, ezo::kStringType, true, false}, {2, ezo::kIntType, false, false},
      {3, ezo::kUInt64Type, true, true},  {4, ezo::kUInt64Type, false, false},
      {5, ezo::kUInt64Type, true, true},  {6, ezo::kUInt64Type, false, false},
      {7, ezo::kDoubleType, true, true},  {8, ezo::kDoubleType, false, false},
      {9, ezo::kUInt64Type, true, true},  {11, ezo::kDoubleType, true, true},
      {12, ezo::kDoubleType, true, true}, {13, ezo::kDoubleType, true, true},
  };
  const auto set = attribs();
  for (const Case& c : cases) {
    const ezo::attr::BaseItem item = set.item(c.id);
    EXPECT_EQ(item.tag(), c.tag) << c.id;
    EXPECT_EQ(item.type(), c.tag) << c.id;
    EXPECT_EQ(item.isSettable(), c.settable) << c.id;
    EXPECT_EQ(item.isResettable(), c.resettable) << c.id;
    EXPECT_FALSE(item.hasDefault()) << c.id;
  }
}

// Every call makes a new item.
TEST_F(EZOSolverAttribsTest, ItemsAreNewOnEveryCall) {
  const auto set = attribs();
  // Compares the wrapped objects, so two calls for the same id must yield distinct items.
  EXPECT_NE(set.item(7).item(), set.item(7).item());
}

TEST_F(EZOSolverAttribsTest, DoubleControls) {
  struct Case {
    int id;
    int control;
  };
  const auto set = attribs();
  // Each item id paired with the control number it must write.
  for (const Case& c : {Case{7, 7158}, Case{11, 7020}, Case{12, 7019}, Case{13, 7013}}) {
    const double libraryDefault = xprs_test::dblControl(handle(), c.control);
    ezo::attr::Item<double> item(set.item(c.id));
    item.set(0.125, 0);
    EXPECT_EQ(xprs_test::dblControl(handle(), c.control), 0.125) << c.id;
    EXPECT_EQ(item.get(0), 0.125) << c.id;
    EXPECT_TRUE(prob->isControlSet(c.control)) << c.id;
    // Reset restores the value read before the set, not zero.
    item.reset();
    EXPECT_EQ(xprs_test::dblControl(handle(), c.control), libraryDefault) << c.id;
  }
}

TEST_F(EZOSolverAttribsTest, IntControlsAsUnsigned) {
  struct Case {
    int id;
    int control;
  };
  const auto set = attribs();
  for (const Case& c : {Case{3, 8007}, Case{5, 8018}}) {
    ezo::attr::Item<unsigned long> item(set.item(c.id));
    // INT_MAX is the largest value that fits the library's int control.
    item.set(2147483647UL, 0);
    EXPECT_EQ(xprs_test::intControl(handle(), c.control), INT_MAX) << c.id;
    EXPECT_EQ(item.get(0), 2147483647UL) << c.id;
    EXPECT_TRUE(prob->isControlSet(c.control)) << c.id;

    // A value beyond int fails before anything reaches the library.
    expectCastError([&] { item.set(3000000000UL, 0); });
    EXPECT_EQ(xprs_test::intControl(handle(), c.control), INT_MAX) << c.id;
    // The library keeps both limits at 0 or more, so a read never meets a negative value (the
    // attribute of id 4 shows that conversion).
    EXPECT_THROW(prob->setIntControl(c.control, -1), dvn::XpressException) << c.id;
  }
}

TEST_F(EZOSolverAttribsTest, ModelNameAndSolutionStatus) {
  const auto set = attribs();
  ezo::attr::Item<std::string> name(set.item(0));
  name.set("diet", 0);
  EXPECT_EQ(xprs_test::problemName(handle()), "diet");
  EXPECT_EQ(name.get(0), "diet");

  ezo::attr::Item<int> status(set.item(2));
  // A raw attribute of 2 must read back as 6, so the item translates the status rather than
  // passing it through.
  xprs_test::setIntAttrib(handle(), 1053, 2);
  EXPECT_EQ(status.get(0), 6);
  EXPECT_EQ(status.valueCount(), 1);
}

TEST_F(EZOSolverAttribsTest, IntAttributeAsUnsigned) {
  const auto set = attribs();
  ezo::attr::Item<unsigned long> item(set.item(4));
  xprs_test::setIntAttrib(handle(), 1009, 1234);
  EXPECT_EQ(item.get(0), 1234UL);
  // A negative raw value has no unsigned form, so the read raises a cast error; id 6 instead reads
  // such a value as 0.
  xprs_test::setIntAttrib(handle(), 1009, -2);
  expectCastError([&] { (void)item.get(0); });
}

TEST_F(EZOSolverAttribsTest, NodeCount) {
  const auto set = attribs();
  ezo::attr::Item<unsigned long> nodes(set.item(6));
  EXPECT_EQ(nodes.valueCount(), 1);
  xprs_test::setIntAttrib(handle(), 1013, 25);
  EXPECT_EQ(nodes.get(0), 25UL);
  xprs_test::setIntAttrib(handle(), 1013, -3);
  EXPECT_EQ(nodes.get(0), 0UL);

  xprs_test::setIntAttrib(handle(), 1013, 25);
  // Once entities are fixed the node count reads 0 although the attribute still holds 25.
  prob->fixMipEntities(1);
  EXPECT_EQ(nodes.get(0), 0UL);
}

TEST_F(EZOSolverAttribsTest, DoubleAttributeWithInfinities) {
  const auto set = attribs();
  ezo::attr::Item<double> item(set.item(8));
  // 1e20 is read as +infinity; ordinary values such as 2.5 pass unchanged.
  xprs_test::setDblAttrib(handle(), 1122, 1e20);
  EXPECT_EQ(item.get(0), std::numeric_limits<double>::infinity());
  xprs_test::setDblAttrib(handle(), 1122, 2.5);
  EXPECT_EQ(item.get(0), 2.5);
}

// A negative thread count stands for no value, which a new count can replace.
TEST_F(EZOSolverAttribsTest, ThreadCount) {
  const auto set = attribs();
  ezo::attr::Item<unsigned long> threads(set.item(9));
  // A negative count makes the item hold zero values, and adding one value or none is then
  // allowed.
  prob->setIntControl(kThreads, -1);
  EXPECT_EQ(threads.valueCount(), 0);
  EXPECT_TRUE(threads.canAddValues(1));
  EXPECT_TRUE(threads.canAddValues(0));

  threads.set(4UL, 0);
  EXPECT_EQ(xprs_test::intControl(handle(), kThreads), 4);
  EXPECT_EQ(threads.valueCount(), 1);
  EXPECT_FALSE(threads.canAddValues(1));
  EXPECT_EQ(threads.get(0), 4UL);

  // Zero still counts as a value; only a negative count means none.
  prob->setIntControl(kThreads, 0);
  EXPECT_EQ(threads.valueCount(), 1);
}

TEST_F(EZOSolverAttribsTest, ItemsOfAGoneProblemAreInert) {
  const auto set = attribs();
  ezo::attr::Item<unsigned long> threads(set.item(9));
  ezo::attr::Item<double> limit(set.item(7));
  ezo::attr::Item<std::string> name(set.item(0));
  // The items outlive the fixture's pointer to the problem.
  prob.reset();

  // With no problem, reads give zero or empty, set does nothing and does not throw, and only the
  // name item still reports one value.
  EXPECT_EQ(threads.valueCount(), 0);
  EXPECT_FALSE(threads.canAddValues(1));
  EXPECT_EQ(threads.get(0), 0UL);
  EXPECT_EQ(limit.get(0), 0.0);
  EXPECT_NO_THROW(limit.set(1.0, 0));
  EXPECT_EQ(name.valueCount(), 1);
  EXPECT_EQ(name.get(0), "");

  // Items are still made, bound to the gone problem.
  for (const int id : {0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}) {
    const ezo::attr::BaseItem item = set.item(id);
    EXPECT_TRUE(item) << id;
    // Only the name item, id 0, reports a value.
    EXPECT_EQ(item.valueCount(), id == 0 ? 1 : 0) << id;
  }
}

TEST_F(EZOSolverAttribsTest, ItemsOfTheCallbackViewNeedTheCallbacksProblem) {
  // The view starts with no problem; items made from it act on whichever problem is attached at
  // the time of each call.
  auto view = std::make_shared<dvn::XpressProbView>();
  const dvn::EZOSolverAttribs set(view);
  ezo::attr::Item<double> limit(set.item(7));
  view->setProb(handle());
  limit.set(9.0, 0);
  EXPECT_EQ(limit.get(0), 9.0);
  // Detaching leaves the written control in place, but a read then raises the "started first"
  // message.
  view->setProb(nullptr);
  EXPECT_EQ(xprs_test::dblControl(handle(), 7158), 9.0);
  try {
    (void)limit.get(0);
    ADD_FAILURE() << "a read after the callback reached no problem";
  } catch (const ezo::Exception& e) {
    EXPECT_EQ(e.message(), "Requires model to be started first.");
  }
}

}  // namespace
