/*
 * Tests WithInfoItem<Item<T>>, which pairs an item handle with a view of an AbstractInfo. It
 * answers questions on capacity, settability, clamping and defaults by combining the two. StubInfo
 * lets a test set every answer of the info, ListItem is a small int item without a limit of its
 * own, and Fixture joins a shared ListItem and a borrowed StubInfo into the item under test. The
 * tests also cover an empty item, a null info, and who deletes the info and when the shared item
 * is released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ezo/attr/abstract_info.h"
#include "ezo/attr/exception.h"
#include "ezo/attr/item.h"
#include "ezo/attr/lib/optional_item.h"
#include "ezo/attr/view/with_info_item.h"
#include "ezo/exception.h"

namespace {

using ezo::attr::Item;
using ezo::attr::lib::OptionalItem;
using ezo::attr::view::WithInfoItem;

// Metadata with every answer chosen by the test; clampValue clamps into [lo, up] and refuses
// the values listed in `refused`.
template <typename T>
class StubInfo : public ezo::attr::AbstractInfo<T> {
 public:
  ezo::ValueType type() const override { return ezo::kIntType; }
  ezo::View<const std::string> name() const override { return {}; }
  std::optional<int> ref() const override { return std::nullopt; }
  int nMax() const override { return nMaxValue; }
  bool hasDefault() const override { return def.has_value(); }
  bool sSet() const override { return settable; }
  ezo::View<const ezo::attr::AbstractDoc> doc() const override { return {}; }
  // With no default set, this throws the attr library's exception whose message the default test
  // checks.
  T getDefault() const override {
    if (!def) {
      throw ezo::attr::makeDefaultNotSupportedException();
    }
    return *def;
  }
  // The refused list is checked against the value as given, before any clamping; with no clamp
  // function the value passes through unchanged.
  std::optional<T> clampValue(const T& value) const override {
    if (std::find(refused.begin(), refused.end(), value) != refused.end()) {
      return std::nullopt;
    }
    return clamp ? clamp(value) : value;
  }

  // INT_MAX as the default limit puts no practical bound on how many values the item holds.
  int nMaxValue = INT_MAX;
  bool settable = true;
  std::optional<T> def;
  std::vector<T> refused;
  // A plain function pointer, so a lambda without captures can be assigned to it.
  T (*clamp)(const T&) = nullptr;
  // When set, the destructor counts its own death, so a test can see whether an owning view
  // deleted the info.
  int* deaths = nullptr;

  ~StubInfo() override {
    if (deaths != nullptr) {
      ++*deaths;
    }
  }
};

// An item that holds any number of int values and refuses to store negative ones.
class ListItem : public ezo::attr::AbstractItem<int> {
 public:
  bool isSettable() const override { return true; }
  bool isResettable() const override { return true; }
  // ListItem has no limit of its own and refuses only a negative n.
  bool canAddValues(int n) const override { return n >= 0; }
  int valueCount() const override { return static_cast<int>(values.size()); }
  void reset() override { values.clear(); }
  std::optional<int> clampValue(const int& value) const override {
    return value < 0 ? std::nullopt : std::optional<int>(value);
  }
  int get(ezo::Index i) const override { return values.at(static_cast<std::size_t>(i)); }
  // The index is ignored: each set appends.
  void set(const int& value, ezo::Index) override { values.push_back(value); }

  std::vector<int> values;
};

using IntWithInfo = WithInfoItem<Item<int>>;
using InfoView = ezo::View<const ezo::attr::AbstractInfo<int>>;

// The item under test over a ListItem holding `held` values and a borrowed info.
struct Fixture {
  // Preloads the values 0 to held - 1, so valueCount equals held.
  explicit Fixture(int held) {
    for (int k = 0; k < held; ++k) {
      list->values.push_back(k);
    }
  }
  // The info is borrowed, so the Fixture must outlive every item it makes; the ListItem is shared
  // through Item<int>.
  IntWithInfo make() { return IntWithInfo(Item<int>(list), InfoView::borrowed(&info)); }

  std::shared_ptr<ListItem> list = std::make_shared<ListItem>();
  StubInfo<int> info;
};

struct CapacityCase {
  int nMax;
  int held;
  int n;
  bool expected;

  // Lets gtest print a failing parameter as readable text.
  friend std::ostream& operator<<(std::ostream& out, const CapacityCase& c) {
    return out << "nMax " << c.nMax << ", held " << c.held << ", n " << c.n;
  }
};

class WithInfoCapacityTest : public ::testing::TestWithParam<CapacityCase> {};

// The item holds c.held values and the info allows c.nMax; adding c.n must be allowed only when
// held + n stays within nMax and the ListItem also accepts n.
TEST_P(WithInfoCapacityTest, ValueLimitOfTheInfoBoundsWhatTheItemAccepts) {
  const CapacityCase c = GetParam();
  Fixture f(c.held);
  f.info.nMaxValue = c.nMax;
  EXPECT_EQ(f.make().canAddValues(c.n), c.expected);
}

// Worked limits: with nMax INT_MAX and 1 held, n = INT_MAX - 1 reaches INT_MAX exactly and is
// accepted, while n = INT_MAX would overflow an int sum and must be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, WithInfoCapacityTest,
    ::testing::Values(CapacityCase{1, 1, 1, false},  // full
                      CapacityCase{1, 1, 0, true},   // 1 + 0 is not above 1
                      CapacityCase{3, 1, 2, true},   // exactly reaches the limit
                      CapacityCase{3, 1, 3, false},
                      CapacityCase{3, 1, -5, false},  // the item refuses a negative n
                      // Sums beyond INT_MAX must not wrap around into acceptance.
                      CapacityCase{INT_MAX, 1, INT_MAX, false},
                      CapacityCase{INT_MAX, 1, INT_MAX - 1, true},
                      CapacityCase{INT_MAX, 2, INT_MAX, false}));

TEST(WithInfoItemTest, OptionalItemWithOneValueAllowedAcceptsOneValue) {
  auto optional = std::make_shared<OptionalItem<int>>();
  StubInfo<int> info;
  info.nMaxValue = 1;
  IntWithInfo item(Item<int>(optional), InfoView::borrowed(&info));
  // With nMax 1 and nothing held, one value fits; once set, only zero more values fit.
  EXPECT_TRUE(item.canAddValues(1));
  item.set(4, 0);
  EXPECT_FALSE(item.canAddValues(1));
  EXPECT_TRUE(item.canAddValues(0));
  EXPECT_EQ(item.valueCount(), 1);
  EXPECT_EQ(item.get(0), 4);
  // The view is the optional item's own, so the wrapper passes on a view it does not own.
  EXPECT_FALSE(item.view(0).owned()) << "the item's own view is passed on";
  item.reset();
  // reset is forwarded to the shared OptionalItem, which is seen from outside through its own
  // handle.
  EXPECT_EQ(optional->valueCount(), 0);
}

TEST(WithInfoItemTest, SettableOnlyWhenTheInfoAllowsButSetIsNotChecked) {
  Fixture f(0);
  f.info.settable = false;
  auto item = f.make();
  EXPECT_FALSE(item.isSettable());
  EXPECT_TRUE(item.isResettable());
  item.set(-3, 0);  // neither the info nor the clamp is consulted
  EXPECT_EQ(f.list->values, std::vector<int>{-3});

  f.info.settable = true;
  // isSettable reads the borrowed info on each call, so changing the stub changes the answer at
  // once.
  EXPECT_TRUE(item.isSettable());
  Fixture readOnly(0);
  // Item<int>() is an empty handle, and an empty item is never settable whatever the info says.
  IntWithInfo overReadOnly(Item<int>(), InfoView::borrowed(&readOnly.info));
  EXPECT_FALSE(overReadOnly.isSettable()) << "an empty item is not settable";
}

TEST(WithInfoItemTest, ClampRunsThroughTheInfoThenTheItem) {
  Fixture f(0);
  // The info clamps to [-10, 10] and refuses 7. Traced: 15 becomes 10, which the item accepts. -15
  // becomes -10, which the ListItem refuses because it is negative. 3 passes both.
  f.info.clamp = [](const int& v) { return std::clamp(v, -10, 10); };
  f.info.refused = {7};
  auto item = f.make();
  EXPECT_EQ(item.clampValue(15), std::optional<int>(10));
  EXPECT_EQ(item.clampValue(7), std::nullopt) << "refused by the info";
  EXPECT_EQ(item.clampValue(-15), std::nullopt) << "the info gives -10, which the item refuses";
  EXPECT_EQ(item.clampValue(3), std::optional<int>(3));

  IntWithInfo overEmpty(Item<int>(), InfoView::borrowed(&f.info));
  // An empty item answers nullopt even where the info would accept the value.
  EXPECT_EQ(overEmpty.clampValue(3), std::nullopt);
}

TEST(WithInfoItemTest, DefaultComesFromTheInfo) {
  Fixture f(0);
  auto item = f.make();
  EXPECT_FALSE(item.hasDefault());
  try {
    static_cast<void>(item.getDefault());
    FAIL() << "no exception";
  } catch (const ezo::attr::Exception& e) {
    EXPECT_EQ(e.code(), 0);
    EXPECT_EQ(e.message(), "Attribute default not supported");
  }
  // def is set after the item was made; the borrowed view sees the change.
  f.info.def = 12;
  EXPECT_TRUE(item.hasDefault());
  EXPECT_EQ(item.getDefault(), 12);
}

TEST(WithInfoItemTest, EmptyItemAnswersAsAnEmptyHandleWithinTheLimit) {
  StubInfo<std::string> info;
  info.nMaxValue = 1;
  info.def = "dflt";
  WithInfoItem<Item<std::string>> item(
      Item<std::string>(), ezo::View<const ezo::attr::AbstractInfo<std::string>>(&info, false));
  EXPECT_EQ(item.type(), 5);
  // Capacity still follows the info's limit of 1 on an empty item, while get, view, set and reset
  // act as on an empty handle and must not throw.
  EXPECT_TRUE(item.canAddValues(0));
  EXPECT_FALSE(item.canAddValues(1));
  EXPECT_EQ(item.valueCount(), 0);
  EXPECT_EQ(item.get(0), "");
  EXPECT_FALSE(item.view(0));
  EXPECT_EQ(item.getDefault(), "dflt");
  item.set("x", 0);
  item.reset();
}

// A null info is refused in the constructor, and the moved-in handle must still be released: the
// watch shows the OptionalItem freed.
TEST(WithInfoItemTest, NullInfoIsRefusedAndTheItemReleased) {
  auto optional = std::make_shared<OptionalItem<int>>();
  std::weak_ptr<OptionalItem<int>> watch = optional;
  Item<int> handle(std::move(optional));
  try {
    // Only the constructor's exception matters here; the make_shared result is discarded.
    static_cast<void>(std::make_shared<IntWithInfo>(std::move(handle), InfoView()));
    FAIL() << "no exception";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), 3);
    EXPECT_EQ(e.message(), "'info' must not be null.");
  }
  EXPECT_TRUE(watch.expired());
}

TEST(WithInfoItemTest, DeletesAnOwnedInfoOnlyAndKeepsTheItemShared) {
  int ownedDeaths = 0;
  int borrowedDeaths = 0;
  StubInfo<int> borrowed;
  borrowed.deaths = &borrowedDeaths;
  auto optional = std::make_shared<OptionalItem<int>>();
  {
    // release() hands the raw pointer to a View flagged as owning, so the first wrapper alone is
    // responsible for deleting it.
    auto owned = std::make_unique<StubInfo<int>>();
    owned->deaths = &ownedDeaths;
    auto first =
        std::make_shared<IntWithInfo>(Item<int>(optional), InfoView(owned.release(), true));
    auto second = std::make_shared<IntWithInfo>(Item<int>(optional), InfoView::borrowed(&borrowed));
    ezo::attr::BaseItem base(first);
    EXPECT_EQ(base.tag(), 2);
    EXPECT_EQ(base.type(), 2);
  }
  EXPECT_EQ(ownedDeaths, 1);
  EXPECT_EQ(borrowedDeaths, 0);
  // A use count of 1 shows that both wrappers gave back their shares of the OptionalItem when they
  // were destroyed.
  EXPECT_EQ(optional.use_count(), 1);
}

}  // namespace
