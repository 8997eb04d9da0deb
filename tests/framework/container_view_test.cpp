/*
 * Tests view containers that wrap another container or item and present it in a different shape.
 * ListOfContainer maps its item k to the wrapped item at position k of a positions list.
 * SingleItemContainer shows one item as a container in which every item index refers to that item.
 * TransformContainer applies Negate to reads and writes. The views forward to a shared
 * OptionalContainer or OptionalItem, so tests read that object directly to confirm writes reached
 * the mapped items. The tests also cover index checks that run before any access, empty handles
 * yielding each type's zero value, and tag-based conversion from BaseContainer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ezo/attr/container.h"
#include "ezo/attr/exception.h"
#include "ezo/attr/item.h"
#include "ezo/attr/lib/optional_container.h"
#include "ezo/attr/lib/optional_item.h"
#include "ezo/attr/transform/negate.h"
#include "ezo/attr/view/list_of_container.h"
#include "ezo/attr/view/single_item_container.h"
#include "ezo/attr/view/transform_container.h"
#include "ezo/exception.h"
#include "ezo/math/symbol/symbol.h"
#include "support/container_builders.h"

namespace {

using ezo::attr::Container;
using ezo::attr::Item;
using ezo::attr::lib::OptionalContainer;
using ezo::attr::view::ListOfContainer;
using ezo::attr::view::SingleItemContainer;
using ezo::attr::view::TransformContainer;
using support::RangeRequest;
using support::RecordingRangeContainer;
using ::testing::ElementsAre;

using NegatedContainer = TransformContainer<Container<double>, ezo::attr::transform::Negate>;

// Runs f and returns the code of the ezo::Exception it throws; -1 when it throws none.
int thrownCode(const std::function<void()>& f) {
  // Only ezo::Exception and its subclasses are caught; an exception carrying no code also gives
  // -1, so -1 does not distinguish "no throw" from "no code".
  try {
    f();
  } catch (const ezo::Exception& e) {
    return e.code().value_or(-1);
  }
  return -1;
}

// Ten int items holding 0, 10, ..., 90, seen through the positions 2, 5, 7.
class ListOfContainerTest : public ::testing::Test {
 protected:
  // itemAdd(10, 0) creates ten items, then item i gets 10*i at position 0.
  ListOfContainerTest() {
    held->itemAdd(10, 0);
    for (int i = 0; i < 10; ++i) {
      held->set(i, 10 * i, 0);
    }
  }

  std::shared_ptr<OptionalContainer<int>> held = std::make_shared<OptionalContainer<int>>();
  // Declared after held because members initialise in declaration order; view item k reads held
  // item 2, 5 or 7.
  ListOfContainer<Container<int>> view{Container<int>(held), support::ascendingList({2, 5, 7})};
};

// get(1, 0) maps to held item 5, which holds 50; the caller's list 0, 2 maps to held items 2 and
// 7, giving 20 and 70.
TEST_F(ListOfContainerTest, ItemKIsItemAtPositionK) {
  EXPECT_EQ(view.type(), ezo::kIntType);
  EXPECT_EQ(view.itemCount(), 3);
  EXPECT_EQ(view.valueCount(), 1);
  EXPECT_EQ(view.get(1, 0), 50);
  EXPECT_EQ(*view.view(2, 0), 70);

  std::vector<int> two(2);
  view.get(support::unorderedList({0, 2}), std::span<int>(two), 0);
  EXPECT_THAT(two, ElementsAre(20, 70));
  std::vector<int> all(3);
  view.get(std::span<int>(all), 0);
  EXPECT_THAT(all, ElementsAre(20, 50, 70));
  EXPECT_THAT(view.getAll(0), ElementsAre(20, 50, 70));
}

// set(1, -5) writes held item 5, the list 0, 2 writes items 2 and 7, the all-items write covers 2,
// 5 and 7, and the one-value list write changes only item 5.
TEST_F(ListOfContainerTest, WritesReachTheMappedItems) {
  view.set(1, -5, 0);
  const std::vector<int> two = {-2, -7};
  view.set(support::unorderedList({0, 2}), std::span<const int>(two), 0);
  EXPECT_THAT(held->getAll(0), ElementsAre(0, 10, -2, 30, 40, -5, 60, -7, 80, 90));
  const std::vector<int> all = {1, 2, 3};
  view.set(std::span<const int>(all), 0);
  view.set(support::unorderedList({1}), 9, 0);
  EXPECT_THAT(held->getAll(0), ElementsAre(0, 10, 1, 30, 40, 9, 60, 3, 80, 90));
}

// The item count is fixed by the positions list, so only adding zero items is accepted; reset and
// itemAdd throw, and held keeps ten items and one value position.
TEST_F(ListOfContainerTest, NeitherGrowsNorResets) {
  EXPECT_TRUE(view.canAddItems(0));
  for (int n : {1, -1, 5}) {
    EXPECT_FALSE(view.canAddItems(n)) << n;
  }
  EXPECT_FALSE(view.isResettable());
  EXPECT_EQ(thrownCode([&] { view.reset(); }), ezo::attr::kResetNotSupported);
  EXPECT_EQ(thrownCode([&] { view.itemAdd(1, 0); }), ezo::attr::kAddItemsNotSupported);
  EXPECT_EQ(held->valueCount(), 1);
  EXPECT_EQ(held->itemCount(), 10);
}

// The size check uses the caller's list (2 elements), not the view's three positions, and fails
// before out is touched.
TEST_F(ListOfContainerTest, SpanMustMatchTheCallersList) {
  std::vector<int> three(3, -1);
  try {
    view.get(support::unorderedList({0, 2}), std::span<int>(three), 0);
    ADD_FAILURE() << "no exception";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.message(), "'values.size()' (which is 3) must be equal to 2.");
  }
  EXPECT_THAT(three, ElementsAre(-1, -1, -1));
}

// A host's item index outside the positions list raises, as OptionalContainer's own check does,
// instead of reading outside the list; nothing is read or written then.
TEST(ListOfContainer, ItemIndexOutsideThePositionsRaises) {
  auto held = std::make_shared<OptionalContainer<int>>();
  held->itemAdd(10, 0);
  held->set(0, 1, 0);
  const std::vector<int> before = held->getAll(0);
  ListOfContainer<Container<int>> view(Container<int>(held), support::unorderedList({2, 5, 7}));
  const auto expectCheck = [](const std::function<void()>& action, std::uint8_t code,
                              const std::string& message) {
    try {
      action();
      ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const ezo::CheckException& e) {
      EXPECT_EQ(e.code(), code);
      EXPECT_EQ(e.message(), message);
    }
  };
  // Here 'i' is the view's item index, checked against the positions count of 3.
  const std::string past = "'i' (which is 3) must be less than 3.";
  const std::string negative = "'i' (which is -1) must be greater or equal to 0.";
  expectCheck([&] { view.get(3, 0); }, ezo::kCheckLess, past);
  expectCheck([&] { view.get(-1, 0); }, ezo::kCheckGreaterOrEqual, negative);
  expectCheck([&] { view.view(3, 0); }, ezo::kCheckLess, past);
  expectCheck([&] { view.set(3, 4, 0); }, ezo::kCheckLess, past);
  expectCheck([&] { view.set(-1, 4, 0); }, ezo::kCheckGreaterOrEqual, negative);

  std::vector<int> two(2, -1);
  // The failing index 3 is caught before element 0 is read, since two keeps its -1 fill even
  // though element 0 is valid.
  expectCheck(
      [&] {
        view.get(support::unorderedList({0, 3}), std::span<int>(two), 0);
      },
      ezo::kCheckLess, past);
  EXPECT_THAT(two, ElementsAre(-1, -1));
  const std::vector<int> values = {8, 9};
  expectCheck(
      [&] {
        view.set(support::unorderedList({1, -1}), std::span<const int>(values), 0);
      },
      ezo::kCheckGreaterOrEqual, negative);
  // rangeList(2, 2) names view items 2 and 3, and 3 is past the end.
  expectCheck([&] { view.set(support::rangeList(2, 2), std::span<const int>(values), 0); },
              ezo::kCheckLess, past);
  expectCheck(
      [&] {
        view.set(support::unorderedList({0, 1000}), 5, 0);
      },
      ezo::kCheckLess, "'i' (which is 1000) must be less than 3.");
  // None of the refused calls changed held.
  EXPECT_EQ(held->getAll(0), before);

  // The lookup of one item happens even when the container handle is empty; list operations on
  // an empty handle do nothing.
  ListOfContainer<Container<int>> overEmpty(Container<int>(), support::unorderedList({2, 5, 7}));
  // Index 2 is in range, so the empty handle's zero value is returned; index 3 still raises even
  // though nothing is held.
  EXPECT_EQ(overEmpty.get(2, 0), 0);
  expectCheck([&] { overEmpty.get(3, 0); }, ezo::kCheckLess, past);
  expectCheck([&] { overEmpty.set(3, 1, 0); }, ezo::kCheckLess, past);
  // On an empty handle the list read does not check item 3 and does not fail.
  EXPECT_NO_THROW(overEmpty.get(support::unorderedList({0, 3}), std::span<int>(two), 0));
}

// Positions 1, 1, 0 map view items 0 and 1 to held item 1, so writing 1, 2, 3 leaves held item 1
// at 2 (the later write) and item 0 at 3; reading back gives 2, 2, 3.
TEST(ListOfContainer, PositionsMayRepeatAnItem) {
  auto held = std::make_shared<OptionalContainer<double>>();
  held->itemAdd(2, 0.0);
  ListOfContainer<Container<double>> view(Container<double>(held),
                                          support::unorderedList({1, 1, 0}));
  const std::vector<double> in = {1.0, 2.0, 3.0};
  view.set(std::span<const double>(in), 0);
  EXPECT_THAT(held->getAll(0), ElementsAre(3.0, 2.0));
  EXPECT_THAT(view.getAll(0), ElementsAre(2.0, 2.0, 3.0));
}

// The positions list composed with the caller's list decides the request shape: rangeList(3, 4)
// read whole is one request {3, 4, 4}, and caller's items 1..2 map to source 4..5 as {4, 2, 2};
// ascending compositions go one element at a time.
TEST(ListOfContainer, RangeOnlySourceSeesOneRequestPerContiguousComposition) {
  auto source =
      std::make_shared<RecordingRangeContainer>(std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  ListOfContainer<Container<double>> contiguous(Container<double>(source),
                                                support::rangeList(3, 4));
  std::vector<double> four(4);
  contiguous.get(std::span<double>(four), 0);
  EXPECT_THAT(four, ElementsAre(3.0, 4.0, 5.0, 6.0));
  std::vector<double> two(2);
  contiguous.get(support::rangeList(1, 2), std::span<double>(two), 0);
  EXPECT_THAT(two, ElementsAre(4.0, 5.0));
  // An ascending caller's list makes the composition ascending: one request per element.
  contiguous.get(support::ascendingList({0, 2}), std::span<double>(two), 0);
  EXPECT_THAT(two, ElementsAre(3.0, 5.0));

  ListOfContainer<Container<double>> ascending(Container<double>(source),
                                               support::ascendingList({2, 5, 7}));
  std::vector<double> three(3);
  ascending.get(std::span<double>(three), 0);
  EXPECT_THAT(three, ElementsAre(2.0, 5.0, 7.0));

  EXPECT_THAT(source->reads,
              ElementsAre(RangeRequest{3, 4, 4}, RangeRequest{4, 2, 2}, RangeRequest{3, 1, 1},
                          RangeRequest{5, 1, 1}, RangeRequest{2, 1, 1}, RangeRequest{5, 1, 1},
                          RangeRequest{7, 1, 1}));
}

// With no held container the view still reports three items from its positions but zero value
// positions; reads yield 0 and leave the caller's span alone.
TEST(ListOfContainer, EmptyContainerHandleKeepsThePositionsCount) {
  ListOfContainer<Container<int>> view(Container<int>(), support::rangeList(4, 3));
  EXPECT_EQ(view.itemCount(), 3);
  EXPECT_EQ(view.valueCount(), 0);
  EXPECT_EQ(view.get(2, 0), 0);
  EXPECT_FALSE(view.hasDefault());
  EXPECT_TRUE(view.canAddValues(0));
  EXPECT_FALSE(view.canAddValues(1));
  EXPECT_FALSE(view.clampValue(1).has_value());
  EXPECT_EQ(thrownCode([&] { view.getDefault(); }), ezo::attr::kDefaultNotSupported);
  std::vector<int> out = {7, 7, 7};
  view.get(std::span<int>(out), 0);
  EXPECT_THAT(out, ElementsAre(7, 7, 7));
}

// An item that records the value position of every access.
class PositionItem : public ezo::attr::AbstractItem<double> {
 public:
  bool isSettable() const override { return true; }
  int valueCount() const override { return 2; }
  // vector::at bounds-checks the value position, so a position other than 0 or 1 throws
  // std::out_of_range.
  double get(ezo::Index i) const override { return values.at(static_cast<std::size_t>(i)); }
  void set(const double& value, ezo::Index i) override {
    values.at(static_cast<std::size_t>(i)) = value;
    // Counting writes lets a test see repeated writes to the one item.
    ++sets;
  }
  std::vector<double> values = {1.0, 2.0};
  int sets = 0;
};

// The item index is ignored: get(5, 0) reads the item's position 0, and set(3, 9.0, 1) writes its
// position 1.
TEST(SingleItemContainer, EveryItemIndexIsTheOneItem) {
  auto item = std::make_shared<PositionItem>();
  SingleItemContainer<Item<double>> view{Item<double>(item)};
  EXPECT_EQ(view.type(), ezo::kDoubleType);
  EXPECT_EQ(view.itemCount(), 1);
  EXPECT_EQ(view.valueCount(), 2);
  EXPECT_TRUE(view.isSettable());
  EXPECT_EQ(view.get(0, 1), 2.0);
  EXPECT_EQ(view.get(5, 0), 1.0);

  view.set(3, 9.0, 1);
  EXPECT_THAT(item->values, ElementsAre(1.0, 9.0));
  // The list write of the list 0, 0 sets the item twice; the last value stays.
  const std::vector<double> in = {4.0, 5.0};
  view.set(support::unorderedList({0, 0}), std::span<const double>(in), 0);
  EXPECT_EQ(item->sets, 3);
  EXPECT_THAT(item->values, ElementsAre(5.0, 9.0));
}

// The all-items form needs a span of exactly one element; two elements fail with kCheckEqual.
// reset is forwarded and clears the item's value.
TEST(SingleItemContainer, AllItemsNeedsExactlyOneValue) {
  auto item = std::make_shared<ezo::attr::lib::OptionalItem<double>>();
  item->set(6.5, 0);
  SingleItemContainer<Item<double>> view{Item<double>(item)};
  std::vector<double> one(1);
  view.get(std::span<double>(one), 0);
  EXPECT_THAT(one, ElementsAre(6.5));
  std::vector<double> two(2);
  EXPECT_EQ(thrownCode([&] { view.get(std::span<double>(two), 0); }), ezo::kCheckEqual);
  EXPECT_FALSE(view.canAddItems(1));
  EXPECT_TRUE(view.canAddItems(0));
  EXPECT_EQ(thrownCode([&] { view.itemAdd(1, 0.0); }), ezo::attr::kAddItemsNotSupported);
  view.reset();
  EXPECT_EQ(item->valueCount(), 0);
}

// An empty Item handle still counts as one item but has no values; get yields 0.0 and set does
// nothing.
TEST(SingleItemContainer, EmptyItemHandle) {
  SingleItemContainer<Item<double>> view{Item<double>()};
  EXPECT_EQ(view.itemCount(), 1);
  EXPECT_EQ(view.valueCount(), 0);
  EXPECT_EQ(view.get(0, 0), 0.0);
  EXPECT_FALSE(view.view(0, 0));
  EXPECT_TRUE(view.canAddValues(0));
  EXPECT_FALSE(view.canAddValues(1));
  EXPECT_EQ(thrownCode([&] { view.getDefault(); }), ezo::attr::kDefaultNotSupported);
  EXPECT_NO_THROW(view.set(0, 1.0, 0));
}

// A double container holding 1.5 and -2, seen negated.
class TransformContainerTest : public ::testing::Test {
 protected:
  // Items 0 and 1 hold 1.5 and -2.0 at position 0.
  TransformContainerTest() {
    held->itemAdd(2, 0.0);
    held->set(0, 1.5, 0);
    held->set(1, -2.0, 0);
  }

  std::shared_ptr<OptionalContainer<double>> held = std::make_shared<OptionalContainer<double>>();
  NegatedContainer view{Container<double>(held)};
};

// Reads are negated; views are owned because the negated value has no storage in held, and
// getDefault negates held's 0.0 into -0.0, hence the signbit check.
TEST_F(TransformContainerTest, ReadsNegated) {
  EXPECT_EQ(view.type(), ezo::kDoubleType);
  EXPECT_EQ(view.get(0, 0), -1.5);
  EXPECT_EQ(view.get(1, 0), 2.0);
  std::vector<double> all(2);
  view.get(std::span<double>(all), 0);
  EXPECT_THAT(all, ElementsAre(-1.5, 2.0));
  std::vector<double> one(1);
  view.get(support::unorderedList({1}), std::span<double>(one), 0);
  EXPECT_THAT(one, ElementsAre(2.0));
  EXPECT_EQ(*view.view(0, 0), -1.5);
  EXPECT_TRUE(view.view(0, 0).owned());
  EXPECT_TRUE(std::signbit(view.getDefault()));
  // clampValue is neither forwarded nor negated.
  EXPECT_EQ(view.clampValue(4.0), 4.0);
}

// Writes are negated into held, itemAdd(1, 4.0) appends an item holding -4.0, and reset is
// forwarded.
TEST_F(TransformContainerTest, WritesNegatedAndLeaveTheCallersSpanAlone) {
  view.set(0, 3.0, 0);
  EXPECT_EQ(held->get(0, 0), -3.0);
  const std::vector<double> in = {5.0, -6.0};
  view.set(std::span<const double>(in), 0);
  EXPECT_THAT(held->getAll(0), ElementsAre(-5.0, 6.0));
  // first(1) makes the span match the one-element list, so item 1 gets -5 while the caller's in
  // stays unchanged.
  view.set(support::unorderedList({1}), std::span<const double>(in).first(1), 0);
  EXPECT_THAT(held->getAll(0), ElementsAre(-5.0, -5.0));
  EXPECT_THAT(in, ElementsAre(5.0, -6.0));
  view.set(1.0, 0);
  EXPECT_THAT(held->getAll(0), ElementsAre(-1.0, -1.0));

  view.itemAdd(1, 4.0);
  EXPECT_EQ(held->itemCount(), 3);
  EXPECT_EQ(held->get(2, 0), -4.0);
  view.reset();
  EXPECT_EQ(held->valueCount(), 0);
}

// The empty handle's zero value is negated into -0.0.
TEST(TransformContainer, EmptyHandleReadsNegativeZero) {
  NegatedContainer view{Container<double>()};
  EXPECT_EQ(view.itemCount(), 0);
  const double value = view.get(0, 0);
  EXPECT_EQ(value, 0.0);
  EXPECT_TRUE(std::signbit(value));
  EXPECT_EQ(thrownCode([&] { view.getDefault(); }), ezo::attr::kDefaultNotSupported);
  EXPECT_TRUE(view.canAddItems(0));
  EXPECT_FALSE(view.canAddItems(1));
  // Not forwarded: the empty handle would refuse the value.
  EXPECT_EQ(view.clampValue(4.0), std::optional<double>(4.0));
  // Reads negate the whole span even when nothing was forwarded to fill it.
  std::vector<double> out = {1.0, -2.0};
  view.get(std::span<double>(out), 0);
  EXPECT_THAT(out, ElementsAre(-1.0, 2.0));
}

// The empty handles of the value types without a plain zero.
TEST(ValueTypeContainers, EmptyHandlesReadEmptyValues) {
  // An empty Symbol handle yields a symbol checked by its kind and value, refuses to clamp it, and
  // gives empty views.
  const Container<ezo::math::Symbol<double>> symbols;
  EXPECT_EQ(symbols.type(), ezo::kSymbolType);
  const auto symbol = symbols.get(0, 0);
  EXPECT_EQ(symbol.kind(), 3);
  EXPECT_EQ(symbol.value(), 0.0);
  EXPECT_FALSE(symbols.clampValue(symbol).has_value());
  EXPECT_FALSE(symbols.view(0, 0));
  EXPECT_FALSE(symbols.viewAll(0));
  EXPECT_EQ(thrownCode([&] { symbols.getDefault(); }), ezo::attr::kDefaultNotSupported);

  const Container<ezo::math::Vector<double>> vectors;
  EXPECT_EQ(vectors.type(), ezo::kVectorType);
  EXPECT_TRUE(vectors.get(0, 0).empty());
  EXPECT_EQ(thrownCode([&] { vectors.getDefault(); }), ezo::attr::kDefaultNotSupported);

  const Container<ezo::math::Matrix<double>> matrices;
  EXPECT_EQ(matrices.type(), ezo::kMatrixType);
  EXPECT_TRUE(matrices.get(0, 0).empty());
  EXPECT_EQ(thrownCode([&] { matrices.getDefault(); }), ezo::attr::kDefaultNotSupported);

  const Container<std::string> names;
  EXPECT_EQ(names.type(), ezo::kStringType);
  EXPECT_EQ(names.get(0, 0), "");
}

TEST(ValueTypeContainers, VariantTagsSelectTheTypedHandle) {
  // A TableContainer of Symbol reports the symbol tag, so only the Symbol handle accepts it and
  // sees its two items.
  auto symbols = std::make_shared<support::TableContainer<ezo::math::Symbol<double>>>(2, 1);
  const ezo::attr::BaseContainer variant(symbols);
  EXPECT_EQ(variant.tag(), ezo::kSymbolType);
  EXPECT_TRUE(Container<ezo::math::Symbol<double>>(variant));
  EXPECT_FALSE(Container<ezo::math::Vector<double>>(variant));
  EXPECT_EQ(Container<ezo::math::Symbol<double>>(variant).itemCount(), 2);
}

}  // namespace
