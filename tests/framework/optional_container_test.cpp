/*
 * Tests OptionalContainer, a per-item value store that holds no values until its first write.
 * itemAdd grows the item count. The first write allocates one zero-filled value per item, and
 * after that, itemAdd appends copies of the value it is given. reset drops the values but keeps
 * the item count. Reads before any write throw std::bad_optional_access, item indices outside 0 to
 * itemCount-1 throw CheckException, and the value-position argument plays no part in any read or
 * write.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ezo/attr/lib/optional_container.h"
#include "ezo/exception.h"
#include "support/container_builders.h"

namespace {

using ezo::attr::lib::OptionalContainer;
using ::testing::ElementsAre;

TEST(OptionalContainer, StartsWithoutItemsOrValues) {
  // Without values, the default is 0 and clampValue passes any int through unchanged.
  OptionalContainer<int> container;
  EXPECT_EQ(container.type(), ezo::kIntType);
  EXPECT_EQ(OptionalContainer<double>().type(), ezo::kDoubleType);
  EXPECT_EQ(container.itemCount(), 0);
  EXPECT_EQ(container.valueCount(), 0);
  EXPECT_TRUE(container.hasDefault());
  EXPECT_TRUE(container.isSettable());
  EXPECT_TRUE(container.isResettable());
  EXPECT_TRUE(container.canAddValues(1));
  EXPECT_TRUE(container.canAddItems(INT_MAX));
  EXPECT_EQ(container.getDefault(), 0);
  EXPECT_EQ(container.clampValue(-3), -3);
}

TEST(OptionalContainer, FirstWriteZeroFillsAndLaterGrowthTakesTheValue) {
  OptionalContainer<int> container;
  // Before any values exist only the count grows: the 7 is never stored, because the first set
  // fills with zeros, giving (0, 5, 0).
  container.itemAdd(3, 7);
  EXPECT_EQ(container.itemCount(), 3);
  EXPECT_EQ(container.valueCount(), 0);
  EXPECT_THROW(container.get(0, 0), std::bad_optional_access);
  EXPECT_THROW(container.view(0, 0), std::bad_optional_access);
  EXPECT_THROW(container.viewAll(0), std::bad_optional_access);

  container.set(1, 5, 0);
  EXPECT_EQ(container.valueCount(), 1);
  EXPECT_THAT(container.getAll(0), ElementsAre(0, 5, 0));

  // Once values exist, new items take the given 9. A negative count such as -4 leaves the count at
  // 5.
  container.itemAdd(2, 9);
  EXPECT_THAT(container.getAll(0), ElementsAre(0, 5, 0, 9, 9));
  container.itemAdd(-4, 1);
  EXPECT_EQ(container.itemCount(), 5);
}

TEST(OptionalContainer, ResetDropsValuesButKeepsItems) {
  OptionalContainer<double> container;
  container.itemAdd(2, 0.0);
  container.set(1.5, 0);
  container.reset();
  EXPECT_EQ(container.itemCount(), 2);
  EXPECT_EQ(container.valueCount(), 0);
  // After reset the next write zero-fills again, so item 1 reads 0.0 rather than an earlier value.
  container.set(0, 2.5, 0);
  EXPECT_THAT(container.getAll(0), ElementsAre(2.5, 0.0));
  // Resetting without values is no failure.
  container.reset();
  EXPECT_NO_THROW(container.reset());
}

TEST(OptionalContainer, ValuePositionIsIgnored) {
  OptionalContainer<int> container;
  container.itemAdd(2, 0);
  // The position argument 3 is ignored, so reads at positions 0 and 7 see the same 4.
  container.set(0, 4, 3);
  EXPECT_EQ(container.get(0, 0), 4);
  EXPECT_EQ(container.get(0, 7), 4);
}

TEST(OptionalContainer, ViewsPointIntoStorage) {
  OptionalContainer<double> container;
  container.itemAdd(3, 0.0);
  container.set(0, 1.0, 0);
  // The views do not own their data and read the stored values directly, so the later set to item
  // 2 is visible through both.
  auto one = container.view(2, 0);
  auto all = container.viewAll(0);
  EXPECT_FALSE(one.owned());
  EXPECT_FALSE(all.owned());
  container.set(2, 8.0, 0);
  EXPECT_EQ(*one, 8.0);
  EXPECT_THAT(*all, ElementsAre(1.0, 0.0, 8.0));
}

TEST(OptionalContainer, CanAddValuesAcceptsOnePositionWhileEmpty) {
  struct Case {
    int n;
    bool withoutValues;
    bool withValues;
  };
  // Without values, n may be 0 or 1; once values exist, only 0 is accepted. Negative counts are
  // refused either way.
  const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, false}, {-1, false, false}};
  OptionalContainer<int> empty;
  OptionalContainer<int> filled;
  filled.itemAdd(1, 0);
  filled.set(0, 1, 0);
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.n);
    EXPECT_EQ(empty.canAddValues(tc.n), tc.withoutValues);
    EXPECT_EQ(filled.canAddValues(tc.n), tc.withValues);
  }
}

TEST(OptionalContainer, CanAddItemsUpToTheIndexRange) {
  OptionalContainer<int> container;
  // The item count plus n must stay at or below INT_MAX: 10 + (INT_MAX - 10) fits, one more does
  // not. Negative n is always accepted, including INT_MIN.
  container.itemAdd(10, 0);
  EXPECT_TRUE(container.canAddItems(INT_MAX - 10));
  EXPECT_FALSE(container.canAddItems(INT_MAX - 9));
  EXPECT_TRUE(container.canAddItems(-5));
  EXPECT_TRUE(container.canAddItems(INT_MIN));
}

TEST(OptionalContainer, GrowthBeyondTheIndexRangeIsRefused) {
  OptionalContainer<int> container;
  // INT_MAX - 1 + 2 would pass INT_MAX, so the call throws and the count stays unchanged.
  container.itemAdd(INT_MAX - 1, 0);
  EXPECT_THROW(container.itemAdd(2, 0), ezo::CheckException);
  EXPECT_EQ(container.itemCount(), INT_MAX - 1);
}

TEST(OptionalContainer, EmptyWritesCreateNoValues) {
  OptionalContainer<int> container;
  // An empty span, an empty index list, and a set with no items all leave the container without
  // values.
  container.set(std::span<const int>(), 0);
  container.set(ezo::idx::List(), std::span<const int>(), 0);
  container.set(3, 0);
  EXPECT_EQ(container.valueCount(), 0);
  // Reading nothing from a container without values is no failure either.
  EXPECT_NO_THROW(container.get(std::span<int>(), 0));
}

TEST(OptionalContainer, ListWriteStoresInListOrder) {
  OptionalContainer<double> container;
  container.itemAdd(4, 0.0);
  const std::vector<double> in = {1.0, 2.0};
  // Item 3 gets 1.0 and item 1 gets 2.0, so reading in the order {1, 3} yields (2.0, 1.0).
  container.set(support::unorderedList({3, 1}), std::span<const double>(in), 0);
  std::vector<double> out(2);
  container.get(support::unorderedList({1, 3}), std::span<double>(out), 0);
  EXPECT_THAT(out, ElementsAre(2.0, 1.0));
}

// Indices outside the items are refused instead of reaching outside the stored values, and a
// refused first write leaves the container without values.
TEST(OptionalContainer, ItemIndexOutsideTheItemsIsRefused) {
  OptionalContainer<int> container;
  container.itemAdd(3, 0);
  try {
    container.set(3, 1, 0);
    ADD_FAILURE() << "no exception";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), ezo::kCheckLess);
    // The message names the checked parameter 'i' and compares it with the item count.
    EXPECT_EQ(e.message(), "'i' (which is 3) must be less than 3.");
  }
  EXPECT_EQ(container.valueCount(), 0);
  EXPECT_THROW(container.set(-1, 1, 0), ezo::CheckException);
  EXPECT_EQ(container.valueCount(), 0);

  container.set(0, 1, 0);
  EXPECT_THROW(container.get(3, 0), ezo::CheckException);
  EXPECT_THROW(container.view(-1, 0), ezo::CheckException);
  // A list write stops at the bad element; the elements before it stay written.
  const std::vector<int> in = {6, 7, 8};
  // 6 lands at item 2, then index 5 fails, so 8 never reaches item 1 and the values read (1, 0,
  // 6).
  EXPECT_THROW(container.set(support::unorderedList({2, 5, 1}), std::span<const int>(in), 0),
               ezo::CheckException);
  EXPECT_THAT(container.getAll(0), ElementsAre(1, 0, 6));
}

}  // namespace
