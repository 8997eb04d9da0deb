/*
 * Checks dvn::Data, the problem state. A fresh state holds no solver handles and has empty ranges,
 * row lists and per-position containers. Each state takes a block of kSpaceCount ids from a
 * counter shared by the whole process and all its threads. reserveColumns and reserveRows append
 * positions to the column or row range and grow the containers kept per column or per row. They
 * refuse non-positive or overflowing counts without changing anything. The model-kind queries
 * follow which term ranges or row lists are non-empty.
 */
#include "dvn/solver/data.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "dvn/xpress/xpress_prob.h"
#include "ezo/exception.h"

namespace {

using dvn::Data;
using ezo::idx::lib::Range;

// A Range is a start position and a count; after reserving 3 and then 2 columns, the columns range
// is (0, 5).
void expectRange(const Range& range, int start, int count) {
  EXPECT_EQ(range.start, start);
  EXPECT_EQ(range.count, count);
}

// Item count and stored values are tracked separately: reserving adds items, and these checks
// expect no values.
template <typename Container>
void expectItems(const std::shared_ptr<Container>& container, int items) {
  EXPECT_EQ(container->itemCount(), items);
  EXPECT_EQ(container->valueCount(), 0);
}

TEST(DataTest, NewStateIsEmpty) {
  const Data data;
  EXPECT_EQ(data.xprob, nullptr);
  // The view object exists before any problem is attached; only its handle is null.
  ASSERT_NE(data.xprobView, nullptr);
  EXPECT_EQ(data.xprobView->handle(), nullptr);
  EXPECT_EQ(data.solPool, nullptr);
  EXPECT_EQ(data.solEnum, nullptr);
  EXPECT_NE(data.log, nullptr);
  EXPECT_EQ(data.contextHandler, nullptr);
  ASSERT_NE(data.linkAttribs, nullptr);
  for (const auto& range : {data.columns, data.rows, data.linObjs, data.quadObj, data.nonlinObj,
                            data.sosSets, data.indicators}) {
    ASSERT_NE(range, nullptr);
    expectRange(*range, 0, 0);
  }
  for (const auto& list : {data.linRows, data.quadRows, data.nonlinRows}) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 0);
  }
  expectItems(data.initialValues, 0);
  expectItems(data.columnBasis, 0);
  expectItems(data.priorities, 0);
  expectItems(data.rowBasis, 0);
  expectItems(data.columnInfeasible, 0);
  expectItems(data.rowInfeasible, 0);
  EXPECT_FALSE(data.hasObjective());
  EXPECT_TRUE(data.isLinearOnly());
  EXPECT_FALSE(data.hasNonlinearTerms());
}

// Runs in a process of its own (the threadsafe style re-executes the test binary), so that these
// are the first problem states of that process.
TEST(DataDeathTest, FirstStatesOfAProcessGetIdsOneToEighteen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Ids start at 1 in a new process and each state takes kSpaceCount of them in a row, so the
  // second state's k + 10 holds only when kSpaceCount is 9.
  EXPECT_EXIT(
      {
        const Data first;
        const Data second;
        bool ok = true;
        for (std::uint64_t k = 0; k < dvn::kSpaceCount; ++k) {
          ok = ok && first.spaceIds[k] == k + 1 && second.spaceIds[k] == k + 10;
        }
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(DataTest, SpaceIdsFollowOnFromTheLastState) {
  const Data first;
  const Data second;
  for (std::size_t k = 0; k < dvn::kSpaceCount; ++k) {
    // Earlier tests in this process may already have used ids, so only the steps from the first
    // state's id are checked.
    EXPECT_EQ(first.spaceIds[k], first.spaceIds[0] + k);
    EXPECT_EQ(second.spaceIds[k], first.spaceIds[0] + dvn::kSpaceCount + k);
  }
  EXPECT_GT(first.spaceIds[0], 0U);
}

TEST(DataThreadsTest, SpaceIdsAreUniqueAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kStatesPerThread = 25;
  std::vector<std::vector<std::uint64_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread appends only to its own vector, so no lock is needed. The set's size equals the
    // total only if no two states anywhere got the same id.
    threads.emplace_back([&seen, t] {
      for (int k = 0; k < kStatesPerThread; ++k) {
        const Data data;
        seen[static_cast<std::size_t>(t)].insert(seen[static_cast<std::size_t>(t)].end(),
                                                 data.spaceIds.begin(), data.spaceIds.end());
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  std::set<std::uint64_t> all;
  for (const auto& ids : seen) {
    all.insert(ids.begin(), ids.end());
  }
  EXPECT_EQ(all.size(), std::size_t{kThreads * kStatesPerThread * dvn::kSpaceCount});
  EXPECT_EQ(all.count(0), 0U);
}

TEST(DataTest, ReserveColumnsExtendsColumnsAndPerColumnContainers) {
  Data data;
  expectRange(data.reserveColumns(3), 0, 3);
  expectRange(*data.columns, 0, 3);
  // The second call starts where the first ended, at start 3 with count 2, and the columns range
  // grows to 5.
  expectRange(data.reserveColumns(2), 3, 2);
  expectRange(*data.columns, 0, 5);

  // Every per-column container grows with the columns, while the per-row containers and the row
  // range stay as they were.
  expectItems(data.initialValues, 5);
  expectItems(data.columnBasis, 5);
  expectItems(data.priorities, 5);
  expectItems(data.columnInfeasible, 5);
  expectItems(data.rowBasis, 0);
  expectItems(data.rowInfeasible, 0);
  expectRange(*data.rows, 0, 0);
}

TEST(DataTest, ReserveColumnsFillsNewItemsWithTheDefault) {
  Data data;
  data.reserveColumns(1);
  data.initialValues->set(0, 5.0, 0);
  data.columnBasis->set(0, 3, 0);
  // Existing items keep their values and the two new items get the zero default, giving {5, 0, 0}
  // and {3, 0, 0}.
  data.reserveColumns(2);
  EXPECT_EQ(*data.initialValues->viewAll(0), (std::vector<double>{5.0, 0.0, 0.0}));
  EXPECT_EQ(*data.columnBasis->viewAll(0), (std::vector<int>{3, 0, 0}));
}

TEST(DataTest, ReserveOfNoPositionsChangesNothing) {
  // Zero, a negative count and the most negative int all return an empty range at 0 and leave
  // earlier reservations alone.
  for (const int n : {0, -1, INT_MIN}) {
    SCOPED_TRACE(n);
    Data data;
    data.reserveColumns(4);
    data.reserveRows(2);
    expectRange(data.reserveColumns(n), 0, 0);
    expectRange(data.reserveRows(n), 0, 0);
    expectRange(*data.columns, 0, 4);
    expectRange(*data.rows, 0, 2);
    EXPECT_EQ(data.linRows->size(), 2);
    expectItems(data.initialValues, 4);
    expectItems(data.columnInfeasible, 4);
    expectItems(data.rowBasis, 2);
    expectItems(data.rowInfeasible, 2);
  }
}

TEST(DataTest, ReserveRowsRecordsLinearRows) {
  Data data;
  expectRange(data.reserveRows(2), 0, 2);
  expectRange(data.reserveRows(2), 2, 2);
  expectRange(*data.rows, 0, 4);
  // Two reservations placed back to back merge into one contiguous list from 0 to 3, not two
  // pieces.
  EXPECT_EQ(data.linRows->kind(), ezo::idx::kContiguous);
  EXPECT_EQ(data.linRows->size(), 4);
  EXPECT_EQ(data.linRows->first(), 0);
  EXPECT_EQ(data.linRows->last(), 3);
  expectItems(data.rowBasis, 4);
  expectItems(data.rowInfeasible, 4);
  expectItems(data.initialValues, 0);
}

// Rows of other kinds are taken from the same row range without being linear rows.
TEST(DataTest, ReserveRowsAfterRowsOfAnotherKind) {
  Data data;
  // Rows 0 and 1 are claimed directly on the range, as another row kind would do, so the first
  // linear row starts at 2.
  data.rows->count = 2;
  expectRange(data.reserveRows(1), 2, 1);
  expectRange(*data.rows, 0, 3);
  EXPECT_EQ(data.linRows->size(), 1);
  EXPECT_EQ(data.linRows->first(), 2);
  EXPECT_FALSE(data.linRows->contains(0));

  // Rows 3 to 5 go to another kind, so the next linear row is 6. The gap turns the list from
  // contiguous to ascending, holding {2, 6}.
  data.rows->count += 3;
  expectRange(data.reserveRows(1), 6, 1);
  EXPECT_EQ(data.linRows->kind(), ezo::idx::kAscending);
  EXPECT_EQ(data.linRows->size(), 2);
  EXPECT_EQ(data.linRows->at(1), 6);
}

// Positions are ints: a count running past the largest one is refused before anything changes.
TEST(DataTest, ReserveBeyondTheLargestPositionIsRefused) {
  Data data;
  data.reserveColumns(2);
  data.reserveRows(2);
  // Two columns plus INT_MAX - 1 more would need position INT_MAX, one past the largest int; two
  // rows plus INT_MAX overflow the same way. Both calls throw, and every range, list and container
  // keeps its size.
  EXPECT_THROW(data.reserveColumns(INT_MAX - 1), ezo::CheckException);
  EXPECT_THROW(data.reserveRows(INT_MAX), ezo::CheckException);
  expectRange(*data.columns, 0, 2);
  expectRange(*data.rows, 0, 2);
  EXPECT_EQ(data.linRows->size(), 2);
  expectItems(data.initialValues, 2);
  expectItems(data.rowBasis, 2);
  // INT_MAX - 2 more columns still fit, since the last column is then at position INT_MAX - 1.
  expectRange(data.reserveColumns(INT_MAX - 2), 2, INT_MAX - 2);
}

TEST(DataTest, ModelKindQueries) {
  struct Case {
    const char* what;
    void (*fill)(Data&);
    bool hasObjective;
    bool isLinearOnly;
    bool hasNonlinearTerms;
  };
  // Any objective range makes hasObjective true. Quadratic terms end isLinearOnly without counting
  // as nonlinear. Special ordered sets and indicators keep the model linear-only.
  const Case cases[] = {
      {"linear rows", [](Data& d) { d.reserveRows(3); }, false, true, false},
      {"linear objective", [](Data& d) { d.linObjs->count = 1; }, true, true, false},
      {"special ordered sets", [](Data& d) { d.sosSets->count = 2; }, false, true, false},
      {"indicators", [](Data& d) { d.indicators->count = 2; }, false, true, false},
      {"quadratic rows", [](Data& d) { d.quadRows->add(Range(0, 1)); }, false, false, false},
      {"quadratic objective", [](Data& d) { d.quadObj->count = 1; }, true, false, false},
      {"nonlinear rows", [](Data& d) { d.nonlinRows->add(Range(4, 2)); }, false, false, true},
      {"nonlinear objective", [](Data& d) { d.nonlinObj->count = 1; }, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Data data;
    c.fill(data);
    EXPECT_EQ(data.hasObjective(), c.hasObjective);
    EXPECT_EQ(data.isLinearOnly(), c.isLinearOnly);
    EXPECT_EQ(data.hasNonlinearTerms(), c.hasNonlinearTerms);
  }
}

}  // namespace
