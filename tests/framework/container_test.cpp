/*
 * Tests the shared behaviour of the attribute container layer. It covers the defaults an
 * AbstractContainer subclass inherits, the list walk that reads and writes one element at a time
 * through single-value get and set, and container-to-container copies. It also covers the untyped
 * BaseContainer handle and the typed Container handle. Support containers record each access, so
 * tests can assert the exact order of reads, writes and range requests. Size and count checks are
 * shown to run before any access, so a refused call leaves both the caller's span and the
 * container untouched.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ezo/attr/abstract_container.h"
#include "ezo/attr/container.h"
#include "ezo/attr/exception.h"
#include "ezo/attr/lib/optional_container.h"
#include "ezo/exception.h"
#include "support/container_builders.h"

namespace {

using ezo::attr::BaseContainer;
using ezo::attr::Container;
using ezo::attr::lib::OptionalContainer;
using support::RangeRequest;
using support::RecordingRangeContainer;
using support::TableContainer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs f and returns the CheckException it throws; fails the test when it throws none.
template <typename F>
ezo::CheckException checkFailure(F&& f) {
  // Returning the exception by value lets callers inspect its code and message after the lambda is
  // gone; exceptions of any other type propagate out of this helper.
  try {
    f();
  } catch (const ezo::CheckException& e) {
    return e;
  }
  // Reached only when f returned normally; ADD_FAILURE does not abort, so a placeholder exception
  // is still needed to satisfy the return type.
  ADD_FAILURE() << "no CheckException";
  return ezo::CheckException("", 0);
}

// A read-only container that supplies only what every class must: all else are the defaults.
class ReadOnlyContainer : public ezo::attr::AbstractContainer<double> {
 public:
  bool hasDefault() const override { return false; }
  bool isSettable() const override { return false; }
  bool isResettable() const override { return false; }
  // Accepting only zero in both growth queries makes the container report that it can grow neither
  // in values nor in items.
  bool canAddValues(int n) const override { return n == 0; }
  bool canAddItems(int n) const override { return n == 0; }
  int itemCount() const override { return 3; }
  int valueCount() const override { return 1; }
  // Encodes the item and value position into the result so reads can be checked against their
  // indices: item 2, position 1 gives 21.0.
  double get(ezo::Index i, ezo::Index pos) const override { return 10.0 * i + pos; }
};

// One row of the table-driven test: a label for SCOPED_TRACE, the call expected to throw, and the
// code and message it must carry.
struct UnsupportedCase {
  const char* name;
  std::function<void(ReadOnlyContainer&)> call;
  int code;
  const char* message;
};

// Each call is one that ReadOnlyContainer leaves to the base class, which must throw an attribute
// Exception with the listed code, message and the category "Attribute Error".
TEST(ContainerDefaults, UnsupportedOperationsThrowAttributeErrors) {
  const UnsupportedCase cases[] = {
      {"reset", [](ReadOnlyContainer& c) { c.reset(); }, 2, "Attribute does not support to reset."},
      {"getDefault", [](ReadOnlyContainer& c) { c.getDefault(); }, 0,
       "Attribute default not supported"},
      {"set one", [](ReadOnlyContainer& c) { c.set(0, 1.0, 0); }, 1,
       "Attribute does not support to set."},
      {"set all one value", [](ReadOnlyContainer& c) { c.set(1.0, 0); }, 1,
       "Attribute does not support to set."},
      {"itemAdd", [](ReadOnlyContainer& c) { c.itemAdd(1, 1.0); }, 4,
       "Attribute does not support to add items."},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // A fresh container for each case keeps cases from seeing state left by another.
    ReadOnlyContainer container;
    try {
      tc.call(container);
      ADD_FAILURE() << "no exception";
    } catch (const ezo::attr::Exception& e) {
      EXPECT_EQ(e.code(), tc.code);
      EXPECT_EQ(e.message(), tc.message);
      EXPECT_EQ(e.category(), "Attribute Error");
    }
  }
}

// With only get overridden there is no storage to point into, so view and viewAll must return
// owned copies; view(2, 1) is 10*2+1 = 21, and clampValue by default returns its input unchanged.
TEST(ContainerDefaults, ReadsByValueAndReference) {
  ReadOnlyContainer container;
  EXPECT_EQ(container.type(), ezo::kDoubleType);
  EXPECT_EQ(container.clampValue(-7.5), -7.5);

  auto one = container.view(2, 1);
  ASSERT_TRUE(one);
  EXPECT_TRUE(one.owned());
  EXPECT_EQ(*one, 21.0);

  // Position 0 across items 0..2 gives 0, 10, 20; position 1 gives 1, 11, 21.
  auto all = container.viewAll(0);
  ASSERT_TRUE(all);
  EXPECT_TRUE(all.owned());
  EXPECT_THAT(*all, ElementsAre(0.0, 10.0, 20.0));
  EXPECT_THAT(container.getAll(1), ElementsAre(1.0, 11.0, 21.0));
}

// TableContainer logs every single-value read and write; rangeList(2, 3) names items 2, 3 and 4,
// so out gets 20, 30, 40 and reads records those indices.
TEST(ContainerListWalk, ReadsAndWritesElementByElementInListOrder) {
  TableContainer<int> container(6, 1);
  container.table[0] = {0, 10, 20, 30, 40, 50};
  std::vector<int> out(3, -1);
  // Even a contiguous list is walked through the single-value read.
  container.get(support::rangeList(2, 3), std::span<int>(out), 0);
  EXPECT_THAT(out, ElementsAre(20, 30, 40));
  EXPECT_THAT(container.reads, ElementsAre(2, 3, 4));

  const std::vector<int> in = {7, 8, 9};
  // List 5, 1, 5 writes 7 to item 5, 8 to item 1, then 9 to item 5 again; the later write wins,
  // and all three writes are counted.
  container.set(support::unorderedList({5, 1, 5}), std::span<const int>(in), 0);
  EXPECT_THAT(container.table[0], ElementsAre(0, 8, 20, 30, 40, 9));
  EXPECT_EQ(container.writes.size(), 3u);
}

// The span length is compared with the list size before the first read: three values for a
// two-item list fails with code 4, and out keeps its -1 fill.
TEST(ContainerListWalk, SpanOfWrongLengthIsRejectedBeforeAnyAccess) {
  TableContainer<int> container(4, 1);
  std::vector<int> out = {-1, -1, -1};
  auto e = checkFailure([&] { container.get(support::rangeList(0, 2), std::span<int>(out), 0); });
  EXPECT_EQ(e.code(), 4);
  EXPECT_EQ(e.message(), "'values.size()' (which is 3) must be equal to 2.");
  EXPECT_THAT(out, ElementsAre(-1, -1, -1));
  EXPECT_THAT(container.reads, IsEmpty());

  const std::vector<int> in = {1};
  // An empty List has size 0, so even one value is too many.
  e = checkFailure([&] { container.set(ezo::idx::List(), std::span<const int>(in), 0); });
  EXPECT_EQ(e.message(), "'values.size()' (which is 1) must be equal to 0.");
  // The all-items forms compare with the item count.
  e = checkFailure([&] { container.set(std::span<const int>(in), 0); });
  EXPECT_EQ(e.message(), "'values.size()' (which is 1) must be equal to 4.");
  EXPECT_THAT(container.writes, IsEmpty());
}

// Empty spans with empty lists pass the size check and cause no access at all.
TEST(ContainerListWalk, EmptyListWithEmptySpanDoesNothing) {
  TableContainer<int> container(2, 1);
  container.get(ezo::idx::List(), std::span<int>(), 0);
  container.set(ezo::idx::List(), std::span<const int>(), 0);
  EXPECT_THAT(container.reads, IsEmpty());
  EXPECT_THAT(container.writes, IsEmpty());
}

// Throwing on the write to item 2 leaves items 0 and 1 already holding 1 and 2 while items 2 and 3
// stay 0, so a failed walk is not rolled back.
TEST(ContainerListWalk, FailureStopsTheWalkAndKeepsEarlierElements) {
  TableContainer<int> container(4, 1);
  container.failOnWriteOf = 2;
  const std::vector<int> in = {1, 2, 3, 4};
  EXPECT_THROW(container.set(std::span<const int>(in), 0), std::runtime_error);
  EXPECT_THAT(container.table[0], ElementsAre(1, 2, 0, 0));

  // Reading list 1, 3, 0 fills out[0] from item 1 (value 2), then throws at item 3, leaving the
  // remaining slots at -1.
  container.failOnReadOf = 3;
  std::vector<int> out(3, -1);
  EXPECT_THROW(container.get(support::unorderedList({1, 3, 0}), std::span<int>(out), 0),
               std::runtime_error);
  EXPECT_THAT(out, ElementsAre(2, -1, -1));
}

// The one-value forms write the same value to each listed item at one value position: list 2, 0 at
// position 1 leaves item 1 empty, and the all-items form covers items 0..2.
TEST(ContainerListWalk, OneValueForManyItems) {
  TableContainer<std::string> container(3, 2);
  container.set(support::unorderedList({2, 0}), std::string("x"), 1);
  EXPECT_THAT(container.table[1], ElementsAre("x", "", "x"));
  container.set(std::string("y"), 0);
  EXPECT_THAT(container.table[0], ElementsAre("y", "y", "y"));
}

// A source with zero value positions has nothing to copy, so the call returns before the
// 5-versus-3 item count mismatch is checked, and nothing is written.
TEST(ContainerCopy, SourceWithoutValuesReturnsBeforeComparingCounts) {
  TableContainer<double> source(5, 0);
  TableContainer<double> target(3, 1);
  target.set(support::rangeList(0, 3), source);
  EXPECT_THAT(target.writes, IsEmpty());
}

// With one value position the source's four items must match the three-element list; the check
// fails with code 4 before any write.
TEST(ContainerCopy, ItemCountMustMatchList) {
  TableContainer<double> source(4, 1);
  TableContainer<double> target(3, 1);
  auto e = checkFailure([&] { target.set(support::rangeList(0, 3), source); });
  EXPECT_EQ(e.code(), 4);
  EXPECT_EQ(e.message(), "'container.itemCount()' (which is 4) must be equal to 3.");
  EXPECT_THAT(target.writes, IsEmpty());
}

// The copy runs position by position, sending source item k to list element k: list 3, 1 puts
// source item 0 into target item 3 and source item 1 into target item 1, first for position 0,
// then for position 1.
TEST(ContainerCopy, CopiesEveryValuePositionIntoListedItems) {
  TableContainer<double> source(2, 2);
  source.table = {{1.0, 2.0}, {3.0, 4.0}};
  TableContainer<double> target(4, 2);
  target.set(support::unorderedList({3, 1}), source);
  EXPECT_THAT(target.table[0], ElementsAre(0.0, 2.0, 0.0, 1.0));
  EXPECT_THAT(target.table[1], ElementsAre(0.0, 4.0, 0.0, 3.0));
  using W = TableContainer<double>::Write;
  EXPECT_THAT(target.writes, ElementsAre(W{3, 0}, W{1, 0}, W{3, 1}, W{1, 1}));
}

// itemAdd(3, 0) makes three items; copying 4 and 6 into list 2, 0 puts 6 at item 0 and 4 at item
// 2, while item 1 keeps 0.
TEST(ContainerCopy, FillsAnOptionalContainer) {
  TableContainer<int> source(2, 1);
  source.table[0] = {4, 6};
  auto target = std::make_shared<OptionalContainer<int>>();
  target->itemAdd(3, 0);
  target->set(support::unorderedList({2, 0}), source);
  EXPECT_THAT(target->getAll(0), ElementsAre(6, 0, 4));
}

// A default-constructed BaseContainer holds nothing: type and tag are 0, every capability query is
// false (even canAddItems(0)), and reset does not throw.
TEST(BaseContainerHandle, EmptyHandleRefusesEverything) {
  BaseContainer empty;
  EXPECT_EQ(empty.type(), 0);
  EXPECT_EQ(empty.tag(), 0);
  EXPECT_FALSE(empty.hasDefault());
  EXPECT_FALSE(empty.isSettable());
  EXPECT_FALSE(empty.isResettable());
  EXPECT_FALSE(empty.canAddValues(0));
  EXPECT_FALSE(empty.canAddItems(0));
  EXPECT_FALSE(empty.canAddItems(1));
  EXPECT_EQ(empty.itemCount(), 0);
  EXPECT_EQ(empty.valueCount(), 0);
  EXPECT_NO_THROW(empty.reset());
}

// Tag and type both report the held container's int type.
TEST(BaseContainerHandle, ForwardsToHeldContainerAndSharesIt) {
  auto held = std::make_shared<OptionalContainer<int>>();
  held->itemAdd(2, 0);
  BaseContainer handle(held);
  EXPECT_EQ(handle.tag(), ezo::kIntType);
  EXPECT_EQ(handle.type(), ezo::kIntType);
  EXPECT_TRUE(handle.canAddValues(1));
  EXPECT_EQ(handle.itemCount(), 2);

  // Copying the handle shares the held container, so a value set through held is seen through
  // copy, and a reset through copy empties held.
  BaseContainer copy = handle;
  held->set(1, 5, 0);
  EXPECT_EQ(copy.valueCount(), 1);
  copy.reset();
  EXPECT_EQ(held->valueCount(), 0);
}

// Unlike BaseContainer, an empty typed handle keeps its type and acts as a container with no
// items: adding zero items or values is allowed and anything more is refused, get yields a zero
// value, and view/viewAll are empty.
TEST(TypedContainerHandle, EmptyHandleAnswersAsContainerWithoutItems) {
  Container<int> empty;
  EXPECT_EQ(empty.type(), ezo::kIntType);
  EXPECT_FALSE(empty.hasDefault());
  EXPECT_FALSE(empty.isSettable());
  EXPECT_FALSE(empty.isResettable());
  EXPECT_TRUE(empty.canAddItems(0));
  EXPECT_FALSE(empty.canAddItems(1));
  EXPECT_TRUE(empty.canAddValues(0));
  EXPECT_FALSE(empty.canAddValues(1));
  EXPECT_EQ(empty.itemCount(), 0);
  EXPECT_EQ(empty.valueCount(), 0);
  EXPECT_FALSE(empty.clampValue(3).has_value());
  EXPECT_EQ(empty.get(4, 0), 0);
  EXPECT_FALSE(empty.view(0, 0));
  EXPECT_FALSE(empty.viewAll(0));
  try {
    empty.getDefault();
    ADD_FAILURE() << "no exception";
  } catch (const ezo::attr::Exception& e) {
    EXPECT_EQ(e.code(), 0);
    EXPECT_EQ(e.message(), "Attribute default not supported");
  }

  // Writes and list reads do nothing and leave the span alone, whatever its length.
  std::vector<int> out = {9, 9};
  const std::vector<int> in = {1, 2, 3};
  // These span lengths do not match their lists, yet no size check runs on the empty handle.
  EXPECT_NO_THROW(empty.get(support::rangeList(0, 5), std::span<int>(out), 0));
  EXPECT_NO_THROW(empty.get(std::span<int>(out), 0));
  EXPECT_NO_THROW(empty.set(support::rangeList(0, 1), std::span<const int>(in), 0));
  EXPECT_NO_THROW(empty.set(std::span<const int>(in), 0));
  EXPECT_NO_THROW(empty.set(0, 1, 0));
  EXPECT_NO_THROW(empty.set(1, 0));
  EXPECT_NO_THROW(empty.itemAdd(3, 1));
  EXPECT_NO_THROW(empty.reset());
  EXPECT_THAT(out, ElementsAre(9, 9));
}

// The empty string handle's zero value is the empty string.
TEST(TypedContainerHandle, EmptyStringHandleReadsEmptyText) {
  Container<std::string> empty;
  EXPECT_EQ(empty.type(), ezo::kStringType);
  EXPECT_EQ(empty.get(0, 0), "");
}

// Converting a BaseContainer to Container<T> keeps the held container only when its tag matches T;
// otherwise the result is empty but still reports T's type, with no items.
TEST(TypedContainerHandle, MadeFromVariantOnlyWhenTagMatches) {
  auto held = std::make_shared<OptionalContainer<int>>();
  held->itemAdd(3, 0);
  const BaseContainer variant(held);

  const Container<double> wrongType(variant);
  EXPECT_FALSE(wrongType);
  EXPECT_EQ(wrongType.itemCount(), 0);
  EXPECT_EQ(wrongType.type(), ezo::kDoubleType);

  Container<int> typed(variant);
  ASSERT_TRUE(typed);
  // A matching conversion shares the same object, so the write through typed reaches held.
  EXPECT_EQ(typed.shared(), held);
  typed.set(2, 8, 0);
  EXPECT_EQ(held->get(2, 0), 8);
  // An empty BaseContainer always converts to an empty typed handle.
  EXPECT_FALSE(Container<int>(BaseContainer()));
}

TEST(TypedContainerHandle, ForwardsEveryOperation) {
  auto held = std::make_shared<OptionalContainer<double>>();
  Container<double> handle(held);
  handle.itemAdd(3, 0.0);
  EXPECT_TRUE(handle.hasDefault());
  EXPECT_EQ(handle.getDefault(), 0.0);
  EXPECT_TRUE(handle.canAddValues(1));
  handle.set(support::unorderedList({2}), 4.5, 0);
  EXPECT_EQ(held->valueCount(), 1);
  EXPECT_EQ(handle.get(2, 0), 4.5);
  // Views come from the held container: non-owning views into its storage.
  auto view = handle.view(2, 0);
  EXPECT_FALSE(view.owned());
  EXPECT_EQ(view.get(), held->view(2, 0).get());
  EXPECT_EQ(handle.viewAll(0).get(), held->viewAll(0).get());
  handle.reset();
  EXPECT_EQ(handle.valueCount(), 0);
}

// A range-only container over ten values 0, 1, ..., 9.
class RangeOnlyContainerTest : public ::testing::Test {
 protected:
  // Each access to this container is logged as a RangeRequest, and the tests compare these logs
  // with the expected sequence.
  RecordingRangeContainer container{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
};

// Only a contiguous range list becomes a single request ({3, 3, 3} here); ascending 4, 9 and
// unordered 7, 2 each turn into one single-item request per element, and the empty list still
// issues one empty request {0, 0, 0}.
TEST_F(RangeOnlyContainerTest, ContiguousListIsOneRequestOtherKindsOneRequestPerElement) {
  std::vector<double> three(3);
  container.get(support::rangeList(3, 3), std::span<double>(three), 0);
  EXPECT_THAT(three, ElementsAre(3.0, 4.0, 5.0));

  std::vector<double> two(2);
  container.get(support::ascendingList({4, 9}), std::span<double>(two), 0);
  EXPECT_THAT(two, ElementsAre(4.0, 9.0));

  // An unordered list, too, goes element by element.
  container.get(support::unorderedList({7, 2}), std::span<double>(two), 0);
  EXPECT_THAT(two, ElementsAre(7.0, 2.0));

  container.get(ezo::idx::List(), std::span<double>(), 0);

  EXPECT_THAT(container.reads,
              ElementsAre(RangeRequest{3, 3, 3}, RangeRequest{4, 1, 1}, RangeRequest{9, 1, 1},
                          RangeRequest{7, 1, 1}, RangeRequest{2, 1, 1}, RangeRequest{0, 0, 0}));
}

// The all-items read and write are each one request over all ten items; a single get or set is one
// single-item request.
TEST_F(RangeOnlyContainerTest, AllItemsAndSingleValuesAreOneRequestEach) {
  std::vector<double> all(10);
  container.get(std::span<double>(all), 0);
  EXPECT_EQ(all[9], 9.0);
  EXPECT_EQ(container.get(6, 0), 6.0);
  container.set(6, -6.0, 0);
  const std::vector<double> in(10, 1.0);
  container.set(std::span<const double>(in), 0);
  EXPECT_THAT(container.reads, ElementsAre(RangeRequest{0, 10, 10}, RangeRequest{6, 1, 1}));
  EXPECT_THAT(container.writes, ElementsAre(RangeRequest{6, 1, 1}, RangeRequest{0, 10, 10}));
}

// rangeList(4, 2) writes -1 and -2 to items 4 and 5 in one request; unordered 9, 0 writes -1 to
// item 9 and -2 to item 0 in two separate requests.
TEST_F(RangeOnlyContainerTest, WritesFollowTheListKind) {
  const std::vector<double> in = {-1.0, -2.0};
  container.set(support::rangeList(4, 2), std::span<const double>(in), 0);
  container.set(support::unorderedList({9, 0}), std::span<const double>(in), 0);
  EXPECT_THAT(container.values, ElementsAre(-2.0, 1, 2, 3, -1.0, -2.0, 6, 7, 8, -1.0));
  EXPECT_THAT(container.writes,
              ElementsAre(RangeRequest{4, 2, 2}, RangeRequest{9, 1, 1}, RangeRequest{0, 1, 1}));
}

// A span that does not match the request would let the source write past the caller's values:
// it is refused before any request is made.
TEST_F(RangeOnlyContainerTest, SpanOfWrongLengthIsRefusedWithoutRequest) {
  // The five mismatches cover range lists, unordered lists and the all-items forms, for both reads
  // and writes.
  std::vector<double> small(2, -1.0);
  const std::vector<double> large(11, 1.0);
  const std::vector<std::function<void()>> calls = {
      [&] { container.get(support::rangeList(0, 5), std::span<double>(small), 0); },
      [&] {
        container.get(support::unorderedList({1, 2, 3}), std::span<double>(small), 0);
      },
      [&] { container.get(std::span<double>(small), 0); },
      [&] { container.set(support::rangeList(0, 5), std::span<const double>(large), 0); },
      [&] { container.set(std::span<const double>(large), 0); },
  };
  for (std::size_t k = 0; k < calls.size(); ++k) {
    // The index identifies which call failed in the test output.
    SCOPED_TRACE(k);
    const auto e = checkFailure(calls[k]);
    EXPECT_EQ(e.code(), 4);
    EXPECT_THAT(e.message(), ::testing::StartsWith("'values.size()' (which is "));
  }
  EXPECT_THAT(small, ElementsAre(-1.0, -1.0));
  EXPECT_THAT(container.reads, IsEmpty());
  EXPECT_THAT(container.writes, IsEmpty());
}

TEST(RangeOnlyContainer, ReadOnlySourceRefusesWrites) {
  // With writable set to false the source refuses set with code 1, and its values are left
  // unchanged.
  RecordingRangeContainer container({1.0, 2.0}, /*writable=*/false);
  try {
    container.set(0, 5.0, 0);
    ADD_FAILURE() << "no exception";
  } catch (const ezo::attr::Exception& e) {
    EXPECT_EQ(e.code(), 1);
    EXPECT_EQ(e.message(), "Attribute does not support to set.");
  }
  EXPECT_THAT(container.values, ElementsAre(1.0, 2.0));
}

// Forcing the item count to -2 makes the all-items read fail its size check with code 8 before any
// request.
TEST(RangeOnlyContainer, NegativeItemCountFailsTheRangeCheck) {
  RecordingRangeContainer container({});
  container.itemCountOverride = -2;
  const auto e = checkFailure([&] { container.get(std::span<double>(), 0); });
  EXPECT_EQ(e.code(), 8);
  EXPECT_EQ(e.message(), "'size' (which is -2) must be greater or equal to 0.");
}

}  // namespace
