/*
 * Tests the attribute item layer. It covers the fallback answers of the AbstractItem interface,
 * OptionalItem, which holds at most one value, and the Item<T> handle, which shares ownership of
 * an item and answers neutrally when empty. It also covers the untyped BaseItem, which records the
 * type tag of the item it holds, and TransformItem with NumCast, which presents an int item as
 * unsigned long. Handles pass calls on to the shared item, so a change through one copy is seen
 * through all copies. A typed handle built from a BaseItem holds the item only when the tag
 * matches T. NumCast conversions that fail throw a Cast Error and leave the inner item unchanged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "ezo/attr/abstract_item.h"
#include "ezo/attr/exception.h"
#include "ezo/attr/item.h"
#include "ezo/attr/lib/optional_item.h"
#include "ezo/attr/transform/num_cast.h"
#include "ezo/attr/view/transform_item.h"

namespace {

using ezo::attr::BaseItem;
using ezo::attr::Item;
using ezo::attr::lib::OptionalItem;

// Runs f and returns the attribute exception it throws; fails the test when it throws none.
template <typename F>
ezo::attr::Exception attrErrorOf(F&& f) {
  // Catches only attribute exceptions, so any other exception propagates and fails the test.
  try {
    f();
  } catch (const ezo::attr::Exception& e) {
    return e;
  }
  ADD_FAILURE() << "no ezo::attr::Exception";
  // Returned after the failure is recorded so the caller still gets a value; code 255 matches none
  // of the expected codes.
  return ezo::attr::Exception("", 255);
}

// An item that overrides only what every item must supply, so that all other slots show the
// interface's own answers.
template <typename T>
class ReadOnlyItem : public ezo::attr::AbstractItem<T> {
 public:
  explicit ReadOnlyItem(T value) : value_(std::move(value)) {}
  int valueCount() const override { return 1; }
  // Every index reads the same single value.
  T get(ezo::Index) const override { return value_; }

 private:
  T value_;
};

TEST(AbstractItemTest, UnoverriddenSlotsAnswerTheInterfaceDefaults) {
  ReadOnlyItem<int> item(42);
  // Int gives type code 2; see TypeCodeFollowsTheValueType.
  EXPECT_EQ(item.type(), 2);
  EXPECT_FALSE(item.hasDefault());
  EXPECT_FALSE(item.isSettable());
  EXPECT_FALSE(item.isResettable());
  // Adding zero values is allowed, while 1 and -1 are refused by the fallback.
  EXPECT_TRUE(item.canAddValues(0));
  EXPECT_FALSE(item.canAddValues(1));
  EXPECT_FALSE(item.canAddValues(-1));
  // The fallback clampValue accepts any value unchanged.
  EXPECT_EQ(item.clampValue(-7), std::optional<int>(-7));

  // The fallback view owns its own copy of the value, unlike OptionalItem's view, which points at
  // the stored value.
  auto view = item.view(0);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view.owned());
  EXPECT_EQ(*view, 42);
}

TEST(AbstractItemTest, UnsupportedOperationsThrowTheirAttributeErrors) {
  ReadOnlyItem<std::string> item("x");
  // Each unsupported operation throws its own code: reset 2, getDefault 0, set 1. The failed set
  // leaves the value as it was.
  const auto reset = attrErrorOf([&] { item.reset(); });
  EXPECT_EQ(reset.code(), 2);
  // what() adds the category and the code in front of the message.
  EXPECT_STREQ(reset.what(), "Attribute Error (2): Attribute does not support to reset.");
  const auto def = attrErrorOf([&] { static_cast<void>(item.getDefault()); });
  EXPECT_EQ(def.code(), 0);
  EXPECT_EQ(def.message(), "Attribute default not supported");
  const auto set = attrErrorOf([&] { item.set("y", 0); });
  EXPECT_EQ(set.code(), 1);
  EXPECT_EQ(set.message(), "Attribute does not support to set.");
  EXPECT_EQ(item.get(0), "x");
}

TEST(AbstractItemTest, TypeCodeFollowsTheValueType) {
  // Codes seen here: double 1, int 2, unsigned long 3, string 5.
  EXPECT_EQ(ReadOnlyItem<double>(0.5).type(), 1);
  EXPECT_EQ(ReadOnlyItem<int>(1).type(), 2);
  EXPECT_EQ(ReadOnlyItem<unsigned long>(1).type(), 3);
  EXPECT_EQ(ReadOnlyItem<std::string>("").type(), 5);
}

TEST(OptionalItemTest, AcceptsExactlyOneValue) {
  OptionalItem<int> item;
  EXPECT_TRUE(item.isSettable());
  EXPECT_TRUE(item.isResettable());
  EXPECT_FALSE(item.hasDefault());
  EXPECT_EQ(item.valueCount(), 0);
  EXPECT_TRUE(item.canAddValues(0));
  EXPECT_TRUE(item.canAddValues(1));
  EXPECT_FALSE(item.canAddValues(2));
  EXPECT_FALSE(item.canAddValues(-1));

  // The index given to set plays no part here: set at 7 stores the single value, and any index
  // then reads it.
  item.set(5, 7);
  EXPECT_EQ(item.valueCount(), 1);
  EXPECT_EQ(item.get(0), 5);
  EXPECT_EQ(item.get(3), 5);
  // Once the item is full, only adding zero values is allowed.
  EXPECT_TRUE(item.canAddValues(0));
  EXPECT_FALSE(item.canAddValues(1));
  EXPECT_FALSE(item.canAddValues(2));
  EXPECT_FALSE(item.canAddValues(-1));

  item.set(6, 0);
  EXPECT_EQ(item.get(0), 6) << "a second set replaces the value";
  EXPECT_EQ(attrErrorOf([&] { static_cast<void>(item.getDefault()); }).code(), 0);
}

TEST(OptionalItemTest, ResetEmptiesAndReadsThenThrow) {
  OptionalItem<int> item;
  item.reset();  // nothing held: no failure
  // Reading an empty item lets std::bad_optional_access escape from both get and view.
  EXPECT_THROW(static_cast<void>(item.get(0)), std::bad_optional_access);
  EXPECT_THROW(static_cast<void>(item.view(0)), std::bad_optional_access);

  item.set(5, 7);
  item.reset();
  EXPECT_EQ(item.valueCount(), 0);
  EXPECT_TRUE(item.canAddValues(1));
  EXPECT_THROW(static_cast<void>(item.get(0)), std::bad_optional_access);
}

TEST(OptionalItemTest, ViewPointsAtTheStoredValue) {
  OptionalItem<std::string> item;
  item.set("first", 0);
  const auto view = item.view(4);
  ASSERT_TRUE(view);
  // The view points into the item, so it is not owned.
  EXPECT_FALSE(view.owned());
  EXPECT_EQ(*view, "first");
  EXPECT_EQ(item.clampValue("any"), std::optional<std::string>("any"));
}

TEST(ItemHandleTest, EmptyHandleAnswersWithoutFailing) {
  Item<int> item;
  EXPECT_EQ(item.type(), 2);
  EXPECT_FALSE(item.hasDefault());
  EXPECT_FALSE(item.isSettable());
  EXPECT_FALSE(item.isResettable());
  EXPECT_TRUE(item.canAddValues(0));
  EXPECT_FALSE(item.canAddValues(1));
  EXPECT_EQ(item.valueCount(), 0);
  // An empty handle answers like an item that cannot be set. Reads give T's value-initialised
  // value, view is empty, clampValue refuses, and set and reset return without error; only
  // getDefault throws.
  EXPECT_EQ(item.get(0), 0);
  EXPECT_FALSE(item.view(0));
  EXPECT_EQ(item.clampValue(3), std::nullopt);
  item.set(3, 0);
  item.reset();
  EXPECT_EQ(attrErrorOf([&] { static_cast<void>(item.getDefault()); }).code(), 0);

  EXPECT_EQ(Item<std::string>().get(0), "");
  EXPECT_EQ(Item<double>().get(0), 0.0);
  EXPECT_EQ(Item<double>().type(), 1);
}

TEST(ItemHandleTest, ForwardsToTheSharedItemAndKeepsItAlive) {
  auto held = std::make_shared<OptionalItem<int>>();
  std::weak_ptr<OptionalItem<int>> watch = held;
  Item<int> handle(held);
  // Dropping the original pointer leaves the handle as the only owner.
  held.reset();
  ASSERT_FALSE(watch.expired()) << "the handle shares ownership";

  // Copies share the same item, so a set through copy is read through handle, and a reset through
  // handle empties copy.
  Item<int> copy = handle;
  copy.set(11, 0);
  EXPECT_EQ(handle.get(0), 11);
  EXPECT_EQ(handle.valueCount(), 1);
  EXPECT_FALSE(handle.canAddValues(1));
  EXPECT_TRUE(handle.isSettable());
  EXPECT_FALSE(handle.view(0).owned());
  handle.reset();
  EXPECT_EQ(copy.valueCount(), 0);
  EXPECT_THROW(static_cast<void>(copy.get(0)), std::bad_optional_access);

  // Once both handles are replaced, no owner remains and the item is destroyed.
  handle = Item<int>();
  copy = Item<int>();
  EXPECT_TRUE(watch.expired());
}

TEST(BaseItemTest, EmptyAndTagOnlyHandlesAnswerAsEmpty) {
  const BaseItem empty;
  const BaseItem tagOnly(std::uint8_t{4});
  // A BaseItem built from a tag alone holds no item and answers as empty. Unlike an empty
  // Item<int>, it refuses canAddValues(0) and reports type 0.
  for (const BaseItem* item : {&empty, &tagOnly}) {
    EXPECT_EQ(item->type(), 0);
    EXPECT_FALSE(item->hasDefault());
    EXPECT_FALSE(item->isSettable());
    EXPECT_FALSE(item->isResettable());
    EXPECT_FALSE(item->canAddValues(0));
    EXPECT_FALSE(item->canAddValues(1));
    EXPECT_EQ(item->valueCount(), 0);
  }
  // Reset on a BaseItem without an item returns without error.
  BaseItem(std::uint8_t{2}).reset();
  EXPECT_EQ(empty.tag(), 0);
  EXPECT_EQ(tagOnly.tag(), 4);
  EXPECT_FALSE(Item<int>(BaseItem(std::uint8_t{2}))) << "a tag alone gives no item";
}

TEST(BaseItemTest, RecordsTheTagOfTheValueTypeAndForwards) {
  auto number = std::make_shared<OptionalItem<int>>();
  number->set(3, 0);
  // Building from a shared item records the tag of its value type, with the same codes that type()
  // uses.
  BaseItem base(number);
  EXPECT_EQ(base.tag(), 2);
  EXPECT_EQ(base.type(), 2);
  EXPECT_TRUE(base.isSettable());
  EXPECT_TRUE(base.canAddValues(0));
  EXPECT_EQ(base.valueCount(), 1);
  // reset is passed on to the shared item.
  base.reset();
  EXPECT_EQ(number->valueCount(), 0);

  EXPECT_EQ(BaseItem(std::make_shared<OptionalItem<std::string>>()).tag(), 5);
  EXPECT_EQ(BaseItem(std::make_shared<ReadOnlyItem<double>>(1.0)).tag(), 1);
  EXPECT_EQ(BaseItem(std::make_shared<ReadOnlyItem<unsigned long>>(1UL)).tag(), 3);
}

TEST(BaseItemTest, TypedHandleSharesOnlyOnAMatchingTag) {
  auto number = std::make_shared<OptionalItem<int>>();
  const BaseItem base(number);
  // int matches tag 2, so the typed handle shares the item. String and double handles built from
  // the same base come out empty.
  Item<int> typed(base);
  ASSERT_TRUE(typed);
  typed.set(9, 0);
  EXPECT_EQ(number->get(0), 9);
  EXPECT_FALSE(Item<std::string>(base));
  EXPECT_FALSE(Item<double>(base));
  EXPECT_FALSE(Item<int>(BaseItem()));
}

using IntAsUnsigned =
    ezo::attr::view::TransformItem<Item<int>, ezo::attr::transform::NumCast<int, unsigned long>>;

// An int item with a default, to see the default pass through the transform.
class DefaultedIntItem : public OptionalItem<int> {
 public:
  explicit DefaultedIntItem(int def) : default_(def) {}
  bool hasDefault() const override { return true; }
  int getDefault() const override { return default_; }

 private:
  int default_;
};

class NumCastItemTest : public ::testing::Test {
 protected:
  std::shared_ptr<OptionalItem<int>> inner = std::make_shared<OptionalItem<int>>();
  // The transform wraps a handle that shares inner, so changes through either side are seen
  // through the other.
  IntAsUnsigned item{Item<int>(inner)};
};

TEST_F(NumCastItemTest, PresentsIntValuesAsUnsigned) {
  EXPECT_EQ(item.type(), 3);
  // A BaseItem over the transform records tag 3, the tag of its outward type unsigned long.
  EXPECT_EQ(BaseItem(std::make_shared<IntAsUnsigned>(Item<int>(inner))).tag(), 3);
  EXPECT_TRUE(item.isSettable());
  EXPECT_TRUE(item.canAddValues(1));
  // 2147483647 equals INT_MAX, the largest unsigned value that converts to int.
  item.set(2147483647UL, 0);
  EXPECT_EQ(inner->get(0), INT_MAX);
  EXPECT_EQ(item.get(0), 2147483647UL);
  EXPECT_EQ(item.valueCount(), 1);
  const auto view = item.view(0);
  ASSERT_TRUE(view);
  // The view owns the converted copy rather than pointing into the inner item.
  EXPECT_TRUE(view.owned());
  EXPECT_EQ(*view, 2147483647UL);
  item.reset();
  EXPECT_EQ(inner->valueCount(), 0);
}

TEST_F(NumCastItemTest, OutOfRangeValuesFailWithCastErrorAndChangeNothing) {
  item.set(4UL, 0);
  try {
    // 2147483648 is INT_MAX + 1 and fails the cast; the earlier 4 stays stored.
    item.set(2147483648UL, 0);
    FAIL() << "no Cast Error";
  } catch (const ezo::Exception& e) {
    EXPECT_EQ(e.category(), "Cast Error");
  }
  EXPECT_EQ(inner->get(0), 4);

  // -1 has no unsigned form, so reading it fails as well.
  inner->set(-1, 0);
  try {
    static_cast<void>(item.get(0));
    FAIL() << "no Cast Error";
  } catch (const ezo::Exception& e) {
    EXPECT_EQ(e.category(), "Cast Error");
  }
  // clampValue does not convert and accepts the out-of-range value as it is.
  EXPECT_EQ(item.clampValue(2147483648UL), std::optional<unsigned long>(2147483648UL));
}

TEST(NumCastItemEmptyTest, EmptyInnerHandleAnswersAsAnEmptyIntItem) {
  IntAsUnsigned item{Item<int>()};
  // Over an empty handle, the transform gives the empty handle's answers, converted to unsigned
  // long.
  EXPECT_EQ(item.type(), 3);
  EXPECT_FALSE(item.hasDefault());
  EXPECT_FALSE(item.isSettable());
  EXPECT_TRUE(item.canAddValues(0));
  EXPECT_FALSE(item.canAddValues(1));
  EXPECT_EQ(item.valueCount(), 0);
  EXPECT_EQ(item.get(0), 0UL);
  EXPECT_EQ(item.clampValue(7UL), std::optional<unsigned long>(7UL));
  EXPECT_EQ(attrErrorOf([&] { static_cast<void>(item.getDefault()); }).code(), 0);
  item.set(7UL, 0);
  item.reset();
  // An in-range set on the empty handle returns quietly, but an out-of-range value still throws.
  EXPECT_THROW(item.set(2147483648UL, 0), ezo::Exception) << "the cast comes first";
}

TEST(NumCastItemDefaultTest, DefaultIsConvertedAndANegativeOneRefused) {
  // A default of 8 converts to 8UL, while -2 cannot convert, so getDefault throws a Cast Error.
  IntAsUnsigned positive{Item<int>(std::make_shared<DefaultedIntItem>(8))};
  EXPECT_TRUE(positive.hasDefault());
  EXPECT_EQ(positive.getDefault(), 8UL);
  IntAsUnsigned negative{Item<int>(std::make_shared<DefaultedIntItem>(-2))};
  try {
    static_cast<void>(negative.getDefault());
    FAIL() << "no Cast Error";
  } catch (const ezo::Exception& e) {
    EXPECT_EQ(e.category(), "Cast Error");
  }
}

}  // namespace
