/*
 * Tests the read-only containers over a solve's results: SolutionContainer for one kind of
 * per-item values, PoolSolutionContainer for the solution pool and BasisSolutionContainer for
 * column or row basis codes. Each test sets up three columns and the rows "LGE" or the rows of a
 * basis table, then scripts an optimisation through the fixture. It checks both the values read
 * and the optimiser calls recorded in the test journal. The containers call the optimiser only
 * when read, and again on each read. valueCount probes the optimiser, reads raise its errors as
 * XpressException, and everything reads as empty once the problem state is gone.
 */
#include "dvn/solver/solution_containers.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ezo/attr/exception.h"
#include "ezo/exception.h"
#include "ezo/idx/lib/list.h"
#include "result_fixture.h"

namespace {

using dvn::BasisSolutionContainer;
using dvn::PoolSolutionContainer;
using dvn::SolutionContainer;
using dvn_test::expectInjectedFailure;
using dvn_test::injectFailure;
using ezo::idx::lib::Range;

// Three columns and the rows "LGE"; the optimisation leaves these values.
const std::vector<double> kPrimal = {1.5, 2.5, 3.5};
const std::vector<double> kRedCosts = {0.1, -0.2, 0.3};
const std::vector<double> kSlacks = {4.0, -5.0, 6.0};
const std::vector<double> kDuals = {-1.0, 2.0, -3.0};

// One scripted linear solve with all four value kinds, column statuses 0, 1, 2 and every row at
// status 1.
xprs_test::Run linearRun() {
  xprs_test::Run run;
  run.x = kPrimal;
  run.redCosts = kRedCosts;
  run.slacks = kSlacks;
  run.duals = kDuals;
  run.colBasis = std::vector<int>{0, 1, 2};
  run.rowBasis = std::vector<int>{1, 1, 1};
  return run;
}

// Wraps plain indices in the list type that the container's list read takes.
ezo::idx::List listOf(std::vector<int> values) {
  return ezo::idx::List(std::make_shared<ezo::idx::lib::List>(std::move(values)));
}

class SolutionContainerTest : public dvn_test::ResultTest {
 protected:
  void SetUp() override {
    ResultTest::SetUp();
    addColumns(3);
    addLinearRows("LGE");
  }
};

// Ties a solution kind to the optimiser function it is expected to call and to the values the
// scripted solve returns for it.
struct KindCase {
  dvn::SolutionKind kind;
  const char* function;
  const std::vector<double>* values;
};

const KindCase kKinds[] = {
    {dvn::kPrimalValues, "XPRSgetsolution", &kPrimal},
    {dvn::kReducedCosts, "XPRSgetredcosts", &kRedCosts},
    {dvn::kSlacks, "XPRSgetslacks", &kSlacks},
    {dvn::kDuals, "XPRSgetduals", &kDuals},
};

TEST_F(SolutionContainerTest, ReadsEachKindFromTheOptimiserOnlyWhenRead) {
  optimise(linearRun());
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.function);
    xprs_test::clearJournal();
    // Building the container makes no optimiser call, as the empty journal shows.
    SolutionContainer container(data, c.kind);
    EXPECT_TRUE(xprs_test::journal().empty());
    EXPECT_EQ(container.itemCount(), 3);
    EXPECT_EQ(container.valueCount(), 1);

    xprs_test::clearJournal();
    EXPECT_EQ(container.getAll(0), *c.values);
    const auto reads = xprs_test::calls(c.function);
    ASSERT_EQ(reads.size(), 1u);  // all items in one call
    // The range is passed inclusively, so the three columns are asked as 0 to 2.
    EXPECT_EQ(reads[0].integer("first"), 0);
    EXPECT_EQ(reads[0].integer("last"), 2);

    EXPECT_EQ(container.get(1, 0), (*c.values)[1]);
    std::vector<double> picked(2);
    // A list read fills the span in the list's order, here item 2 before item 0.
    container.get(listOf({2, 0}), std::span<double>(picked), 0);
    EXPECT_EQ(picked, (std::vector<double>{(*c.values)[2], (*c.values)[0]}));
  }
}

TEST_F(SolutionContainerTest, ValueCountIsZeroWhenTheProbeFindsNoValuesOrFails) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.function);
    SolutionContainer container(data, c.kind);
    EXPECT_EQ(container.valueCount(), 0);  // nothing optimised yet: status 0
  }
  optimise(linearRun());
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.function);
    SolutionContainer container(data, c.kind);
    // Only the next call fails, so the first valueCount takes the failed probe as no values and
    // the second, with the failure used up, finds one.
    injectFailure(c.function);
    EXPECT_EQ(container.valueCount(), 0);
    EXPECT_EQ(container.valueCount(), 1);
  }
}

TEST_F(SolutionContainerTest, FailedReadRaisesTheOptimisersError) {
  optimise(linearRun());
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.function);
    SolutionContainer container(data, c.kind);
    injectFailure(c.function);
    // A read that hits the failure raises it, unlike valueCount above, which treats it as no
    // values.
    expectInjectedFailure([&] { container.getAll(0); }, c.function);
  }
}

TEST_F(SolutionContainerTest, ReadsTheLatestOptimisation) {
  optimise(linearRun());
  SolutionContainer primal(data, dvn::kPrimalValues);
  EXPECT_EQ(primal.getAll(0), kPrimal);

  xprs_test::Run next = linearRun();
  next.x = std::vector<double>{7.0, 8.0, 9.0};
  optimise(next);
  // Nothing is cached: the same container shows the second solve's values.
  EXPECT_EQ(primal.getAll(0), (std::vector<double>{7.0, 8.0, 9.0}));

  optimise(xprs_test::Run{});  // an optimisation that found nothing
  // An empty Run leaves nothing to read, so the probe finds no values.
  EXPECT_EQ(primal.valueCount(), 0);
}

TEST_F(SolutionContainerTest, RowContainersCoverRowsOfEveryKind) {
  addOtherRows(2);
  addLinearRows("LL");
  // Three linear rows, two other rows and two more linear rows give 7; these containers count
  // every row, unlike LinConstrDomain, which picks the linear ones.
  EXPECT_EQ(SolutionContainer(data, dvn::kSlacks).itemCount(), 7);
  EXPECT_EQ(SolutionContainer(data, dvn::kDuals).itemCount(), 7);
  EXPECT_EQ(BasisSolutionContainer(data, dvn::kRowBasis).itemCount(), 7);
  EXPECT_EQ(SolutionContainer(data, dvn::kPrimalValues).itemCount(), 3);
  EXPECT_EQ(BasisSolutionContainer(data, dvn::kColumnBasis).itemCount(), 3);
}

TEST_F(SolutionContainerTest, RangeReadsAskNothingForAnEmptyRangeAndRefuseAMismatchedSpan) {
  optimise(linearRun());
  SolutionContainer primal(data, dvn::kPrimalValues);
  xprs_test::clearJournal();
  // An empty range returns without calling the optimiser.
  primal.get(Range(1, 0), std::span<double>(), 0);
  EXPECT_EQ(xprs_test::callCount("XPRSgetsolution"), 0u);

  std::vector<double> tooShort(1, -1.0);
  // A span shorter than the three items is refused with a CheckException before any read, for the
  // pool container too, and the buffer keeps its contents.
  EXPECT_THROW(primal.get(Range(0, 3), std::span<double>(tooShort), 0), ezo::CheckException);
  PoolSolutionContainer pool(data);
  EXPECT_THROW(pool.get(Range(0, 3), std::span<double>(tooShort), 0), ezo::CheckException);
  EXPECT_EQ(tooShort, std::vector<double>{-1.0});
  EXPECT_EQ(xprs_test::callCount("XPRSgetsolution"), 0u);
}

// ---------------------------------------------------------------------------------------------
// Read-only and expired
// ---------------------------------------------------------------------------------------------

template <typename T>
void expectReadOnly(ezo::attr::AbstractContainer<T>& container) {
  // A read-only container has no default and cannot be set or reset; adding zero values or items
  // is allowed, but adding one is not.
  EXPECT_FALSE(container.hasDefault());
  EXPECT_FALSE(container.isSettable());
  EXPECT_FALSE(container.isResettable());
  EXPECT_TRUE(container.canAddValues(0));
  EXPECT_FALSE(container.canAddValues(1));
  EXPECT_TRUE(container.canAddItems(0));
  EXPECT_FALSE(container.canAddItems(1));
  // Each mutation throws ezo::attr::Exception.
  EXPECT_THROW(container.set(0, T{}, 0), ezo::attr::Exception);
  EXPECT_THROW(container.reset(), ezo::attr::Exception);
  EXPECT_THROW(container.getDefault(), ezo::attr::Exception);
  EXPECT_THROW(container.itemAdd(1, T{}), ezo::attr::Exception);
}

TEST_F(SolutionContainerTest, ContainersAreReadOnly) {
  optimise(linearRun());
  SolutionContainer solution(data, dvn::kSlacks);
  PoolSolutionContainer pool(data);
  BasisSolutionContainer basis(data, dvn::kRowBasis);
  expectReadOnly(solution);
  expectReadOnly(pool);
  expectReadOnly(basis);
  // The solution and pool containers hold doubles, the basis container ints.
  EXPECT_EQ(solution.type(), ezo::kDoubleType);
  EXPECT_EQ(pool.type(), ezo::kDoubleType);
  EXPECT_EQ(basis.type(), ezo::kIntType);
}

TEST_F(SolutionContainerTest, ContainersThatOutliveTheProblemStateReadAsEmpty) {
  // Two pool solutions make the pool container report two values while the state exists.
  xprs_test::addPoolSolution(pool(), {1.0, 1.0, 1.0}, 0.0);
  xprs_test::addPoolSolution(pool(), {2.0, 2.0, 2.0}, 0.0);
  optimise(linearRun());
  SolutionContainer solution(data, dvn::kDuals);
  PoolSolutionContainer poolValues(data);
  BasisSolutionContainer basis(data, dvn::kColumnBasis);
  ASSERT_EQ(poolValues.valueCount(), 2);
  data.reset();
  xprs_test::clearJournal();

  const std::vector<const ezo::attr::AbstractBaseContainer*> containers = {&solution, &poolValues,
                                                                           &basis};
  for (const auto* c : containers) {
    EXPECT_EQ(c->itemCount(), 0);
    EXPECT_EQ(c->valueCount(), 0);
  }
  // Range and span reads leave the buffer untouched and single gets return 0, all without any
  // optimiser call, as the empty journal at the end shows.
  std::vector<double> untouched(3, -1.0);
  solution.get(Range(0, 3), std::span<double>(untouched), 0);
  poolValues.get(Range(0, 3), std::span<double>(untouched), 1);
  EXPECT_EQ(untouched, std::vector<double>(3, -1.0));
  EXPECT_EQ(solution.get(0, 0), 0.0);
  EXPECT_EQ(basis.get(0, 0), 0);
  std::vector<int> statuses(3, -1);
  basis.get(std::span<int>(statuses), 0);
  EXPECT_EQ(statuses, std::vector<int>(3, -1));
  EXPECT_TRUE(xprs_test::journal().empty());
}

// ---------------------------------------------------------------------------------------------
// Pool solutions
// ---------------------------------------------------------------------------------------------

TEST_F(SolutionContainerTest, PoolOfOneSolutionReadsThePrimalValuesAtAnyPosition) {
  // The pool's only solution holds 9.0s, which the container never returns here.
  xprs_test::addPoolSolution(pool(), {9.0, 9.0, 9.0}, 0.0);
  optimise(linearRun());
  PoolSolutionContainer container(data);
  EXPECT_EQ(container.itemCount(), 3);
  EXPECT_EQ(container.valueCount(), 1);
  xprs_test::clearJournal();
  // Position 4 lies beyond a one-solution pool, yet it reads the last solve's primal values
  // without asking the pool.
  EXPECT_EQ(container.getAll(4), kPrimal);
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_getsollist"), 0u);
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_getsol"), 0u);
}

TEST_F(SolutionContainerTest, PoolPositionsFollowThePoolsList) {
  xprs_test::addPoolSolution(pool(), {1.0, 1.0, 1.0}, 0.0);
  const int dropped = xprs_test::addPoolSolution(pool(), {2.0, 2.0, 2.0}, 0.0);
  xprs_test::addPoolSolution(pool(), {3.0, 3.0, 3.0}, 0.0);
  const int last = xprs_test::addPoolSolution(pool(), {4.0, 5.0, 6.0}, 0.0);
  int status = 0;
  ASSERT_EQ(XPRS_msp_delsol(pool(), dropped, &status), 0);  // the ids are no longer 1..n
  optimise(linearRun());

  PoolSolutionContainer container(data);
  // Three solutions remain after the deletion.
  EXPECT_EQ(container.valueCount(), 3);
  xprs_test::clearJournal();
  // Position 2 is the third entry of the pool's list, the last added solution; the container
  // fetches the whole list, entries 1 to 3 with rankattrib 0 and rankascending 0, then reads items
  // 0 to 2 of that id.
  EXPECT_EQ(container.getAll(2), (std::vector<double>{4.0, 5.0, 6.0}));
  const auto lists = xprs_test::calls("XPRS_msp_getsollist");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].integer("rankattrib"), 0);
  EXPECT_EQ(lists[0].integer("rankascending"), 0);
  EXPECT_EQ(lists[0].integer("first"), 1);
  EXPECT_EQ(lists[0].integer("last"), 3);
  const auto reads = xprs_test::calls("XPRS_msp_getsol");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].integer("solid"), last);
  EXPECT_EQ(reads[0].integer("first"), 0);
  EXPECT_EQ(reads[0].integer("last"), 2);

  // Position 1 is the third added solution, all 3.0, and position 0 is the first, all 1.0.
  EXPECT_EQ(container.get(1, 1), 3.0);
  EXPECT_EQ(container.get(0, 0), 1.0);
}

TEST_F(SolutionContainerTest, PoolPositionOutsideTheListIsRefused) {
  for (int k = 0; k < 3; ++k) {
    xprs_test::addPoolSolution(pool(), {1.0, 2.0, 3.0}, 0.0);
  }
  PoolSolutionContainer container(data);
  // With three solutions, 3 is one past the end and -1 is below the start; both are refused before
  // the pool is read.
  for (int pos : {3, -1}) {
    SCOPED_TRACE(pos);
    std::vector<double> values(3, -1.0);
    EXPECT_THROW(container.get(Range(0, 3), std::span<double>(values), pos), ezo::CheckException);
    EXPECT_EQ(values, std::vector<double>(3, -1.0));
  }
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_getsol"), 0u);
}

TEST_F(SolutionContainerTest, PoolCallsThatFailRaiseTheOptimisersError) {
  xprs_test::addPoolSolution(pool(), {1.0, 2.0, 3.0}, 0.0);
  xprs_test::addPoolSolution(pool(), {4.0, 5.0, 6.0}, 0.0);
  PoolSolutionContainer container(data);
  // Each pool function on the read path raises its error: the solution count, the list and the
  // read of one solution.
  for (const char* function : {"XPRS_msp_getintattrib", "XPRS_msp_getsollist", "XPRS_msp_getsol"}) {
    injectFailure(function);
    expectInjectedFailure([&] { container.getAll(1); }, function);
  }
  injectFailure("XPRS_msp_getintattrib");
  // valueCount also asks the pool's count with XPRS_msp_getintattrib and raises when that fails,
  // unlike the solution containers' probe.
  expectInjectedFailure([&] { container.valueCount(); }, "XPRS_msp_getintattrib");
}

TEST_F(SolutionContainerTest, StateWithoutPoolReadsThePrimalValues) {
  // Without a pool the container falls back to the primal values, with one value position.
  data->solPool.reset();
  optimise(linearRun());
  PoolSolutionContainer container(data);
  EXPECT_EQ(container.valueCount(), 1);
  EXPECT_EQ(container.getAll(0), kPrimal);
}

// ---------------------------------------------------------------------------------------------
// Basis statuses
// ---------------------------------------------------------------------------------------------

TEST(BasisStatusFromXpress, MapsTheOptimisersStatusesToBasisCodes) {
  // Statuses 0 to 3 map to codes 1, 3, 2 and 4; statuses outside that range, here -1 and 7, give 4
  // as well.
  const std::pair<int, int> cases[] = {{0, 1}, {1, 3}, {2, 2}, {3, 4}, {-1, 4}, {7, 4}};
  for (const auto& [status, code] : cases) {
    EXPECT_EQ(dvn::basisStatusFromXpress(status), code) << status;
  }
}

// One row case: the row type and status fed to the optimiser and the code the row container should
// give.
struct RowBasisCase {
  char type;
  int status;  // as the optimiser reports it
  int code;    // as the container gives it
};

// 'L' at lower slack bound is at its upper limit; 'G' at upper slack bound at its lower limit.
const RowBasisCase kRowCases[] = {
    {'L', 0, 2}, {'L', 1, 3}, {'L', 2, 2}, {'G', 2, 1}, {'G', 0, 1},
    {'G', 1, 3}, {'E', 0, 1}, {'E', 2, 2}, {'N', 3, 4},
};

class BasisContainerTest : public dvn_test::ResultTest {
 protected:
  void SetUp() override {
    ResultTest::SetUp();
    std::string types;
    // Turns the table into one row type string and parallel status and code lists, so model row i
    // is case i.
    for (const RowBasisCase& c : kRowCases) {
      types += c.type;
      rowStatuses.push_back(c.status);
      rowCodes.push_back(c.code);
    }
    addColumns(4);
    addLinearRows(types);
  }
  // A scripted solve with the table's row statuses; optimizeType 1 is the MIP case, 0 a linear
  // one.
  xprs_test::Run basisRun(int optimizeType = 0) const {
    xprs_test::Run run;
    run.optimizeType = optimizeType;
    run.colBasis = std::vector<int>{0, 1, 2, 3};
    run.rowBasis = rowStatuses;
    return run;
  }

  std::vector<int> rowStatuses;
  std::vector<int> rowCodes;
  // Column statuses 0 to 3 through the plain mapping, with no row-type fix-up.
  const std::vector<int> columnCodes = {1, 3, 2, 4};
};

TEST_F(BasisContainerTest, RowStatusesAreFixedUpByRowTypeOneByOneAndAllAtOnce) {
  optimise(basisRun());
  BasisSolutionContainer rows(data, dvn::kRowBasis);
  ASSERT_EQ(rows.itemCount(), static_cast<int>(rowCodes.size()));
  EXPECT_EQ(rows.valueCount(), 1);
  // Single-item reads fix up by row type: 'L' at status 0 gives 2 instead of 1 and 'G' at status 2
  // gives 1 instead of 2; the other cases keep the plain code.
  for (int i = 0; i < rows.itemCount(); ++i) {
    EXPECT_EQ(rows.get(i, 0), rowCodes[static_cast<std::size_t>(i)])
        << "row type " << kRowCases[i].type << ", status " << kRowCases[i].status;
  }
  xprs_test::clearJournal();
  EXPECT_EQ(rows.getAll(0), rowCodes);
  // A read of all rows takes one basis call and one row type call, not one per row.
  EXPECT_EQ(xprs_test::callCount("XPRSgetbasis"), 1u);
  EXPECT_EQ(xprs_test::callCount("XPRSgetrowtype"), 1u);
}

TEST_F(BasisContainerTest, ColumnStatusesMapWithoutFixUp) {
  optimise(basisRun());
  BasisSolutionContainer columns(data, dvn::kColumnBasis);
  EXPECT_EQ(columns.valueCount(), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(columns.get(i, 0), columnCodes[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_EQ(columns.getAll(0), columnCodes);
  // Columns need no row types, so XPRSgetrowtype is not called.
  EXPECT_EQ(xprs_test::callCount("XPRSgetrowtype"), 0u);
}

TEST_F(BasisContainerTest, OnlyALinearOptimisationWithABasisHasValues) {
  BasisSolutionContainer columns(data, dvn::kColumnBasis);
  BasisSolutionContainer rows(data, dvn::kRowBasis);
  EXPECT_EQ(columns.valueCount(), 0);  // no optimisation: the probe fails quietly
  EXPECT_EQ(rows.valueCount(), 0);

  optimise(basisRun(1));  // a MIP
  EXPECT_EQ(columns.valueCount(), 0);
  EXPECT_EQ(rows.valueCount(), 0);

  optimise(basisRun());
  EXPECT_EQ(columns.valueCount(), 1);
  // A failing XPRSgetbasisval inside the probe counts as no values.
  injectFailure("XPRSgetbasisval");
  EXPECT_EQ(rows.valueCount(), 0);

  // A failing XPRSgetintattrib is not swallowed: valueCount raises it.
  injectFailure("XPRSgetintattrib");
  expectInjectedFailure([&] { rows.valueCount(); }, "XPRSgetintattrib");
}

TEST_F(BasisContainerTest, FailedReadsRaiseTheOptimisersError) {
  optimise(basisRun());
  BasisSolutionContainer columns(data, dvn::kColumnBasis);
  BasisSolutionContainer rows(data, dvn::kRowBasis);
  // Single reads go through XPRSgetbasisval and full reads through XPRSgetbasis; row reads also
  // call XPRSgetrowtype either way, and a failure of any of them raises.
  const struct {
    const BasisSolutionContainer* container;
    const char* function;
    bool all;
  } cases[] = {
      {&columns, "XPRSgetbasisval", false}, {&rows, "XPRSgetbasisval", false},
      {&rows, "XPRSgetrowtype", false},     {&columns, "XPRSgetbasis", true},
      {&rows, "XPRSgetbasis", true},        {&rows, "XPRSgetrowtype", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.all ? "all" : "one");
    injectFailure(c.function);
    expectInjectedFailure(
        [&] {
          if (c.all) {
            c.container->getAll(0);
          } else {
            c.container->get(1, 0);
          }
        },
        c.function);
  }
}

TEST_F(BasisContainerTest, ReadOfAllNeedsOneElementPerItem) {
  optimise(basisRun());
  BasisSolutionContainer columns(data, dvn::kColumnBasis);
  xprs_test::clearJournal();
  // Four columns need a span of exactly four, so a shorter and a longer span are both refused
  // before any basis call and are left unchanged.
  for (std::size_t size : {3u, 5u}) {
    std::vector<int> statuses(size, -1);
    EXPECT_THROW(columns.get(std::span<int>(statuses), 0), ezo::CheckException);
    EXPECT_EQ(statuses, std::vector<int>(size, -1));
  }
  EXPECT_EQ(xprs_test::callCount("XPRSgetbasis"), 0u);
}

}  // namespace
