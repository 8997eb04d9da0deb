/*
 * Tests how the linear constraint adder turns a batch of host items into optimiser rows. A valid
 * batch becomes a single XPRSaddrows64 call, and each constant becomes the negated right-hand
 * side. Each item's coefficient positions map to columns through that item's own variable list,
 * whatever kind of list holds it and whatever position array its vector shares. New rows continue
 * after every row the state counts, and the state's linear-row list and row basis grow with them.
 * Malformed batches are refused with no optimiser call and no change to the state, leaving the
 * mutex free.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "adder_fixture.h"
#include "batch_containers.h"
#include "ezo/exception.h"
#include "ezo/opt/exception.h"
#include "support/container_builders.h"

namespace loading_test {
namespace {

using support::ConstraintBatchBuilder;
using support::denseVector;
using support::sparseVector;
using support::variables;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;

class LinConstrAdderTest : public AdderTest {
 protected:
  // Builds a static-bounded linear batch with one item per column list; the positions in
  // vectors[k] index into columns[k], not into the columns directly.
  ConstraintBatchBuilder rowsOver(std::vector<std::vector<int>> columns,
                                  std::vector<ezo::math::Vector<double>> vectors,
                                  std::vector<double> constants, std::vector<int> types) {
    std::vector<ezo::math::Symbol<double>> symbols;
    for (auto& cols : columns) {
      symbols.push_back(variables(variableSpace(), std::move(cols)));
    }
    ConstraintBatchBuilder builder(Fn::kLinear, Dom::kStaticBounded);
    builder.symbols(std::move(symbols))
        .coefficients(std::move(vectors))
        .constants(std::move(constants))
        .types(std::move(types));
    return builder;
  }
};

TEST_F(LinConstrAdderTest, OneAddRowsCallWithTheHostsEntries) {
  addVariables(3);
  xprs_test::clearJournal();
  // x0 + 2 x1 + 3 >= 0 over the variables (2, 0): positions map to columns; x1 - 1 = 0.
  const auto batch = rowsOver({{2, 0}, {1}}, {denseVector({1.0, 2.0}), sparseVector(1, {0}, {1.0})},
                              {3.0, -1.0}, {0, 2})
                         .build();

  // Item 0's positions 0 and 1 point to columns 2 and 0, and item 1's position 0 to column 1;
  // constants 3 and -1 become right-hand sides -3 and 1, and types 0 and 2 become G and E.
  expectRange(dvn::LinConstrAdder(data).add(batch), 0, 2);

  ASSERT_EQ(xprs_test::callCount("XPRSaddrows64"), 1u);
  // The adder made no call besides the one XPRSaddrows64.
  EXPECT_EQ(xprs_test::journal().size(), 1u);
  const auto call = xprs_test::calls("XPRSaddrows64").at(0);
  EXPECT_EQ(call.integer("nrows"), 2);
  EXPECT_EQ(call.integer("ncoefs"), 3);
  EXPECT_EQ(call.text("rowtype"), "GE");
  EXPECT_EQ(call.reals("rhs"), (std::vector<double>{-3.0, 1.0}));
  // No range array is passed for these rows.
  EXPECT_TRUE(call.isNull("rng"));
  // Where each row's entries begin: row 0 at 0, and row 1 after row 0's two entries.
  EXPECT_EQ(call.ints("start"), (std::vector<int>{0, 2}));
  EXPECT_EQ(call.ints("colind"), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(call.reals("rowcoef"), (std::vector<double>{1.0, 2.0, 1.0}));
  // The state's linear-row list, row basis and row infeasibility each gained one item per new row.
  EXPECT_EQ(data->linRows->size(), 2);
  EXPECT_EQ(data->rowBasis->itemCount(), 2);
  EXPECT_EQ(data->rowInfeasible->itemCount(), 2);
}

TEST_F(LinConstrAdderTest, RowsContinueAfterEveryEarlierRow) {
  addVariables(2);
  const auto batch = rowsOver({{0}}, {denseVector({1.0})}, {0.0}, {1}).build();
  // The first add takes row 0 and leaves the row count at 1.
  dvn::LinConstrAdder(data).add(batch);
  // Rows of another kind take positions from the same row range.
  data->rows->count += 2;
  // With the count raised to 3, the next linear row is 3, and the linear-row list records that
  // position as its second entry.
  expectRange(dvn::LinConstrAdder(data).add(batch), 3, 1);
  EXPECT_EQ(data->linRows->at(1), 3);
}

TEST_F(LinConstrAdderTest, MissingVectorGivesAnEmptyRow) {
  addVariables(1);
  // Variables, a constant and a type are given, but no coefficient vector.
  const auto batch = ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
                         .symbols({variables(variableSpace(), {0})})
                         .constants({4.0})
                         .types({1})
                         .build();
  dvn::LinConstrAdder(data).add(batch);
  const auto row = model().rows.at(0);
  EXPECT_TRUE(row.cols.empty());
  // Constant 4 becomes right-hand side -4 and type 1 becomes L, while the row itself has no
  // entries.
  EXPECT_EQ(row.rhs, -4.0);
  EXPECT_EQ(row.type, 'L');
}

TEST_F(LinConstrAdderTest, RepeatedColumnsReachTheOptimiserUnmerged) {
  addVariables(2);
  // Column 1 appears twice, with coefficients 2 and 3.
  const auto batch = rowsOver({{1, 1, 0}}, {denseVector({2.0, 3.0, 1.0})}, {0.0}, {1}).build();
  dvn::LinConstrAdder(data).add(batch);
  const auto call = xprs_test::calls("XPRSaddrows64").back();
  EXPECT_EQ(call.ints("colind"), (std::vector<int>{1, 1, 0}));
  // At x = (10, 100) the activity is 2·100 + 3·100 + 1·10 = 510, so both entries for column 1
  // count.
  EXPECT_DOUBLE_EQ(xprs_test::rowActivity(prob(), 0, {10.0, 100.0}), 510.0);
}

// A list of variables that keeps no array of its indices: the even columns 0, 2, 4.
class EvenColumns : public ezo::idx::AbstractList {
 public:
  unsigned char kind() const override { return ezo::idx::kUnordered; }
  ezo::Index size() const override { return 3; }
  ezo::Index at(ezo::Index i) const override { return 2 * i; }
  // No array is offered, so positions must be mapped through at(): position 2 gives column 4 and
  // position 0 gives column 0.
  ezo::View<const std::vector<int>> vector() const override { return {}; }
};

struct ListKindCase {
  const char* what;
  std::function<ezo::idx::List()> list;  // three variables
  std::vector<int> columns;              // those at positions 2 and 0
};

class ListKindTest : public LinConstrAdderTest, public ::testing::WithParamInterface<ListKindCase> {
 protected:
  ezo::opt::ConstraintContainer rowOverPositions(std::vector<int> positions) {
    const std::vector<double> ones(positions.size(), 1.0);
    // The sparse vector's declared length 4 exceeds the three variables, yet positions {2, 0} are
    // accepted, so only the stored positions are checked against the list.
    return ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
        .symbols({ezo::math::Symbol<double>::makeVariables(variableSpace(), GetParam().list())})
        .coefficients({sparseVector(4, std::move(positions), ones)})
        .constants({0.0})
        .types({0})
        .build();
  }
};

// Positions map to columns through whatever kind of list holds the item's variables, and a
// position past the list is refused before any row is added.
TEST_P(ListKindTest, PositionsMapThroughTheList) {
  addVariables(6);
  xprs_test::clearJournal();
  dvn::LinConstrAdder(data).add(rowOverPositions({2, 0}));
  ASSERT_EQ(xprs_test::callCount("XPRSaddrows64"), 1u);
  // For the range 3, 4, 5, positions 2 and 0 give columns 5 and 3.
  EXPECT_EQ(xprs_test::calls("XPRSaddrows64")[0].ints("colind"), GetParam().columns);

  xprs_test::clearJournal();
  // Position 3 lies past the three variables and must be refused, even though position 0 before it
  // is valid.
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] {
              dvn::LinConstrAdder(data).add(rowOverPositions({0, 3}));
            }),
            "Support Error: Input not supported");
  EXPECT_TRUE(xprs_test::journal().empty());
  // Only the row from the first add is counted.
  EXPECT_EQ(data->rows->count, 1);
}

// Case names come from what, with spaces turned to underscores, such as without_array.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListKindTest,
    ::testing::Values(ListKindCase{"range", [] { return support::rangeList(3, 3); }, {5, 3}},
                      ListKindCase{"ascending",
                                   [] {
                                     return support::ascendingList({0, 2, 4});
                                   },
                                   {4, 0}},
                      ListKindCase{"unordered",
                                   [] {
                                     return support::unorderedList({5, 1, 3});
                                   },
                                   {3, 5}},
                      ListKindCase{"without array",
                                   [] { return ezo::idx::List(std::make_shared<EvenColumns>()); },
                                   {4, 0}}),
    NamedByWhat());

// Rows whose coefficient vectors lend their positions from arrays they share, as the host
// library's vectors of one length do: the columns come from each row's own variables, whatever
// array of positions came before.
struct SharedPositionsCase {
  const char* what;
  std::vector<int> firstPositions;   // of the first row, over the variables (5, 3, 1)
  std::vector<int> secondPositions;  // of the second row, over the variables (0, 2, 4)
  bool shared;                       // the second row lends the first row's array
  // Expected columns over both rows, the first row's entries first.
  std::vector<int> columns;
};

class SharedPositionsTest : public LinConstrAdderTest,
                            public ::testing::WithParamInterface<SharedPositionsCase> {};

TEST_P(SharedPositionsTest, EachRowMapsThroughItsOwnVariables) {
  addVariables(6);
  const auto first = std::make_shared<const std::vector<int>>(GetParam().firstPositions);
  // When shared, both vectors point at one array, yet the second row's columns must still come
  // from its own variables (0, 2, 4).
  const auto second = GetParam().shared
                          ? first
                          : std::make_shared<const std::vector<int>>(GetParam().secondPositions);
  // Every coefficient is 1; only the position array differs between rows.
  const auto vectorOver = [](const std::shared_ptr<const std::vector<int>>& positions) {
    return ezo::math::Vector<double>(std::make_shared<tovi::batch::HostVector>(
        std::vector<double>(positions->size(), 1.0), positions));
  };
  const auto batch =
      rowsOver({{5, 3, 1}, {0, 2, 4}}, {vectorOver(first), vectorOver(second)}, {0.0, 0.0}, {1, 1})
          .build();
  xprs_test::clearJournal();
  dvn::LinConstrAdder(data).add(batch);
  ASSERT_EQ(xprs_test::callCount("XPRSaddrows64"), 1u);
  EXPECT_EQ(xprs_test::calls("XPRSaddrows64")[0].ints("colind"), GetParam().columns);
}

// For one array out of order, positions 2, 0, 1 give columns 1, 5, 3 over (5, 3, 1) and 4, 0, 2
// over (0, 2, 4).
INSTANTIATE_TEST_SUITE_P(
    Positions, SharedPositionsTest,
    ::testing::Values(
        SharedPositionsCase{"one array in order", {0, 1, 2}, {}, true, {5, 3, 1, 0, 2, 4}},
        SharedPositionsCase{
            "in order then reversed", {0, 1, 2}, {2, 1, 0}, false, {5, 3, 1, 4, 2, 0}},
        SharedPositionsCase{
            "reversed then in order", {2, 1, 0}, {0, 1, 2}, false, {1, 3, 5, 0, 2, 4}},
        SharedPositionsCase{"one array out of order", {2, 0, 1}, {}, true, {1, 5, 3, 4, 0, 2}},
        SharedPositionsCase{"a shorter array", {0, 1, 2}, {0, 1}, false, {5, 3, 1, 0, 2}}),
    NamedByWhat());

// A shared array of positions in order that reaches past a later row's variables is refused
// there, before any row is added.
TEST_F(LinConstrAdderTest, SharedPositionsPastARowsVariablesAreRefused) {
  addVariables(6);
  const auto positions = std::make_shared<const std::vector<int>>(std::vector<int>{0, 1, 2});
  const auto vector = ezo::math::Vector<double>(
      std::make_shared<tovi::batch::HostVector>(std::vector<double>{1.0, 1.0, 1.0}, positions));
  // The second row has only two variables, so position 2 of the shared array has nothing to map
  // to.
  const auto batch = rowsOver({{5, 3, 1}, {0, 2}}, {vector, vector}, {0.0, 0.0}, {1, 1}).build();
  xprs_test::clearJournal();
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { dvn::LinConstrAdder(data).add(batch); }),
            "Support Error: Input not supported");
  EXPECT_TRUE(xprs_test::journal().empty());
  // The first, valid row was not added either: the whole batch is refused before any row.
  EXPECT_EQ(data->rows->count, 0);
}

TEST_F(LinConstrAdderTest, RowBasisIsCopiedAtTheNewRows) {
  addVariables(1);
  dvn::LinConstrAdder(data).add(rowsOver({{0}}, {denseVector({1.0})}, {0.0}, {0}).build());
  auto builder = rowsOver({{0}, {0}}, {denseVector({1.0}), denseVector({1.0})}, {0.0, 0.0}, {0, 1});
  // These basis values belong to the second batch's rows, which become rows 1 and 2 after the
  // first add's row 0.
  builder.basis({1, 2});
  dvn::LinConstrAdder(data).add(builder.build());
  // Read at rows 1 and 2, not 0 and 1, so the basis is placed at the new rows' positions.
  EXPECT_EQ(data->rowBasis->get(1, 0), 1);
  EXPECT_EQ(data->rowBasis->get(2, 0), 2);
}

// Batches the adder refuses before the mutex, with nothing changed in the optimiser or the state.
struct RefusedRowsCase {
  const char* what;
  const char* expected;  // start of the exception text
};

class RefusedRowsTest : public LinConstrAdderTest,
                        public ::testing::WithParamInterface<RefusedRowsCase> {
 protected:
  // Each case alters the second item, or one of the batch's arrays, while the first item stays
  // valid, so a refusal must also keep the valid first item out.
  ezo::opt::ConstraintContainer batchFor(const std::string& what) {
    const auto space = variableSpace();
    auto ok = [&](ezo::math::Symbol<double> symbol) {
      return ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
          .symbols({variables(space, {0}), std::move(symbol)})
          .coefficients({denseVector({1.0}), denseVector({1.0})})
          .constants({0.0, 0.0})
          .types({0, 0});
    };
    if (what == "single variable")
      return ok(support::var(space, 0)).build();
    if (what == "numeric value")
      return ok(support::num(2.0)).build();
    if (what == "expression")
      return ok(support::expression({support::num(1.0)})).build();
    // A variable list from a space other than the state's variable space.
    if (what == "other space")
      return ok(variables(space + 1000, {0})).build();
    if (what == "index past the variables") {
      // Position 2 lies past the item's single variable.
      return ok(variables(space, {0}))
          .coefficients({denseVector({1.0}), sparseVector(3, {2}, {1.0})})
          .build();
    }
    if (what == "negative index") {
      return ok(variables(space, {0}))
          .coefficients({denseVector({1.0}), support::rawVector(2, 1, {-1}, {1.0})})
          .build();
    }
    // Two positions with only one value; this is reported by a check rather than as unsupported
    // input.
    if (what == "values missing") {
      return ok(variables(space, {0, 1}))
          .coefficients({denseVector({1.0}), support::rawVector(2, 2, {0, 1}, {1.0})})
          .build();
    }
    if (what == "bad type")
      return ok(variables(space, {0})).types({0, 5}).build();
    // One symbol for two items; the next cases likewise shorten the constants or coefficients, or
    // give three names or one basis value for the two items.
    if (what == "one symbol short") {
      return ok(variables(space, {0})).symbols({variables(space, {0})}).build();
    }
    if (what == "constants short")
      return ok(variables(space, {0})).constants({1.0}).build();
    if (what == "coefficients short") {
      return ok(variables(space, {0})).coefficients({denseVector({1.0})}).build();
    }
    if (what == "names long")
      return ok(variables(space, {0})).names({"a", "b", "c"}).build();
    if (what == "basis short")
      return ok(variables(space, {0})).basis({1}).build();
    // Guards against a case name in the instantiation that no branch builds.
    throw std::logic_error("unknown case");
  }
};

TEST_P(RefusedRowsTest, NothingChanges) {
  addVariables(2);
  // One valid row first, so the checks below can tell that every count stays at 1.
  dvn::LinConstrAdder(data).add(rowsOver({{1}}, {denseVector({1.0})}, {0.0}, {0}).build());
  xprs_test::clearJournal();
  // Catches the common exception type, so both Support and Check errors are read.
  const std::string text =
      raised<ezo::Exception>([&] { dvn::LinConstrAdder(data).add(batchFor(GetParam().what)); });
  // rfind at 0 tests that the text starts with the expected prefix; the full text is printed on
  // failure.
  EXPECT_EQ(text.rfind(GetParam().expected, 0), 0u) << text;
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_EQ(model().rows.size(), 1u);
  EXPECT_EQ(data->rows->count, 1);
  EXPECT_EQ(data->linRows->size(), 1);
  EXPECT_EQ(data->rowBasis->itemCount(), 1);
  // The mutex is free again after the refused add.
  EXPECT_TRUE(mutexFree());
}

INSTANTIATE_TEST_SUITE_P(
    Batches, RefusedRowsTest,
    ::testing::Values(RefusedRowsCase{"single variable", "Support Error: Input not supported"},
                      RefusedRowsCase{"numeric value", "Support Error: Input not supported"},
                      RefusedRowsCase{"expression", "Support Error: Input not supported"},
                      RefusedRowsCase{"other space", "Support Error: Input not supported"},
                      RefusedRowsCase{"index past the variables",
                                      "Support Error: Input not supported"},
                      RefusedRowsCase{"negative index", "Support Error: Input not supported"},
                      RefusedRowsCase{"values missing", "Check Error"},
                      RefusedRowsCase{"bad type", "Support Error: Domain type not supported."},
                      RefusedRowsCase{"one symbol short", "Support Error: Input not supported"},
                      RefusedRowsCase{"constants short", "Support Error: Input not supported"},
                      RefusedRowsCase{"coefficients short", "Support Error: Input not supported"},
                      RefusedRowsCase{"names long", "Support Error: Input not supported"},
                      RefusedRowsCase{"basis short", "Check Error"}),
    NamedByWhat());

}  // namespace
}  // namespace loading_test
