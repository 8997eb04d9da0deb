/*
 * Tests the index list types behind the AbstractList interface: the List handle, the contiguous
 * Range, the ascending AscList, the unordered lib::List and the ListOfList view that picks
 * elements of a base list by positions. Each is checked through the same operations: kind, size,
 * first, last, min, max, at, contains, copyTo, vector, which either borrows stored values or
 * returns an owned copy, and mapInPlace, which replaces positions by the elements at them. Further
 * tests pin the vtable order of these operations, AscList's switch from compact to explicit form,
 * and behaviour at both ends of the int range.
 */
#include <gtest/gtest.h>

#include "support/vtable_slot.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ezo/exception.h"
#include "ezo/idx/lib/asc_list.h"
#include "ezo/idx/lib/list.h"
#include "ezo/idx/lib/range.h"
#include "ezo/idx/list.h"
#include "ezo/idx/view/list_of_list.h"
#include "yaml_test_util.h"

namespace {

using ezo::idx::List;
using ezo::idx::lib::AscList;
using ezo::idx::lib::Range;
using ListOfList = ezo::idx::view::ListOfList<List, List>;

// copyTo writes the list's elements to the front of out, so out is sized to the list first.
std::vector<int> elementsOf(const ezo::idx::AbstractList& list) {
  std::vector<int> out(static_cast<std::size_t>(list.size()));
  list.copyTo(out);
  return out;
}

// Takes the values by value and moves them into the shared list, giving an unordered list behind a
// handle.
List unordered(std::vector<int> values) {
  return List(std::make_shared<ezo::idx::lib::List>(std::move(values)));
}

// The host-side library calls lists through fixed vtable slots: a reordered or added declaration
// would silently call the wrong operation there.
TEST(IndexListTest, OperationsKeepTheirSlots) {
  if (!support::kVtableSlotsReadable) {
    GTEST_SKIP() << "vtable layout not known on this target";
  }
  using ezo::idx::AbstractList;
  using support::vtableSlot;
  // kind is expected at slot 2 and each later operation one slot further, in declaration order.
  const std::pair<long, long> slots[] = {
      {vtableSlot(&AbstractList::kind), 2},        {vtableSlot(&AbstractList::size), 3},
      {vtableSlot(&AbstractList::first), 4},       {vtableSlot(&AbstractList::last), 5},
      {vtableSlot(&AbstractList::min), 6},         {vtableSlot(&AbstractList::max), 7},
      {vtableSlot(&AbstractList::at), 8},          {vtableSlot(&AbstractList::contains), 9},
      {vtableSlot(&AbstractList::copyTo), 10},     {vtableSlot(&AbstractList::vector), 11},
      {vtableSlot(&AbstractList::mapInPlace), 12},
  };
  for (const auto& [actual, expected] : slots) {
    EXPECT_EQ(actual, expected);
  }
}

TEST(IndexListTest, EmptyListAnswersAsAnEmptyRun) {
  const List empty;
  // Every default List shares the one EmptyList instance.
  EXPECT_EQ(empty.list(), List::EmptyList::instance());
  EXPECT_EQ(empty.kind(), ezo::idx::kContiguous);
  EXPECT_EQ(empty.size(), 0);
  // Every accessor answers 0, at(17) included, although nothing is stored.
  EXPECT_EQ(empty.first(), 0);
  EXPECT_EQ(empty.last(), 0);
  EXPECT_EQ(empty.min(), 0);
  EXPECT_EQ(empty.max(), 0);
  EXPECT_EQ(empty.at(17), 0);
  for (int value : {-1, 0, 1}) {
    EXPECT_FALSE(empty.contains(value)) << value;
  }
  std::vector<int> untouched{7, 8};
  // Nothing is written, so the caller's values stay.
  empty.copyTo(untouched);
  EXPECT_EQ(untouched, (std::vector<int>{7, 8}));
  auto copy = empty.vector();
  EXPECT_TRUE(copy.owned());
  EXPECT_TRUE(copy->empty());
  std::vector<int> positions{3, -2, 9};
  // mapInPlace sets every position to 0, as at() answers for any position.
  empty.mapInPlace(positions);
  EXPECT_EQ(positions, (std::vector<int>{0, 0, 0}));
}

TEST(IndexListTest, HandleWithoutListHoldsTheSharedEmptyList) {
  // A null pointer is replaced by the shared empty list.
  const List fromNull(std::shared_ptr<ezo::idx::AbstractList>{});
  EXPECT_EQ(fromNull.list(), List::EmptyList::instance());

  const List range = std::make_shared<Range>(2, 3);
  const List copy = range;
  // Copying a handle shares the list rather than copying it.
  EXPECT_EQ(copy.list(), range.list());
  EXPECT_EQ(elementsOf(copy), (std::vector<int>{2, 3, 4}));
}

TEST(IndexListTest, RangeIsAContiguousRun) {
  const Range empty(5, 0);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(empty.first(), 5);
  // An empty run answers last() as start - 1, here 4, and contains nothing.
  EXPECT_EQ(empty.last(), 4);
  EXPECT_FALSE(empty.contains(5));
  EXPECT_FALSE(empty.contains(4));

  const Range range(3, 4);
  EXPECT_EQ(range.kind(), ezo::idx::kContiguous);
  // at(i) is start + i: 3 + 2 = 5; contains holds for 3 to 6.
  EXPECT_EQ(range.at(2), 5);
  EXPECT_TRUE(range.contains(3));
  EXPECT_TRUE(range.contains(6));
  EXPECT_FALSE(range.contains(7));
  EXPECT_FALSE(range.contains(2));
  std::vector<int> positions{0, 3};
  // Each position p becomes start + p: 0 to 3 and 3 to 6.
  range.mapInPlace(positions);
  EXPECT_EQ(positions, (std::vector<int>{3, 6}));
  auto copy = range.vector();
  // vector() returns a copy the caller owns, holding 3 to 6.
  EXPECT_TRUE(copy.owned());
  EXPECT_EQ(*copy, (std::vector<int>{3, 4, 5, 6}));
}

TEST(IndexListTest, RangeRejectsANegativeCount) {
  try {
    Range(0, -1);
    FAIL() << "no exception";
  } catch (const ezo::CheckException& e) {
    // Code 8 is the greater-or-equal check, as the message shows.
    EXPECT_EQ(e.code(), 8);
    EXPECT_EQ(e.message(), "'size' (which is -1) must be greater or equal to 0.");
  }
}

TEST(IndexListTest, AscListStaysCompactWhileContiguous) {
  AscList list;
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.kind(), ezo::idx::kContiguous);
  list.add(Range(0, 2));
  list.add(Range(2, 3));
  EXPECT_EQ(list.size(), 5);
  EXPECT_EQ(list.kind(), ezo::idx::kContiguous);
  // Adjacent runs keep the compact form: fewer than two stored values for five indices.
  EXPECT_LT(list.stored.values.size(), 2U);
  EXPECT_EQ(list.last(), 4);
  EXPECT_EQ(elementsOf(list), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(IndexListTest, AscListExpandsAtAGapAndRejectsRunsBelowItsMax) {
  AscList list;
  list.add(Range(0, 2));
  list.add(Range(2, 3));
  // The gap between 4 and 9 expands the list into explicit values.
  list.add(Range(9, 1));
  EXPECT_EQ(list.kind(), ezo::idx::kAscending);
  EXPECT_EQ(list.stored.values, (std::vector<int>{0, 1, 2, 3, 4, 9}));
  EXPECT_EQ(list.size(), 6);
  EXPECT_EQ(list.max(), 9);

  try {
    // 7 lies below the current max 9, so the run is refused and the list stays as it was.
    list.add(Range(7, 1));
    FAIL() << "no exception";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), 8);
    EXPECT_EQ(e.message(),
              "'indices.first()' (which is 7) must be greater or equal to 'max()' (which is 9).");
  }
  EXPECT_EQ(list.stored.values, (std::vector<int>{0, 1, 2, 3, 4, 9}));
  EXPECT_EQ(list.size(), 6);

  // A run starting at max is accepted, so 9 is now held twice and counted twice.
  list.add(Range(9, 1));
  EXPECT_EQ(list.stored.values, (std::vector<int>{0, 1, 2, 3, 4, 9, 9}));
  EXPECT_EQ(list.size(), 7);
  EXPECT_TRUE(list.contains(9));
  EXPECT_TRUE(list.contains(3));
  EXPECT_FALSE(list.contains(5));
  EXPECT_FALSE(list.contains(10));
  EXPECT_FALSE(list.contains(-1));
}

TEST(IndexListTest, AscListCompactRunWithAGapBehindItsStartIsRejected) {
  AscList list;
  list.add(Range(10, 3));
  // 11 lies below the compact list's max 12; the refusal leaves the list compact and unchanged.
  EXPECT_THROW(list.add(Range(11, 2)), ezo::CheckException);
  EXPECT_EQ(elementsOf(list), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(list.kind(), ezo::idx::kContiguous);
}

TEST(IndexListTest, AddingAnEmptyRunChangesNothing) {
  AscList compact;
  compact.add(Range(4, 2));
  // An empty run passes even though its start 0 lies below max 5, and it adds nothing.
  compact.add(Range(0, 0));
  EXPECT_EQ(elementsOf(compact), (std::vector<int>{4, 5}));
  EXPECT_EQ(compact.kind(), ezo::idx::kContiguous);

  AscList explicitForm;
  explicitForm.add(Range(0, 1));
  explicitForm.add(Range(5, 1));
  explicitForm.add(Range(1, 0));
  EXPECT_EQ(explicitForm.stored.values, (std::vector<int>{0, 5}));

  AscList empty;
  // An empty run into an empty list does not fix where the list starts; the next run at 3 begins
  // it.
  empty.add(Range(3, 0));
  EXPECT_EQ(empty.size(), 0);
  empty.add(Range(3, 1));
  EXPECT_EQ(elementsOf(empty), (std::vector<int>{3}));
}

TEST(IndexListTest, AscListEmptiedByItsOwnerStartsAgain) {
  AscList list;
  list.add(Range(0, 1));
  list.add(Range(4, 1));
  // The fields are public and cleared together; with count 0 and no stored values the next add
  // starts a fresh compact run.
  list.count = 0;
  list.stored.values.clear();
  list.add(Range(2, 2));
  EXPECT_EQ(list.kind(), ezo::idx::kContiguous);
  EXPECT_EQ(elementsOf(list), (std::vector<int>{2, 3}));
}

// At the ends of the int range: last() and max() of a run that ends at INT_MAX are
// exact and computed without signed overflow (the sanitizer build runs these cases); the empty
// run at INT_MIN answers last() = start - 1 in 32-bit two's complement, which is INT_MAX.
TEST(IndexListTest, RangesAtTheEndsOfTheIntRange) {
  const Range top(INT_MAX, 1);
  EXPECT_EQ(top.first(), INT_MAX);
  EXPECT_EQ(top.last(), INT_MAX);
  EXPECT_EQ(top.min(), INT_MAX);
  EXPECT_EQ(top.max(), INT_MAX);
  EXPECT_EQ(top.at(0), INT_MAX);
  EXPECT_TRUE(top.contains(INT_MAX));
  EXPECT_FALSE(top.contains(INT_MAX - 1));
  EXPECT_EQ(elementsOf(top), (std::vector<int>{INT_MAX}));
  std::vector<int> positions{0};
  top.mapInPlace(positions);
  EXPECT_EQ(positions, (std::vector<int>{INT_MAX}));

  const List handle(std::make_shared<Range>(INT_MAX - 2, 3));
  EXPECT_EQ(handle.last(), INT_MAX);
  EXPECT_EQ(handle.max(), INT_MAX);
  EXPECT_TRUE(handle.contains(INT_MAX - 1));
  // last() is start + (count - 1) = 1 + 2147483646; start + count alone would already exceed
  // INT_MAX.
  EXPECT_EQ(Range(1, INT_MAX).last(), INT_MAX);
  EXPECT_EQ(Range(0, INT_MAX).max(), INT_MAX - 1);
  EXPECT_EQ(Range(INT_MIN, 1).last(), INT_MIN);
  // INT_MIN + INT_MAX - 1 is -1 - 1 = -2.
  EXPECT_EQ(Range(INT_MIN, INT_MAX).last(), -2);

  const ListOfList composed(List(std::make_shared<Range>(INT_MAX - 1, 2)),
                            List(std::make_shared<Range>(0, 2)));
  // Positions 0 and 1 of the base pick INT_MAX - 1 and INT_MAX.
  EXPECT_EQ(composed.max(), INT_MAX);
  EXPECT_TRUE(composed.contains(INT_MAX));

  const Range bottom(INT_MIN, 0);
  EXPECT_EQ(bottom.size(), 0);
  EXPECT_EQ(bottom.first(), INT_MIN);
  EXPECT_EQ(bottom.last(), INT_MAX);
  // max() of the empty run follows last(), though contains rejects both ends.
  EXPECT_EQ(bottom.max(), INT_MAX);
  EXPECT_FALSE(bottom.contains(INT_MIN));
  EXPECT_FALSE(bottom.contains(INT_MAX));
}

TEST(IndexListTest, AscListReachesTheTopOfTheIntRange) {
  AscList single;
  single.add(Range(INT_MAX, 1));
  EXPECT_EQ(single.kind(), ezo::idx::kContiguous);
  EXPECT_EQ(single.last(), INT_MAX);
  EXPECT_EQ(single.max(), INT_MAX);
  EXPECT_TRUE(single.contains(INT_MAX));

  AscList compact;
  compact.add(Range(INT_MAX - 3, 2));
  compact.add(Range(INT_MAX - 1, 2));
  EXPECT_EQ(compact.kind(), ezo::idx::kContiguous);
  EXPECT_EQ(compact.size(), 4);
  EXPECT_EQ(compact.last(), INT_MAX);
  EXPECT_EQ(compact.max(), INT_MAX);
  // A run starting at max() is accepted and holds INT_MAX twice, in explicit form.
  compact.add(Range(INT_MAX, 1));
  EXPECT_EQ(compact.kind(), ezo::idx::kAscending);
  EXPECT_EQ(compact.stored.values,
            (std::vector<int>{INT_MAX - 3, INT_MAX - 2, INT_MAX - 1, INT_MAX, INT_MAX}));
  EXPECT_EQ(compact.max(), INT_MAX);

  AscList negative;
  negative.add(Range(INT_MIN, 2));
  EXPECT_EQ(negative.last(), INT_MIN + 1);
  // An empty AscList answers last() as -1, like an empty run that starts at 0.
  EXPECT_EQ(AscList().last(), -1);
}

// Growth whose end or total count would pass INT_MAX is refused before anything changes.
TEST(IndexListTest, AscListRefusesGrowthPastTheIntRange) {
  // Snapshots stored values and count, then checks that the refused add left both as they were.
  const auto expectRefused = [](AscList& list, const Range& range, const std::string& message) {
    const std::vector<int> storedBefore = list.stored.values;
    const int countBefore = list.count;
    try {
      list.add(range);
      ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const ezo::CheckException& e) {
      EXPECT_EQ(e.code(), ezo::kCheckLessOrEqual);
      EXPECT_EQ(e.message(), message);
    }
    EXPECT_EQ(list.stored.values, storedBefore);
    EXPECT_EQ(list.count, countBefore);
  };
  // INT_MAX + 2 - 1 = 2147483648, one past INT_MAX.
  const std::string endPast =
      "'indices.last()' (which is 2147483648) must be less or equal to 2147483647.";

  AscList empty;
  expectRefused(empty, Range(INT_MAX, 2), endPast);
  // INT_MAX - 1 + 5 - 1 = 2147483650.
  expectRefused(empty, Range(INT_MAX - 1, 5),
                "'indices.last()' (which is 2147483650) must be less or equal to 2147483647.");
  EXPECT_EQ(empty.size(), 0);

  AscList compact;
  compact.add(Range(INT_MAX - 2, 2));
  // The run would continue the compact list without a gap, yet its end INT_MAX + 1 is refused.
  expectRefused(compact, Range(INT_MAX, 2), endPast);
  EXPECT_EQ(compact.kind(), ezo::idx::kContiguous);
  EXPECT_EQ(compact.last(), INT_MAX - 1);

  AscList explicitForm;
  explicitForm.add(Range(0, 1));
  explicitForm.add(Range(5, 1));
  // In explicit form too: INT_MAX + 3 - 1 = 2147483649.
  expectRefused(explicitForm, Range(INT_MAX, 3),
                "'indices.last()' (which is 2147483649) must be less or equal to 2147483647.");

  // INT_MAX indices already: one more would pass the int count.
  AscList full;
  // INT_MAX indices from INT_MIN up to -2.
  full.add(Range(INT_MIN, INT_MAX));
  EXPECT_EQ(full.size(), INT_MAX);
  EXPECT_EQ(full.last(), -2);
  // -1 follows -2 without a gap and its end fits, so only the count check fails: INT_MAX + 1 =
  // 2147483648.
  expectRefused(full, Range(-1, 1),
                "'size() + indices.size()' (which is 2147483648) must be less or equal to "
                "2147483647.");
  // The count check fails and the list stays contiguous, without expanding at the gap after -2:
  // INT_MAX + 3 = 2147483650.
  expectRefused(full, Range(0, 3),
                "'size() + indices.size()' (which is 2147483650) must be less or equal to "
                "2147483647.");
  EXPECT_EQ(full.kind(), ezo::idx::kContiguous);
}

TEST(IndexListTest, UnorderedListScansItsValues) {
  const ezo::idx::lib::List list({3, 1, 2});
  EXPECT_EQ(list.kind(), ezo::idx::kUnordered);
  // first and last follow the stored order while min and max come from a scan: 3 and 2 against 1
  // and 3.
  EXPECT_EQ(list.min(), 1);
  EXPECT_EQ(list.max(), 3);
  EXPECT_EQ(list.first(), 3);
  EXPECT_EQ(list.last(), 2);
  EXPECT_TRUE(list.contains(2));
  EXPECT_FALSE(list.contains(0));
  auto view = list.vector();
  // vector() borrows the stored values instead of copying them, so the result points into the list
  // and lasts only as long as it does.
  EXPECT_FALSE(view.owned());
  EXPECT_EQ(view.get(), &list.values);
  std::vector<int> positions{2, 0};
  // Position 2 holds 2 and position 0 holds 3.
  list.mapInPlace(positions);
  EXPECT_EQ(positions, (std::vector<int>{2, 3}));
}

TEST(IndexListTest, EmptyUnorderedListReadsNothing) {
  // An empty explicit list answers 0 for every accessor, like the empty handle.
  const ezo::idx::lib::List list;
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.first(), 0);
  EXPECT_EQ(list.last(), 0);
  EXPECT_EQ(list.at(0), 0);
  EXPECT_FALSE(list.contains(0));
}

TEST(IndexListTest, ListOfListComposesBaseAndPositions) {
  // Positions 1 to 3 into the run 10 to 14 give 11, 12 and 13; two contiguous lists compose into a
  // contiguous one.
  const ListOfList list(List(std::make_shared<Range>(10, 5)), List(std::make_shared<Range>(1, 3)));
  EXPECT_EQ(list.size(), 3);
  EXPECT_EQ(list.kind(), ezo::idx::kContiguous);
  EXPECT_EQ(list.at(0), 11);
  EXPECT_EQ(list.first(), 11);
  EXPECT_EQ(list.last(), 13);
  EXPECT_TRUE(list.contains(12));
  // 1 is a position, not an element, so it is not contained.
  EXPECT_FALSE(list.contains(1));
  EXPECT_FALSE(list.contains(14));
  EXPECT_EQ(elementsOf(list), (std::vector<int>{11, 12, 13}));
  std::vector<int> positions{2, 0};
  // Each position p becomes base.at(positions.at(p)): 2 to 13 and 0 to 11.
  list.mapInPlace(positions);
  EXPECT_EQ(positions, (std::vector<int>{13, 11}));
}

TEST(IndexListTest, ListOfListOverUnorderedPositionsScans) {
  // Positions 3 and 0 pick 8 and 5 from the base.
  const ListOfList list(unordered({5, 6, 7, 8}), unordered({3, 0}));
  EXPECT_EQ(list.kind(), ezo::idx::kUnordered);
  EXPECT_EQ(list.min(), 5);
  EXPECT_EQ(list.max(), 8);
  EXPECT_TRUE(list.contains(8));
  // 6 is in the base but not selected, so contains answers false.
  EXPECT_FALSE(list.contains(6));
  // vector() returns an owned vector built from the picked elements.
  EXPECT_TRUE(list.vector().owned());
  EXPECT_EQ(*list.vector(), (std::vector<int>{8, 5}));

  // Empty positions select nothing, even though 5 is in the base.
  const ListOfList empty(unordered({5}), List());
  EXPECT_FALSE(empty.contains(0));
  EXPECT_FALSE(empty.contains(5));
}

TEST(IndexListTest, ListOfListCopiesOnlyItsOwnElementsIntoALongerSpan) {
  // What follows the list's own elements in out is no position of the base: mapped, the tail
  // of the range case would shift and the values case would read outside its storage.
  const ListOfList overRange(List(std::make_shared<Range>(10, 5)),
                             List(std::make_shared<Range>(1, 2)));
  std::vector<int> out{-1, -1, -1, -1};
  // Only the list's two elements are written; the rest of out keeps -1.
  overRange.copyTo(out);
  EXPECT_EQ(out, (std::vector<int>{11, 12, -1, -1}));

  const ListOfList overValues(unordered({4, 5, 6}), unordered({2, 1}));
  std::vector<int> tail{0, 0, 1000, 1000};
  overValues.copyTo(tail);
  EXPECT_EQ(tail, (std::vector<int>{6, 5, 1000, 1000}));
}

TEST(IndexListTest, ListOfListKindFollowsBothKinds) {
  struct Case {
    List base;
    List positions;
    unsigned char kind;
  };
  // Each lambda builds a fresh list, so no case shares a list with another.
  auto range = [] { return List(std::make_shared<Range>(0, 4)); };
  auto ascending = [] {
    auto list = std::make_shared<AscList>();
    list->add(Range(0, 2));
    list->add(Range(5, 2));
    return List(list);
  };
  auto any = [] { return unordered({0, 1, 2, 3}); };
  // The composed kind is contiguous only when both are, unordered when either is, and ascending
  // otherwise.
  const std::vector<Case> cases{
      {range(), range(), ezo::idx::kContiguous},
      {range(), ascending(), ezo::idx::kAscending},
      {range(), any(), ezo::idx::kUnordered},
      {ascending(), range(), ezo::idx::kAscending},
      {ascending(), ascending(), ezo::idx::kAscending},
      {ascending(), any(), ezo::idx::kUnordered},
      {any(), range(), ezo::idx::kUnordered},
      {any(), ascending(), ezo::idx::kUnordered},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ListOfList list(cases[i].base, cases[i].positions);
    EXPECT_EQ(list.kind(), cases[i].kind) << "case " << i;
  }
}

}  // namespace
