/*
 * Checks the quadratic constraint and objective adders against the journal of optimiser calls and
 * the resulting model. It covers how each item's term positions are mapped to problem columns and
 * ordered, and how off-diagonal and diagonal terms are scaled for rows and for the objective. It
 * also covers how quadratic and linear rows share row positions and basis storage, when an
 * objective is refused because another exists, and that each refused batch leaves the journal,
 * rows, basis, objective and mutex unchanged. Triplet and tripletsOf turn a recorded call's col1,
 * col2 and coef arrays into comparable triples, and the QuadAdderTest helpers build the recurring
 * batches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adder_fixture.h"
#include "ezo/exception.h"
#include "ezo/opt/exception.h"

namespace loading_test {
namespace {

using support::ConstraintBatchBuilder;
using support::denseVector;
using support::tripletMatrix;
using support::variables;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;

// Defaulted equality lets whole vectors of triples be compared; the stream operator prints them in
// failure messages.
struct Triplet {
  int first;
  int second;
  double value;
  bool operator==(const Triplet&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Triplet& t) {
  return out << "(" << t.first << ", " << t.second << ", " << t.value << ")";
}

// Zips the three arrays by the length of coef; at() throws if a column array is shorter.
std::vector<Triplet> tripletsOf(const xprs_test::Call& call) {
  const auto first = call.ints("col1");
  const auto second = call.ints("col2");
  const auto& values = call.reals("coef");
  std::vector<Triplet> out;
  for (std::size_t k = 0; k < values.size(); ++k) {
    out.push_back({first.at(k), second.at(k), values[k]});
  }
  return out;
}

const std::string kMultiple =
    "Support Error: Multiple objectives only supported with linear objectives.";

class QuadAdderTest : public AdderTest {
 protected:
  // Items over the variables (7, 3) with the Part's terms (0, 1, 2), (1, 0, 4), (1, 1, 3).
  ConstraintBatchBuilder partExample(Dom domain, int type) {
    ConstraintBatchBuilder builder(Fn::kQuadratic, domain);
    // Positions 0 and 1 of the item are columns 7 and 3, so at least eight variables must exist.
    builder.symbols({variables(variableSpace(), {7, 3})})
        .quadraticTerms({tripletMatrix(2, 2, {0, 1, 1}, {1, 0, 1}, {2.0, 4.0, 3.0})})
        .types({type});
    return builder;
  }

  // n identical items over columns 0 and 1, with no terms, coefficients or constants, each of type
  // 1.
  ConstraintBatchBuilder rows(int n) {
    ConstraintBatchBuilder builder(Fn::kQuadratic, Dom::kStaticBounded);
    builder
        .symbols(std::vector<ezo::math::Symbol<double>>(static_cast<std::size_t>(n),
                                                        variables(variableSpace(), {0, 1})))
        .types(std::vector<int>(static_cast<std::size_t>(n), 1));
    return builder;
  }

  // A one-term linear objective on column 0, used to test mixing it with quadratic objectives.
  ezo::opt::ConstraintContainer linearObjective() {
    return ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
        .linearParts(variableSpace(), {{{0}, {1.0}, 0.0}})
        .types({0})
        .build();
  }
};

TEST_F(QuadAdderTest, ConstraintTermsAreSwappedAndHalvedAfterMapping) {
  addVariables(8);
  xprs_test::clearJournal();
  const auto batch = partExample(Dom::kStaticBounded, 1)
                         .coefficients({denseVector({1.0, -1.0})})
                         .constants({2.0})
                         .names({"q"})
                         .build();

  // One row, starting at position 0.
  expectRange(dvn::QuadConstrAdder(data).add(batch), 0, 1);

  const auto rowsCall = xprs_test::calls("XPRSaddrows64").at(0);
  EXPECT_EQ(rowsCall.text("rowtype"), "L");
  // The constant 2 is moved to the right-hand side as -2.
  EXPECT_EQ(rowsCall.reals("rhs"), (std::vector<double>{-2.0}));
  // The linear part keeps the item's column order, 7 then 3.
  EXPECT_EQ(rowsCall.ints("colind"), (std::vector<int>{7, 3}));
  const auto quad = xprs_test::calls("XPRSaddqmatrix64");
  ASSERT_EQ(quad.size(), 1u);
  EXPECT_EQ(quad[0].integer("row"), 0);
  // (0, 1, 2.0) maps to columns (7, 3), is ordered to (3, 7) and halved to 1.0. (1, 0, 4.0) also
  // becomes (3, 7), halved to 2.0. The diagonal (3, 3, 3.0) is kept. Row entries are not merged.
  EXPECT_EQ(tripletsOf(quad[0]), (std::vector<Triplet>{{3, 7, 1.0}, {3, 7, 2.0}, {3, 3, 3.0}}));
  EXPECT_EQ(model().rows.at(0).name, "q");
  EXPECT_EQ(data->quadRows->size(), 1);
  EXPECT_EQ(data->linRows->size(), 0);
  // A single quadratic row is enough to make the problem no longer linear-only.
  EXPECT_FALSE(data->isLinearOnly());
}

TEST_F(QuadAdderTest, ObjectiveSumsEachPairOnceWithTheDiagonalDoubled) {
  addVariables(8);
  xprs_test::clearJournal();
  const auto batch = partExample(Dom::kSense, 1)
                         .coefficients({denseVector({0.0, 5.0})})
                         .constants({1.5})
                         .names({"cost"})
                         .build();

  expectRange(dvn::QuadObjAdder(data).add(batch), 0, 1);

  // (7, 3, 2.0) and (3, 7, 4.0) are one entry of the symmetric matrix: 6 x3 x7 in 0.5 x'Qx.
  const auto quad = xprs_test::calls("XPRSchgmqobj64");
  ASSERT_EQ(quad.size(), 1u);
  // The diagonal (3, 3, 3.0) is doubled to 6.0 because of the 0.5 factor in 0.5 x'Qx.
  EXPECT_EQ(tripletsOf(quad[0]), (std::vector<Triplet>{{3, 7, 6.0}, {3, 3, 6.0}}));
  const auto m = model();
  // Type 1 on a sense maps to maximise.
  EXPECT_EQ(m.sense, XPRS_OBJ_MAXIMIZE);
  EXPECT_EQ(m.objectives.at(0).coefs.at(3), 5.0);
  // The objective's constant is stored negated.
  EXPECT_EQ(m.objectives.at(0).negatedConstant, -1.5);
  EXPECT_EQ(m.objectives.at(0).name, "cost");
  EXPECT_EQ(data->quadObj->size(), 1);
  // 2 x7 x3 + 4 x3 x7 + 3 x3^2 + 5 x3 + 1.5 at x3 = 2, x7 = -1.
  std::vector<double> x(8, 0.0);
  x[3] = 2.0;
  x[7] = -1.0;
  // 2(-1)(2) + 4(2)(-1) = -12, 3(2^2) = 12, 5(2) = 10, and the constant is 1.5.
  EXPECT_DOUBLE_EQ(xprs_test::objectiveValue(prob(), 0, x), -12.0 + 12.0 + 10.0 + 1.5);
}

TEST_F(QuadAdderTest, RepeatedPairsInTheObjectiveAddUp) {
  addVariables(2);
  auto builder = ConstraintBatchBuilder(Fn::kQuadratic, Dom::kSense);
  // Positions 0 and 2 both name column 1, so terms on different positions merge into the same
  // entry.
  builder.symbols({variables(variableSpace(), {1, 0, 1})})
      .quadraticTerms(
          {tripletMatrix(3, 3, {0, 2, 0, 1, 2}, {0, 2, 2, 0, 1}, {1.0, 2.0, 4.0, 1.0, 0.5})})
      .types({0});
  dvn::QuadObjAdder(data).add(builder.build());
  const auto quad = xprs_test::calls("XPRSchgmqobj64").at(0);
  // x1^2 + 2 x1^2 + 4 x1^2 = 7 x1^2, and x0 x1 + 0.5 x1 x0 = 1.5 x0 x1.
  EXPECT_EQ(tripletsOf(quad), (std::vector<Triplet>{{1, 1, 14.0}, {0, 1, 1.5}}));
  // At x0 = 2, x1 = 3: 7 * 9 + 1.5 * 6 = 72.
  EXPECT_DOUBLE_EQ(xprs_test::objectiveValue(prob(), 0, {2.0, 3.0}), 7.0 * 9.0 + 1.5 * 6.0);
}

// Each quadratic row gets its own matrix call even with zero terms, one call per row in row order.
TEST_F(QuadAdderTest, RowsWithoutMatricesStillMakeTheirCalls) {
  addVariables(2);
  xprs_test::clearJournal();
  expectRange(dvn::QuadConstrAdder(data).add(rows(2).build()), 0, 2);
  const auto quad = xprs_test::calls("XPRSaddqmatrix64");
  ASSERT_EQ(quad.size(), 2u);
  EXPECT_EQ(quad[0].integer("row"), 0);
  EXPECT_EQ(quad[1].integer("row"), 1);
  EXPECT_EQ(quad[0].integer("ncoefs"), 0);
  EXPECT_EQ(quad[1].integer("ncoefs"), 0);
}

TEST_F(QuadAdderTest, QuadraticAndLinearRowsShareThePositionsOfRows) {
  addVariables(2);
  const auto linear = [&](std::vector<int> basis) {
    auto builder = ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded);
    builder.linearParts(variableSpace(), {{{0}, {1.0}, 0.0}}).types({0}).basis(std::move(basis));
    return dvn::LinConstrAdder(data).add(builder.build());
  };
  // A linear row at position 0 with basis status 1.
  expectRange(linear({1}), 0, 1);
  // Basis statuses of a quadratic batch are not read.
  expectRange(dvn::QuadConstrAdder(data).add(rows(2).basis({2, 2}).build()), 1, 2);
  // The next linear row continues at position 3, after the quadratic ones.
  expectRange(linear({3}), 3, 1);
  EXPECT_EQ(data->linRows->size(), 2);
  EXPECT_EQ(data->linRows->at(1), 3);
  EXPECT_EQ(data->quadRows->size(), 2);
  EXPECT_EQ(data->quadRows->at(0), 1);
  // Basis and infeasibility storage cover all four rows, whether linear or quadratic.
  EXPECT_EQ(data->rowBasis->itemCount(), 4);
  EXPECT_EQ(data->rowInfeasible->itemCount(), 4);
  EXPECT_EQ(data->rowBasis->get(0, 0), 1);
  EXPECT_EQ(data->rowBasis->get(1, 0), 0);
  EXPECT_EQ(data->rowBasis->get(3, 0), 3);
}

TEST_F(QuadAdderTest, OnlyObjectiveOfItsProblem) {
  addVariables(8);
  const auto objective = partExample(Dom::kSense, 0).build();
  auto two = ConstraintBatchBuilder(Fn::kQuadratic, Dom::kSense);
  two.symbols({variables(variableSpace(), {0}), variables(variableSpace(), {1})}).types({0, 0});
  // Two items in one sense batch are refused, even with no objective present yet.
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { dvn::QuadObjAdder(data).add(two.build()); }),
            kMultiple);
  dvn::QuadObjAdder(data).add(objective);
  xprs_test::clearJournal();
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { dvn::QuadObjAdder(data).add(objective); }),
            kMultiple);
  // Once a quadratic objective exists, a linear one is refused too; none of the refusals reaches
  // the optimiser.
  EXPECT_EQ(
      raised<ezo::opt::SupportException>([&] { dvn::LinObjAdder(data).add(linearObjective()); }),
      kMultiple);
  EXPECT_TRUE(xprs_test::journal().empty());
}

TEST_F(QuadAdderTest, NoQuadraticObjectiveAfterALinearOne) {
  addVariables(8);
  dvn::LinObjAdder(data).add(linearObjective());
  xprs_test::clearJournal();
  EXPECT_EQ(raised<ezo::opt::SupportException>(
                [&] { dvn::QuadObjAdder(data).add(partExample(Dom::kSense, 0).build()); }),
            kMultiple);
  EXPECT_TRUE(xprs_test::journal().empty());
  // The refused quadratic objective leaves no entry beside the linear one.
  EXPECT_EQ(data->quadObj->size(), 0);
}

// Batches refused before the optimiser is called: nothing changes.
struct RefusedCase {
  // Selects the single change that builderFor applies to an otherwise valid batch.
  const char* what;
  const char* expected;  // start of the exception text
};

class RefusedQuadTest : public QuadAdderTest, public ::testing::WithParamInterface<RefusedCase> {
 protected:
  // The default batch is valid for both domains; each case below changes exactly one part of it.
  ConstraintBatchBuilder builderFor(const std::string& what, Dom domain) {
    const auto space = variableSpace();
    ConstraintBatchBuilder builder(Fn::kQuadratic, domain);
    builder.symbols({variables(space, {0, 1})})
        .quadraticTerms({tripletMatrix(2, 2, {0}, {1}, {1.0})})
        .coefficients({denseVector({1.0, 1.0})})
        .constants({0.0})
        .types({0});
    // An offset of 1000 gives a space that differs from the variables' space.
    if (what == "other space")
      builder.symbols({variables(space + 1000, {0, 1})});
    // A single variable symbol is refused where a variable list is expected.
    if (what == "single variable")
      builder.symbols({support::var(space, 0)});
    if (what == "term past the variables") {
      // Column position 2 is past the item's two variables.
      builder.quadraticTerms({tripletMatrix(2, 2, {0}, {2}, {1.0})});
    }
    if (what == "negative term position") {
      builder.quadraticTerms({tripletMatrix(2, 2, {-1}, {0}, {1.0})});
    }
    if (what == "term arrays differ") {
      // Row and column arrays of different lengths are rejected when the matrix is built, with a
      // check error rather than a support error.
      builder.quadraticTerms({tripletMatrix(2, 2, {0, 1}, {1}, {1.0, 2.0})});
    }
    // Column 5 lies beyond the two variables the problem has.
    if (what == "term column past the problem")
      builder.symbols({variables(space, {0, 5})});
    if (what == "matrices long") {
      // Two matrices are given for one item.
      builder.quadraticTerms({tripletMatrix(2, 2, {0}, {1}, {1.0}), ezo::math::Matrix<double>()});
    }
    if (what == "linear past the variables")
      builder.coefficients({denseVector({1.0, 1.0, 1.0})});
    if (what == "bad type")
      builder.types({domain == Dom::kSense ? 2 : 3});
    if (what == "names long")
      builder.names({"a", "b"});
    return builder;
  }
};

TEST_P(RefusedQuadTest, RowsChangeNothing) {
  addVariables(2);
  xprs_test::clearJournal();
  const std::string text = raised<ezo::Exception>([&] {
    dvn::QuadConstrAdder(data).add(builderFor(GetParam().what, Dom::kStaticBounded).build());
  });
  // rfind at position 0 tests that the text starts with the expected prefix.
  EXPECT_EQ(text.rfind(GetParam().expected, 0), 0u) << text;
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_TRUE(model().rows.empty());
  EXPECT_EQ(data->rows->count, 0);
  EXPECT_EQ(data->quadRows->size(), 0);
  // The refused batch leaves no basis entries, so row storage stays aligned with the row count.
  EXPECT_EQ(data->rowBasis->itemCount(), 0);
  EXPECT_TRUE(mutexFree());
}

TEST_P(RefusedQuadTest, ObjectiveChangesNothing) {
  addVariables(2);
  xprs_test::clearJournal();
  const std::string text = raised<ezo::Exception>(
      [&] { dvn::QuadObjAdder(data).add(builderFor(GetParam().what, Dom::kSense).build()); });
  EXPECT_EQ(text.rfind(GetParam().expected, 0), 0u) << text;
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_TRUE(model().quadObjective.empty());
  // The sense stays at minimise, so no part of the refused batch was applied.
  EXPECT_EQ(model().sense, XPRS_OBJ_MINIMIZE);
  EXPECT_FALSE(data->hasObjective());
  EXPECT_TRUE(mutexFree());
}

INSTANTIATE_TEST_SUITE_P(
    Batches, RefusedQuadTest,
    ::testing::Values(
        RefusedCase{"other space", "Support Error: Input not supported"},
        RefusedCase{"single variable", "Support Error: Input not supported"},
        RefusedCase{"term past the variables", "Support Error: Input not supported"},
        RefusedCase{"negative term position", "Support Error: Input not supported"},
        RefusedCase{"term arrays differ",
                    "Check Error (4): 'cols.size()' (which is 1) must be equal to"},
        RefusedCase{"term column past the problem", "Support Error: Input not supported"},
        RefusedCase{"matrices long", "Support Error: Input not supported"},
        RefusedCase{"linear past the variables", "Support Error: Input not supported"},
        RefusedCase{"bad type", "Support Error: Domain type not supported."},
        RefusedCase{"names long", "Support Error: Input not supported"}),
    NamedByWhat());

// Column 5 does not exist; the refusal must come before type 1 would have switched the sense to
// maximise.
TEST_F(QuadAdderTest, ObjectiveWithAMissingColumnLeavesTheSenseAlone) {
  addVariables(2);
  xprs_test::clearJournal();
  auto builder = ConstraintBatchBuilder(Fn::kQuadratic, Dom::kSense);
  builder.symbols({variables(variableSpace(), {0, 1, 5})})
      .quadraticTerms({tripletMatrix(3, 3, {0}, {1}, {1.0})})
      .coefficients({denseVector({0.0, 0.0, 1.0})})
      .types({1});
  EXPECT_EQ(
      raised<ezo::opt::SupportException>([&] { dvn::QuadObjAdder(data).add(builder.build()); }),
      "Support Error: Input not supported");
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_EQ(model().sense, XPRS_OBJ_MINIMIZE);
  EXPECT_FALSE(data->hasObjective());
}

TEST_F(QuadAdderTest, LinearPartIsReadFromId2) {
  addVariables(2);
  auto builder = ConstraintBatchBuilder(Fn::kQuadratic, Dom::kStaticBounded);
  builder.symbols({variables(variableSpace(), {1, 0})})
      .coefficients({denseVector({2.0, 3.0})})
      .types({2});
  // A linear function's id 1 holds nothing here: a quadratic function's id 1 is its matrix.
  builder.functionEntry(
      1, support::hostContainer<ezo::math::Matrix<double>>({tripletMatrix(2, 2, {0}, {0}, {1.0})}));
  // Column 0 of the item is column 1, so the diagonal term is x1^2.
  dvn::QuadConstrAdder(data).add(builder.build());
  const auto row = model().rows.at(0);
  // The linear part keeps item order: coefficient 2 on column 1 and 3 on column 0.
  EXPECT_EQ(row.cols, (std::vector<int>{1, 0}));
  EXPECT_EQ(row.coefs, (std::vector<double>{2.0, 3.0}));
  // At x0 = 1, x1 = 2: 2 * 2 + 3 * 1 + 2^2 = 11; the row's diagonal term is neither halved nor
  // doubled.
  EXPECT_DOUBLE_EQ(xprs_test::rowActivity(prob(), 0, {1.0, 2.0}), 4.0 + 3.0 + 4.0);
}

}  // namespace
}  // namespace loading_test
