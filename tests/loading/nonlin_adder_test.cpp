/*
 * Tests for dvn::NonlinConstrAdder and dvn::NonlinObjAdder, which turn batches of expression
 * symbols into optimiser rows with formulas attached. Constraint batches become rows with no
 * linear coefficients, plus one formula call with a start index per formula. Linear calls inside
 * an expression add auxiliary columns and equality rows after the batch's own rows. An objective
 * becomes a free column with objective coefficient 1 and an equality row linking it to its
 * formula, and it excludes any other objective. Parameterised cases check refused, malformed and
 * unstarted inputs; each must raise with the expected message, make no recorded optimiser call,
 * and leave rows, columns, objective flags and the mutex unchanged.
 */
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "adder_fixture.h"
#include "ezo/exception.h"
#include "ezo/math/linear_function.h"
#include "ezo/opt/exception.h"
#include "support/expression_evaluation.h"

namespace loading_test {
namespace {

using ezo::math::Symbol;
using support::ConstraintBatchBuilder;
using support::hostCall;
using support::num;
using support::var;
using support::variables;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;
namespace tag = support::tag;

// Wraps a postfix sequence of symbols (operands first, then the calls that use them) into a single
// expression symbol.
Symbol<double> expr(std::vector<Symbol<double>> symbols) {
  return Symbol<double>::makeExpression(ezo::math::ExpressionSymbol<double>(std::move(symbols)));
}

// Holds no state of its own; each test adds the variables it needs and reaches the shared problem
// through the AdderTest fixture.
class NonlinAdderTest : public AdderTest {
 protected:
  // Returns the variable symbol for `column` in the fixture's variable space; no check that the
  // column exists happens here.
  Symbol<double> x(int column) const { return var(variableSpace(), column); }

  // Builds constraint items: identity function of each expression, with a static bounded domain
  // whose type gives the row type.
  ConstraintBatchBuilder constraints(std::vector<Symbol<double>> expressions,
                                     std::vector<int> types) {
    ConstraintBatchBuilder builder(Fn::kIdentity, Dom::kStaticBounded);
    builder.symbols(std::move(expressions)).types(std::move(types));
    return builder;
  }

  // Builds objective items: identity function of each expression, with sense domain types.
  ConstraintBatchBuilder objective(std::vector<Symbol<double>> expressions,
                                   std::vector<int> senses) {
    ConstraintBatchBuilder builder(Fn::kIdentity, Dom::kSense);
    builder.symbols(std::move(expressions)).types(std::move(senses));
    return builder;
  }

  // Adds one linear row on x0 with type 1, so nonlinear rows can be checked against a row that
  // came earlier.
  ezo::idx::List addLinearRow() {
    return dvn::LinConstrAdder(data).add(ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
                                             .linearParts(variableSpace(), {{{0}, {1.0}, 0.0}})
                                             .types({1})
                                             .build());
  }
};

// Both constraints of a batch go into one row call and one formula call.
TEST_F(NonlinAdderTest, OneFormulaCallWithTheStartsOfEveryFormula) {
  addVariables(2);
  xprs_test::clearJournal();
  // 3 symbols, 4 tokens; 5 symbols, 7 tokens.
  const auto batch = constraints({expr({x(0), x(1), hostCall(tag::kAdd, 2)}),
                                  expr({x(0), x(1), hostCall(tag::kMultiply, 2),
                                        hostCall(tag::kSin), hostCall(tag::kNegate)})},
                                 {0, 1})
                         .names({"g", "l"})
                         .build();

  // The first rows of a problem take indices 0 and 1.
  expectRange(dvn::NonlinConstrAdder(data).add(batch), 0, 2);

  const auto rows = xprs_test::calls("XPRSaddrows64");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].integer("nrows"), 2);
  EXPECT_EQ(rows[0].integer("ncoefs"), 0);
  // Type 0 becomes 'G' and type 1 becomes 'L'.
  EXPECT_EQ(rows[0].text("rowtype"), "GL");
  // Right-hand sides are 0 and there are no coefficients or ranges, so the formulas alone carry
  // each row's content.
  EXPECT_EQ(rows[0].reals("rhs"), (std::vector<double>{0.0, 0.0}));
  EXPECT_TRUE(rows[0].isNull("rng"));
  const auto formulas = xprs_test::calls("XPRSnlpaddformulas");
  ASSERT_EQ(formulas.size(), 1u);
  EXPECT_EQ(formulas[0].integer("nformulas"), 2);
  EXPECT_EQ(formulas[0].ints("rowind"), (std::vector<int>{0, 1}));
  // Formula starts are running token counts: 0, then 4 after the first formula, then 4 + 7 = 11
  // after the second.
  EXPECT_EQ(formulas[0].ints("formulastart"), (std::vector<int>{0, 4, 11}));
  EXPECT_EQ(formulas[0].integer("parsed"), 1);
  // Neither expression contains a linear call, so no auxiliary columns are added.
  EXPECT_EQ(xprs_test::callCount("XPRSaddcols64"), 0u);
  const auto m = model();
  EXPECT_EQ(m.rows.at(0).name, "g");
  EXPECT_EQ(m.rows.at(1).name, "l");
  EXPECT_TRUE(data->hasNonlinearTerms());
  EXPECT_FALSE(data->isLinearOnly());
}

// Nonlinear rows are numbered after the rows already present, and each kind of row keeps its own
// index list.
TEST_F(NonlinAdderTest, RowsFollowEarlierRowsAndKeepTheirOwnList) {
  addVariables(2);
  // Row 0 is linear, row 1 is the nonlinear row, and row 2 comes from the later linear batch.
  addLinearRow();
  expectRange(dvn::NonlinConstrAdder(data).add(
                  constraints({expr({x(0), hostCall(tag::kExp)})}, {2}).build()),
              1, 1);
  // A later linear batch's basis statuses land at its own rows.
  auto later = ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded);
  // Basis status 3 is given for the later batch's single row.
  later.linearParts(variableSpace(), {{{1}, {1.0}, 0.0}}).types({0}).basis({3});
  expectRange(dvn::LinConstrAdder(data).add(later.build()), 2, 1);
  // Only row 1 is listed as nonlinear; rows 0 and 2 are listed as linear.
  EXPECT_EQ(data->nonlinRows->size(), 1);
  EXPECT_EQ(data->nonlinRows->at(0), 1);
  EXPECT_EQ(data->linRows->size(), 2);
  EXPECT_EQ(data->linRows->at(1), 2);
  // Basis and infeasibility storage cover all three rows, including the nonlinear one, so row 2's
  // status sits at position 2 and not at 1.
  EXPECT_EQ(data->rowBasis->itemCount(), 3);
  EXPECT_EQ(data->rowInfeasible->itemCount(), 3);
  EXPECT_EQ(data->rowBasis->get(2, 0), 3);
}

// The second constraint is square(x0 - 2·x2 + 0.5) and the third is the bare linear call 4·x1;
// each linear call needs one auxiliary column and one row.
TEST_F(NonlinAdderTest, AuxiliaryColumnsAndRowsComeAfterTheBatchsRows) {
  addVariables(3);
  std::vector<Symbol<double>> withLinear =
      support::linearCall(variableSpace(), {0, 2}, support::denseVector({1.0, -2.0}), 0.5);
  // Puts the square call after the linear call's symbols, so the linear function is its operand.
  withLinear.push_back(hostCall(tag::kSquare));
  const auto batch =
      constraints(
          {expr({x(1), hostCall(tag::kCos)}), expr(withLinear),
           expr(support::linearCall(variableSpace(), {1}, support::denseVector({4.0}), 0.0))},
          {1, 1, 0})
          .build();
  xprs_test::clearJournal();

  // The batch's own rows are 0 to 2; the auxiliary rows come after them.
  expectRange(dvn::NonlinConstrAdder(data).add(batch), 0, 3);

  // One add-columns and one add-rows call for the auxiliary functions of the batch.
  const auto cols = xprs_test::calls("XPRSaddcols64");
  ASSERT_EQ(cols.size(), 1u);
  // Two auxiliary columns, one per linear call, with no objective coefficients.
  EXPECT_EQ(cols[0].integer("ncols"), 2);
  EXPECT_TRUE(cols[0].isNull("objcoef"));
  const auto m = model();
  // Three variables plus two auxiliary columns, and three constraint rows plus two auxiliary rows.
  ASSERT_EQ(m.columns.size(), 5u);
  ASSERT_EQ(m.rows.size(), 5u);
  // Row 3 reads x0 - 2·x2 - z3 = -0.5, which ties the auxiliary column 3 to the linear call with
  // its constant 0.5.
  EXPECT_EQ(m.rows.at(3).cols, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(m.rows.at(3).coefs, (std::vector<double>{1.0, -2.0, -1.0}));
  EXPECT_EQ(m.rows.at(3).rhs, -0.5);
  // Row 4 ties auxiliary column 4 to 4·x1.
  EXPECT_EQ(m.rows.at(4).cols, (std::vector<int>{1, 4}));
  const auto formulas = xprs_test::calls("XPRSnlpaddformulas").at(0);
  EXPECT_EQ(formulas.ints("type"), (std::vector<int>{22, 10, 12, 0, 10, 1, 31, 0, 10, 0}));
  EXPECT_EQ(formulas.reals("value"), (std::vector<double>{0, 1, 28, 0, 3, 2, 2, 0, 4, 0}));
  // The three batch rows are nonlinear, and the two auxiliary rows are counted as linear, starting
  // at row 3.
  EXPECT_EQ(data->nonlinRows->size(), 3);
  EXPECT_EQ(data->linRows->size(), 2);
  EXPECT_EQ(data->linRows->at(0), 3);
  EXPECT_EQ(data->rows->count, 5);
  EXPECT_EQ(data->columns->count, 5);
}

// A nonlinear objective f(x) becomes a new column z with objective coefficient 1 and a row f(x) -
// z = 0.
TEST_F(NonlinAdderTest, ObjectiveIsAFreeColumnAndAnEqualityRow) {
  addVariables(2);
  xprs_test::clearJournal();
  // Sense 1 with the name "profit" on the single item.
  const auto batch =
      objective({expr({x(0), x(1), hostCall(tag::kMultiply, 2)})}, {1}).names({"profit"}).build();

  expectRange(dvn::NonlinObjAdder(data).add(batch), 0, 1);

  const auto cols = xprs_test::calls("XPRSaddcols64");
  ASSERT_EQ(cols.size(), 1u);
  // One column, z, at index 2; its bounds ±1e20 leave it free.
  EXPECT_EQ(cols[0].integer("ncols"), 1);
  EXPECT_EQ(cols[0].reals("objcoef"), (std::vector<double>{1.0}));
  EXPECT_EQ(cols[0].reals("lb"), (std::vector<double>{-1e20}));
  EXPECT_EQ(cols[0].reals("ub"), (std::vector<double>{1e20}));
  const auto m = model();
  ASSERT_EQ(m.rows.size(), 1u);
  // The equality row holds only -z linearly; the formula attached to row 0 adds x0·x1.
  EXPECT_EQ(m.rows[0].type, 'E');
  EXPECT_EQ(m.rows[0].rhs, 0.0);
  EXPECT_EQ(m.rows[0].cols, (std::vector<int>{2}));
  EXPECT_EQ(m.rows[0].coefs, (std::vector<double>{-1.0}));
  // The item's sense is set on the problem, and the item's name ends up on the objective.
  EXPECT_EQ(m.sense, XPRS_OBJ_MAXIMIZE);
  EXPECT_EQ(m.objectives.at(0).coefs.at(2), 1.0);
  EXPECT_EQ(m.objectives.at(0).name, "profit");
  const auto formulas = xprs_test::calls("XPRSnlpaddformulas").at(0);
  EXPECT_EQ(formulas.ints("rowind"), (std::vector<int>{0}));
  // The formula has 3 symbols and 4 tokens.
  EXPECT_EQ(formulas.ints("formulastart"), (std::vector<int>{0, 4}));
  // f(x) - z = 0 at x = (2, 3), z = 6.
  EXPECT_DOUBLE_EQ(xprs_test::rowActivity(prob(), 0, {2.0, 3.0, 6.0}), 0.0);
  // The equality row linking z to the formula counts as a linear row.
  EXPECT_EQ(data->linRows->size(), 1);
  EXPECT_TRUE(data->hasObjective());
  EXPECT_TRUE(data->hasNonlinearTerms());
}

// Fixes the whole order of optimiser calls made for one named objective that contains a linear
// call.
TEST_F(NonlinAdderTest, ObjectiveCallsComeInTheirOrder) {
  addVariables(2);
  // Setting this control is a precondition for the names path, which starts by reading an integer
  // control.
  data->xprob->setIntControl(XPRS_MPSNAMELENGTH, 8);
  std::vector<Symbol<double>> withLinear =
      support::linearCall(variableSpace(), {0, 1}, support::denseVector({1.0, 2.0}), 0.0);
  withLinear.push_back(hostCall(tag::kExp));
  xprs_test::clearJournal();

  // Sense 0 and the name "f" on exp(x0 + 2·x1).
  dvn::NonlinObjAdder(data).add(objective({expr(withLinear)}, {0}).names({"f"}).build());

  // Names, the column z, the row f(x) - z = 0, the sense, then the formula with the auxiliary
  // column and row of its linear function.
  std::vector<std::string> functions;
  for (const auto& call : xprs_test::journal()) {
    functions.push_back(call.function);
  }
  EXPECT_EQ(functions,
            (std::vector<std::string>{"XPRSgetintcontrol", "XPRSaddnames", "XPRSaddcols64",
                                      "XPRSaddrows64", "XPRSchgobjsense", "XPRSaddcols64",
                                      "XPRSaddrows64", "XPRSnlpaddformulas"}));
}

// Without names the column z is the objective's first call: it counts from that call's success on.
struct UnnamedFailureCase {
  // Name of the optimiser call made to fail.
  const char* function;
  // Whether the objective still counts as present after that failure.
  bool counted;
};

// Runs an unnamed objective whose first or second optimiser call fails.
class UnnamedObjectiveFailureTest : public NonlinAdderTest,
                                    public ::testing::WithParamInterface<UnnamedFailureCase> {};

TEST_P(UnnamedObjectiveFailureTest, CountsFromItsColumnOn) {
  addVariables(2);
  const UnnamedFailureCase& c = GetParam();
  // Makes the named call fail with code 32 and the given text, which must reach the raised message
  // together with a trace of the call.
  xprs_test::injectFailure(c.function, 1, 32, "injected failure");
  EXPECT_EQ(
      raised<ezo::Exception>([&] {
        dvn::NonlinObjAdder(data).add(objective({expr({x(0), hostCall(tag::kExp)})}, {0}).build());
      }),
      std::string("Xpress (32): injected failure [Trace: ") + c.function + "]");
  // A failed column call leaves no objective; a failed row call comes after the column succeeded,
  // so the objective already counts.
  EXPECT_EQ(data->hasObjective(), c.counted);

  // A different objective takes the position only when the failed one never counted.
  const auto other = objective({expr({x(1), hostCall(tag::kSin)})}, {1}).build();
  // An objective that counts blocks a second one with the multiple-objectives refusal.
  if (c.counted) {
    EXPECT_EQ(raised<ezo::opt::SupportException>([&] { dvn::NonlinObjAdder(data).add(other); }),
              "Support Error: Multiple objectives only supported with linear objectives.");
  } else {
    // When the failed objective never counted, the new one takes index 0.
    expectRange(dvn::NonlinObjAdder(data).add(other), 0, 1);
    // Two variables plus the new z: the failed column call added no column.
    EXPECT_EQ(model().columns.size(), 3u);
    EXPECT_EQ(model().rows.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, UnnamedObjectiveFailureTest,
                         ::testing::Values(UnnamedFailureCase{"XPRSaddcols64", false},
                                           UnnamedFailureCase{"XPRSaddrows64", true}),
                         [](const auto& info) { return std::string(info.param.function); });

// A plain variable given as the objective item, instead of an expression, is rejected as a
// std::runtime_error.
TEST_F(NonlinAdderTest, ObjectiveItemOfAnotherKindIsAnInvalidVariant) {
  addVariables(2);
  xprs_test::clearJournal();
  std::string text;
  // Catches any std::exception so that the exact dynamic type can be compared below.
  try {
    dvn::NonlinObjAdder(data).add(objective({x(0)}, {0}).build());
  } catch (const std::exception& e) {
    // The exact type must be std::runtime_error, not a subclass such as ezo::Exception.
    EXPECT_EQ(typeid(e), typeid(std::runtime_error));
    text = e.what();
  }
  EXPECT_EQ(text, "Invalid variant option");
  // Read before anything is added.
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_FALSE(data->hasObjective());
  EXPECT_TRUE(mutexFree());
}

// Once a nonlinear objective exists, the nonlinear, linear and quadratic objective adders all
// refuse.
TEST_F(NonlinAdderTest, AfterTheNonlinearObjectiveNoOtherObjective) {
  addVariables(1);
  const auto nonlinear = objective({expr({x(0), hostCall(tag::kExp)})}, {0}).build();
  // exp(x0) becomes the only objective; the journal is then cleared so the refusals can be shown
  // to make no call.
  dvn::NonlinObjAdder(data).add(nonlinear);
  xprs_test::clearJournal();
  const std::string refused =
      "Support Error: Multiple objectives only supported with linear objectives.";
  const auto linear = ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                          .linearParts(variableSpace(), {{{0}, {1.0}, 0.0}})
                          .types({0})
                          .build();
  auto quadratic = ConstraintBatchBuilder(Fn::kQuadratic, Dom::kSense);
  quadratic.symbols({variables(variableSpace(), {0})}).types({0});
  // Adding the same nonlinear objective again is refused as well.
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { dvn::NonlinObjAdder(data).add(nonlinear); }),
            refused);
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { dvn::LinObjAdder(data).add(linear); }),
            refused);
  EXPECT_EQ(
      raised<ezo::opt::SupportException>([&] { dvn::QuadObjAdder(data).add(quadratic.build()); }),
      refused);
  EXPECT_TRUE(xprs_test::journal().empty());
}

// Two items in one batch, or one item when a linear objective already exists, are both refused
// before any call.
TEST_F(NonlinAdderTest, ObjectiveRefusedWhenAnotherExistsOrTwoAreGiven) {
  addVariables(1);
  const std::string refused =
      "Support Error: Multiple objectives only supported with linear objectives.";
  // The two-item batch is refused even though no objective exists yet.
  const auto two = objective({expr({x(0)}), expr({x(0)})}, {0, 0}).build();
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { dvn::NonlinObjAdder(data).add(two); }),
            refused);
  // A linear objective is added next, which is enough for a later nonlinear objective to be
  // refused.
  dvn::LinObjAdder(data).add(ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                                 .linearParts(variableSpace(), {{{0}, {1.0}, 0.0}})
                                 .types({0})
                                 .build());
  xprs_test::clearJournal();
  const auto one = objective({expr({x(0)})}, {0}).build();
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { dvn::NonlinObjAdder(data).add(one); }),
            refused);
  EXPECT_TRUE(xprs_test::journal().empty());
  // No nonlinear objective entry is recorded.
  EXPECT_EQ(data->nonlinObj->size(), 0);
}

// Batches refused before the optimiser is called: nothing changes.
struct RefusedCase {
  // Key that selects the batch built by batchFor and names the test instance.
  const char* what;
  const char* expected;  // the whole text, or its start when it ends in '*'
};

class RefusedNonlinTest : public NonlinAdderTest,
                          public ::testing::WithParamInterface<RefusedCase> {
 protected:
  // Returns the symbols of a malformed second expression; each branch breaks one rule of the
  // conversion.
  std::vector<Symbol<double>> symbolsFor(const std::string& what) {
    const auto space = variableSpace();
    // Builds a linear call over columns 0 and 1 in space `s` with coefficients `a` and constant 0.
    const auto linear = [&](std::uint64_t s, ezo::math::Vector<double> a) {
      return support::linearCall(s, {0, 1}, std::move(a), 0.0);
    };
    // A variable from a space other than the fixture's.
    if (what == "other space")
      return {var(space + 1000, 0)};
    if (what == "negative variable")
      return {var(space, -1)};
    // Column 2 does not exist; only 0 and 1 were added.
    if (what == "variable past the columns")
      return {var(space, 2)};
    // A vector of variables is accepted only as the operand of a linear call; here nothing uses
    // it.
    if (what == "vector last")
      return {x(0), variables(space, {0, 1})};
    // The vector sits next to coefficients, but no linear call consumes either of them.
    if (what == "vector next to last") {
      return {variables(space, {0, 1}), num(support::denseVector({1.0, 1.0}))};
    }
    // An add with three operands takes the vector, so the vector is used by a function other than
    // the linear one.
    if (what == "vector before another call") {
      return {variables(space, {0, 1}), num(support::denseVector({1.0, 1.0})), num(0.0),
              hostCall(tag::kAdd, 3)};
    }
    // The linear call's variables come from another space.
    if (what == "vector of another space")
      return linear(space + 1000, support::denseVector({1, 1}));
    // A length-3 coefficient vector sets index 2, past the two variables.
    if (what == "coefficient past the vector")
      return linear(space, support::sparseVector(3, {2}, {1}));
    // Two indices with only one value: the vector check fails with a Check Error rather than a
    // Support Error.
    if (what == "coefficient values missing") {
      return linear(space, support::rawVector(2, 2, {0, 1}, {1.0}));
    }
    // A linear call given scalar operands instead of a vector and coefficients is treated as an
    // unsupported function.
    if (what == "linear call alone") {
      return {x(0), x(1), x(0), support::call(ezo::math::fn::Linear<double>::instance())};
    }
    // A function the converter has no mapping for.
    if (what == "unknown function")
      return {x(0), support::call(support::unaryFunction())};
    if (what == "numeric vector")
      return {num(support::denseVector({1.0}))};
    if (what == "expression view") {
      return {
          Symbol<double>::makeExpressionView(ezo::math::ExpressionSymbol<double>({x(0)}), 0, 1)};
    }
    if (what == "function symbol")
      return {Symbol<double>::makeFunction(&support::unaryFunction())};
    // A plain symbol of kind 11; the expected message ends with an empty symbol name.
    if (what == "kind 11")
      return {Symbol<double>::makePlain(11, 0, 0)};
    if (what == "vector variable")
      return {Symbol<double>::makePlain(1, 0, 0)};
    // Zero operands is refused for subtract, even without a preceding value.
    if (what == "subtract without operands")
      return {hostCall(tag::kSubtract, 0)};
    if (what == "add without operands")
      return {x(0), x(1), hostCall(tag::kAdd, 0)};
    // A negate whose signature takes two operands is refused by operand count, not by name.
    if (what == "negate of two") {
      // Static, so that the function outlives the symbol that refers to it.
      static const support::TestFunction negate(
          support::TestFunction::Signature{std::string(tag::kNegate), 0, {0, 0}, {}, false, false});
      return {x(0), x(1), support::call(negate)};
    }
    // An add of three operands with only one value on the stack.
    if (what == "missing operands")
      return {x(0), hostCall(tag::kAdd, 3)};
    // Two values with nothing combining them leave more than one result.
    if (what == "two values")
      return {x(0), x(1)};
    // No symbols leave no result at all, which gets the same message as two leftover values.
    if (what == "empty")
      return {};
    // A call symbol with no function fails with a Check Error.
    if (what == "call without function")
      return {x(0), Symbol<double>::makeCall(nullptr, 0)};
    throw std::logic_error("unknown case");
  }

  // Builds the batch for one case; all but the first five keys take the refused expression from
  // symbolsFor.
  ezo::opt::ConstraintContainer batchFor(const std::string& what) {
    // A good first item: the refused one must not leave it behind either.
    const Symbol<double> good = expr({x(0), hostCall(tag::kSin)});
    // The second item is a variable, not an expression.
    if (what == "not an expression")
      return constraints({good, x(0)}, {0, 0}).build();
    // A type is given but there are no expressions.
    if (what == "no expressions") {
      return ConstraintBatchBuilder(Fn::kIdentity, Dom::kStaticBounded).types({0}).build();
    }
    // Two types for one expression.
    if (what == "expressions short")
      return constraints({good}, {0, 1}).build();
    // Two names for one expression.
    if (what == "names long")
      return constraints({good}, {0}).names({"a", "b"}).build();
    // Type 3 on the second item is not a valid row type.
    if (what == "bad type")
      return constraints({good, good}, {0, 3}).build();
    // The malformed expression always comes second, with type 1, after a valid item.
    return constraints({good, expr(symbolsFor(what))}, {0, 1}).build();
  }
};

// Starts from two columns and one linear row, so "nothing changes" means exactly those counts
// remain.
TEST_P(RefusedNonlinTest, NothingChanges) {
  addVariables(2);
  // A row that already exists, so later batches start at row 1 and any leftover of a refused batch
  // would show in the counts.
  addLinearRow();
  xprs_test::clearJournal();
  const std::string text =
      raised<ezo::Exception>([&] { dvn::NonlinConstrAdder(data).add(batchFor(GetParam().what)); });
  const std::string expected = GetParam().expected;
  // A trailing '*' makes the expected text a prefix: rfind from position 0 returns 0 only when the
  // text starts with it.
  if (!expected.empty() && expected.back() == '*') {
    // "Check Error*" thus accepts any Check Error message.
    EXPECT_EQ(text.rfind(expected.substr(0, expected.size() - 1), 0), 0u) << text;
  } else {
    EXPECT_EQ(text, expected);
  }
  // The conversion fails before any call, so the valid first item never reaches the optimiser
  // either.
  EXPECT_TRUE(xprs_test::journal().empty());
  // Only the linear row and the two variables remain.
  EXPECT_EQ(model().rows.size(), 1u);
  EXPECT_EQ(model().columns.size(), 2u);
  EXPECT_EQ(data->rows->count, 1);
  EXPECT_EQ(data->columns->count, 2);
  EXPECT_EQ(data->nonlinRows->size(), 0);
  // Basis storage still covers only the one linear row.
  EXPECT_EQ(data->rowBasis->itemCount(), 1);
  EXPECT_TRUE(mutexFree());
}

// Messages shared by several refused cases.
constexpr const char* kUnsupportedVariable =
    "Support Error: Input expression contains unsupported variable.";
constexpr const char* kVectorOutsideLinear =
    "Support Error: Expression contains unsupported symbol: VectorOfVariables (only as argument "
    "of linear function)";
constexpr const char* kInputNotSupported = "Support Error: Input not supported";

// Every refused constraint case with the message it must raise.
INSTANTIATE_TEST_SUITE_P(
    Batches, RefusedNonlinTest,
    ::testing::Values(
        RefusedCase{"other space", kUnsupportedVariable},
        RefusedCase{"negative variable", kUnsupportedVariable},
        RefusedCase{"variable past the columns", kUnsupportedVariable},
        RefusedCase{"vector last", kVectorOutsideLinear},
        RefusedCase{"vector next to last", kVectorOutsideLinear},
        RefusedCase{"vector before another call", kVectorOutsideLinear},
        RefusedCase{"vector of another space", kUnsupportedVariable},
        RefusedCase{"coefficient past the vector", kInputNotSupported},
        RefusedCase{"coefficient values missing",
                    "Check Error (4): 'values.size()' (which is 2) must be equal to*"},
        RefusedCase{"linear call alone",
                    "Support Error: Function not supported: ezo:function:linear"},
        RefusedCase{"unknown function", "Support Error: Function not supported: test:unary"},
        RefusedCase{"numeric vector",
                    "Support Error: Expression contains unsupported symbol: Numeric"},
        RefusedCase{"expression view",
                    "Support Error: Expression contains unsupported symbol: ExpressionView"},
        RefusedCase{"function symbol",
                    "Support Error: Expression contains unsupported symbol: Function"},
        RefusedCase{"kind 11", "Support Error: Expression contains unsupported symbol: "},
        RefusedCase{"vector variable",
                    "Support Error: Expression contains unsupported symbol: Variable"},
        RefusedCase{"subtract without operands",
                    "Support Error: Function not supported with 0 operands: "
                    "ezo:function:basic:Subtract"},
        RefusedCase{
            "add without operands",
            "Support Error: Function not supported with 0 operands: ezo:function:basic:Add"},
        RefusedCase{"negate of two",
                    "Support Error: Function not supported with 2 operands: "
                    "ezo:function:basic:Negate"},
        RefusedCase{"missing operands",
                    "Support Error: Expression lacks operands of function: ezo:function:basic:Add"},
        RefusedCase{"two values", "Support Error: Expression does not reduce to a single value."},
        RefusedCase{"empty", "Support Error: Expression does not reduce to a single value."},
        RefusedCase{"call without function", "Check Error*"},
        RefusedCase{"not an expression", kInputNotSupported},
        RefusedCase{"no expressions", kInputNotSupported},
        RefusedCase{"expressions short", kInputNotSupported},
        RefusedCase{"names long", kInputNotSupported},
        RefusedCase{"bad type", "Support Error: Domain type not supported."}),
    NamedByWhat());

// The objective adder checks its item before it adds its column, row and sense.
class RefusedNonlinObjTest : public NonlinAdderTest,
                             public ::testing::WithParamInterface<RefusedCase> {};

// Each case is a single objective item that must be refused before its column, row or sense is
// added.
TEST_P(RefusedNonlinObjTest, NothingChanges) {
  addVariables(2);
  xprs_test::clearJournal();
  const std::string what = GetParam().what;
  // Keys that match no branch would leave the builder empty; all five listed keys are handled.
  ConstraintBatchBuilder builder(Fn::kIdentity, Dom::kSense);
  // A sense type with no expression.
  if (what == "no expression") {
    builder.types({0});
  } else if (what == "bad sense") {
    builder.symbols({expr({x(0)})}).types({2});
  } else if (what == "unknown function") {
    builder.symbols({expr({x(0), support::call(support::unaryFunction())})}).types({1});
  } else if (what == "variable past the columns") {
    builder.symbols({expr({x(5)})}).types({1});
  } else if (what == "names long") {
    builder.symbols({expr({x(0)})}).types({1}).names({"a", "b"});
  }
  // The whole message must match; no prefix matching is used here.
  EXPECT_EQ(raised<ezo::Exception>([&] { dvn::NonlinObjAdder(data).add(builder.build()); }),
            GetParam().expected);
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_EQ(model().columns.size(), 2u);
  EXPECT_TRUE(model().rows.empty());
  EXPECT_FALSE(data->hasObjective());
  EXPECT_TRUE(mutexFree());
}

// The objective cases with their messages.
INSTANTIATE_TEST_SUITE_P(
    Batches, RefusedNonlinObjTest,
    ::testing::Values(RefusedCase{"no expression", kInputNotSupported},
                      RefusedCase{"bad sense", "Support Error: Domain type not supported."},
                      RefusedCase{"unknown function",
                                  "Support Error: Function not supported: test:unary"},
                      RefusedCase{"variable past the columns", kUnsupportedVariable},
                      RefusedCase{"names long", kInputNotSupported}),
    NamedByWhat());

// With fresh data and an unstarted problem, the objective adder raises before it counts a column
// or sets an objective.
TEST_F(NonlinAdderTest, UnstartedSolverChangesNothing) {
  // Replaces the fixture's data entirely, so counts start at zero.
  data = std::make_shared<dvn::Data>();
  data->xprob = std::make_shared<dvn::XpressProb>();
  const auto batch = objective({expr({num(1.0)})}, {0}).build();
  EXPECT_EQ(raised<ezo::Exception>([&] { dvn::NonlinObjAdder(data).add(batch); }),
            ": Requires model to be started first.");
  EXPECT_FALSE(data->hasObjective());
  EXPECT_EQ(data->columns->count, 0);
  EXPECT_TRUE(mutexFree());
}

// A constraint whose expression cannot be converted, before start: the answer is that the model
// is not started (the conversion's own error comes only once a problem could take the formula).
TEST_F(NonlinAdderTest, UnstartedSolverAnswersBeforeConverting) {
  // The unsupported function would fail conversion, but the not-started check comes first.
  data = std::make_shared<dvn::Data>();
  data->xprob = std::make_shared<dvn::XpressProb>();
  xprs_test::clearJournal();
  const auto batch =
      constraints({expr({x(0), support::call(support::unaryFunction())})}, {1}).build();
  EXPECT_EQ(raised<ezo::Exception>([&] { dvn::NonlinConstrAdder(data).add(batch); }),
            ": Requires model to be started first.");
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_EQ(data->rows->count, 0);
  EXPECT_EQ(data->columns->count, 0);
  EXPECT_TRUE(mutexFree());
}

// Before start an objective whose item the adder could not use either gets the answer every
// adder gives then, and leaves the model as it was; once started, the same batch gets its own
// refusal, still without a change.
struct UnusableItemCase {
  const char* what;
  const char* startedText;  // what the started adder raises, or its start when it ends in '*'
};

// Runs each unusable objective item twice: once before the problem starts and once after.
class UnstartedNonlinObjTest : public NonlinAdderTest,
                               public ::testing::WithParamInterface<UnusableItemCase> {
 protected:
  // The default branch builds the item whose conversion fails; the other two keys build an item
  // that is not an expression and an empty batch.
  ezo::opt::ConstraintContainer batch() {
    const std::string what = GetParam().what;
    if (what == "not an expression") {
      return objective({variables(variableSpace(), {0, 1})}, {0}).build();
    }
    if (what == "no expression") {
      return ConstraintBatchBuilder(Fn::kIdentity, Dom::kSense).types({0}).build();
    }
    // This branch handles the "failing conversion" key.
    return objective({expr({x(0), support::call(support::unaryFunction())})}, {0}).build();
  }

  // Runs the adder and returns the message of whatever it throws.
  std::string raisedText() {
    try {
      dvn::NonlinObjAdder(data).add(batch());
    } catch (const std::exception& e) {
      return e.what();
    }
    // Reached only when nothing is thrown, so an empty string then fails the text checks.
    return "";
  }

  // Checks that no objective, column or row was added, that no call was recorded and that the
  // mutex is free.
  void expectNoObjective() {
    EXPECT_TRUE(xprs_test::journal().empty());
    EXPECT_FALSE(data->hasObjective());
    EXPECT_EQ(data->columns->count, 0);
    EXPECT_EQ(data->rows->count, 0);
    EXPECT_TRUE(mutexFree());
  }
};

// Before start every item gets the same not-started answer; after start each gets its own refusal,
// and neither run changes anything.
TEST_P(UnstartedNonlinObjTest, AnswersThatTheModelIsNotStarted) {
  data = std::make_shared<dvn::Data>();
  data->xprob = std::make_shared<dvn::XpressProb>();
  xprs_test::clearJournal();
  // The adder's answer does not depend on what the item contains.
  EXPECT_EQ(raisedText(), ": Requires model to be started first.");
  expectNoObjective();

  // Starts the same problem, so the second run reaches the item checks.
  data->xprob->start();
  xprs_test::clearJournal();
  const std::string started = GetParam().startedText;
  const std::string text = raisedText();
  // Every startedText given is non-empty, so back() is valid; a trailing '*' means only the prefix
  // before it is compared.
  if (started.back() == '*') {
    EXPECT_EQ(text.substr(0, started.size() - 1), started.substr(0, started.size() - 1));
  } else {
    EXPECT_EQ(text, started);
  }
  expectNoObjective();
  // Starting the problem added no columns of its own, so any column here would come from the
  // refused objective.
  EXPECT_TRUE(model().columns.empty());
}

// The three kinds of unusable item, each with the message its started run must raise.
INSTANTIATE_TEST_SUITE_P(
    Items, UnstartedNonlinObjTest,
    ::testing::Values(UnusableItemCase{"not an expression", "Invalid variant option"},
                      UnusableItemCase{"no expression", kInputNotSupported},
                      UnusableItemCase{"failing conversion",
                                       "Support Error: Function not supported: test:unary"}),
    NamedByWhat());

}  // namespace
}  // namespace loading_test
