/*
 * Checks how expression symbols become optimiser formula tokens, both as NonlinConstrAdder hands
 * them to the optimiser and by calling nonlinConvert directly. The fixture adds nine columns, so x
 * and y are columns 3 and 4 and the first auxiliary column is 9. formulaOf reads the type and
 * value arrays back from the first recorded XPRSnlpaddformulas call, while convert appends to a
 * FormulaTokens the test owns. Parameterised cases compare whole token lists. Single tests cover
 * the auxiliary column and row made for a linear call, the returned value counts, failing input,
 * and very long or deeply nested input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adder_fixture.h"
#include "dvn/adder/nonlin_convert.h"
#include "ezo/math/linear_function.h"
#include "support/expression_evaluation.h"

namespace loading_test {
namespace {

using ezo::math::Symbol;
using support::ConstraintBatchBuilder;
using support::hostCall;
using support::num;
using support::sparseVector;
using support::var;
using support::variables;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;
namespace tag = support::tag;

using Tokens = std::vector<std::pair<int, double>>;

// Wraps a symbol list into one expression symbol, so that tests can nest sub-expressions inside an
// operand list.
Symbol<double> expr(std::vector<Symbol<double>> symbols) {
  return Symbol<double>::makeExpression(ezo::math::ExpressionSymbol<double>(std::move(symbols)));
}

// Joins several symbol lists end to end in the given order, for example two linear calls followed
// by the operator that takes both.
std::vector<Symbol<double>> concat(std::vector<std::vector<Symbol<double>>> parts) {
  std::vector<Symbol<double>> all;
  for (auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Pairs each token's type with its value from index from onwards. Passing 2 skips an earlier
// one-variable formula, whose variable token and end token sit at indices 0 and 1.
Tokens tokensOf(const dvn::FormulaTokens& tokens, std::size_t from = 0) {
  Tokens out;
  for (std::size_t t = from; t < tokens.size(); ++t) {
    out.emplace_back(tokens.types[t], tokens.values[t]);
  }
  return out;
}

// Nine columns, so that an auxiliary column of the first formula is column 9; x is column 3 and
// y column 4, as in the Part's worked examples.
class NonlinConvertTest : public AdderTest {
 protected:
  // The journal is cleared after the columns are added, so call 0 of XPRSnlpaddformulas in
  // formulaOf is the one made by the test's own batch.
  void SetUp() override {
    AdderTest::SetUp();
    addVariables(9);
    xprs_test::clearJournal();
  }

  Symbol<double> x() const { return var(variableSpace(), 3); }
  Symbol<double> y() const { return var(variableSpace(), 4); }

  // The tokens the optimiser receives for one constraint f(x) = 0 with this expression.
  Tokens formulaOf(std::vector<Symbol<double>> symbols) {
    // The batch holds one expression, so the first formula call carries that expression's tokens,
    // end token included.
    dvn::NonlinConstrAdder(data).add(ConstraintBatchBuilder(Fn::kIdentity, Dom::kStaticBounded)
                                         .symbols({expr(std::move(symbols))})
                                         .types({2})
                                         .build());
    const auto call = xprs_test::calls("XPRSnlpaddformulas").at(0);
    const auto types = call.ints("type");
    const auto& values = call.reals("value");
    Tokens out;
    for (std::size_t t = 0; t < types.size(); ++t) {
      out.emplace_back(types[t], values.at(t));
    }
    return out;
  }

  // Converts straight into token lists.
  std::size_t convert(dvn::FormulaTokens& tokens, std::vector<Symbol<double>> symbols) {
    // Each symbol list is stored in the fixture before the view is built from the stored element.
    // The return is nonlinConvert's count of values the tokens leave, which the tests expect to be
    // 1 for a well-formed formula and 2 for x followed by y.
    sequences_.emplace_back(std::move(symbols));
    return dvn::nonlinConvert(variableSpace(), &tokens,
                              ezo::math::ExpressionView<double>(sequences_.back()));
  }

 private:
  // Holds every symbol list passed to convert for as long as the fixture lives.
  std::vector<ezo::math::ExpressionSymbol<double>> sequences_;
};

// ---- The Part's worked examples and edge cases, as the optimiser receives them ----------------

struct ExampleCase {
  // Case name; symbolsFor uses it to pick the symbols.
  const char* what;
  // Full token list the optimiser should receive, end token included.
  Tokens expected;
};

class ConversionExampleTest : public NonlinConvertTest,
                              public ::testing::WithParamInterface<ExampleCase> {
 protected:
  // Maps a case name to its symbols in postfix order, with the operands before the call that takes
  // them. An unknown name throws, so a misspelt case fails instead of testing nothing.
  std::vector<Symbol<double>> symbolsFor(const std::string& what) {
    const auto space = variableSpace();
    if (what == "exp of a sum")
      return {x(), y(), hostCall(tag::kAdd, 2), hostCall(tag::kExp)};
    if (what == "square")
      return {x(), hostCall(tag::kSquare)};
    if (what == "min of three")
      return {x(), y(), num(2.0), hostCall(tag::kMin, 3)};
    if (what == "nested built in functions") {
      return {y(), x(), hostCall(tag::kArcSin), hostCall(tag::kAdd, 2), hostCall(tag::kExp)};
    }
    if (what == "negate")
      return {x(), hostCall(tag::kNegate)};
    if (what == "linear function") {
      // Columns 3 and 4 with a sparse vector of length 2 holding 2.5 at index 1, and constant 1.0.
      // The expected tokens refer to auxiliary column 9, which takes the call's place.
      return support::linearCall(space, {3, 4}, sparseVector(2, {1}, {2.5}), 1.0);
    }
    if (what == "variable 7")
      return {var(space, 7)};
    if (what == "abs")
      return {x(), hostCall(tag::kAbs)};
    // A min or add of a single operand writes only that operand, with no operator or bracket
    // tokens.
    if (what == "min of one")
      return {x(), hostCall(tag::kMin, 1)};
    if (what == "add of one")
      return {x(), hostCall(tag::kAdd, 1)};
    // A sum of three puts the same operator token twice after all three operands, unlike subtract
    // and divide, which place it after each operand from the second on.
    if (what == "sum of three")
      return {x(), y(), num(1.0), hostCall(tag::kAdd, 3)};
    if (what == "power")
      return {x(), y(), hostCall(tag::kPower)};
    if (what == "power const")
      return {x(), num(3.0), hostCall(tag::kPowerConst)};
    if (what == "subtract of three")
      return {x(), y(), num(2.0), hostCall(tag::kSubtract, 3)};
    if (what == "divide of four") {
      return {x(), y(), num(2.0), num(5.0), hostCall(tag::kDivide, 4)};
    }
    if (what == "subtract of nested operands") {
      return {x(),      hostCall(tag::kSin),        y(), y(), hostCall(tag::kMultiply, 2),
              num(1.0), hostCall(tag::kSubtract, 3)};
    }
    if (what == "difference of functions") {
      return {x(), hostCall(tag::kExp), y(), x(), hostCall(tag::kSin), hostCall(tag::kSubtract, 3)};
    }
    if (what == "quotient in a minimum") {
      return {x(),
              y(),
              x(),
              hostCall(tag::kCos),
              hostCall(tag::kDivide, 3),
              num(3.0),
              hostCall(tag::kMin, 2)};
    }
    if (what == "nested expressions in place") {
      // Inner expressions are written in place, as if their symbols were spliced into the outer
      // list; the expected tokens hold only one end token.
      return {expr({x(), expr({y(), hostCall(tag::kCos)}), hostCall(tag::kAdd, 2)}), num(2.0),
              hostCall(tag::kMultiply, 2)};
    }
    // Empty expressions after the last operand add nothing, so only x and the end token remain.
    if (what == "expression last and empty")
      return {x(), expr({}), expr({})};
    throw std::logic_error("unknown case");
  }
};

// Each case goes through NonlinConstrAdder, so the compared list is what the XPRSnlpaddformulas
// call records.
TEST_P(ConversionExampleTest, WritesTheTokens) {
  EXPECT_EQ(formulaOf(symbolsFor(GetParam().what)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ConversionExampleTest,
    ::testing::Values(
        ExampleCase{"exp of a sum", {{22, 0}, {10, 3}, {10, 4}, {31, 5}, {12, 16}, {0, 0}}},
        ExampleCase{"square", {{10, 3}, {1, 2}, {31, 2}, {0, 0}}},
        ExampleCase{"min of three",
                    {{22, 0}, {22, 0}, {10, 3}, {10, 4}, {1, 2}, {12, 33}, {12, 33}, {0, 0}}},
        ExampleCase{"nested built in functions",
                    {{22, 0}, {10, 4}, {22, 0}, {10, 3}, {12, 30}, {31, 5}, {12, 16}, {0, 0}}},
        ExampleCase{"negate", {{10, 3}, {31, 1}, {0, 0}}},
        ExampleCase{"linear function", {{10, 9}, {0, 0}}},
        ExampleCase{"variable 7", {{10, 7}, {0, 0}}},
        ExampleCase{"abs", {{22, 0}, {10, 3}, {12, 17}, {0, 0}}},
        ExampleCase{"min of one", {{10, 3}, {0, 0}}}, ExampleCase{"add of one", {{10, 3}, {0, 0}}},
        ExampleCase{"sum of three", {{10, 3}, {10, 4}, {1, 1}, {31, 5}, {31, 5}, {0, 0}}},
        ExampleCase{"power", {{10, 3}, {10, 4}, {31, 2}, {0, 0}}},
        ExampleCase{"power const", {{10, 3}, {1, 3}, {31, 2}, {0, 0}}},
        // Left to right: x - y - 2 is (x - y) - 2.
        ExampleCase{"subtract of three", {{10, 3}, {10, 4}, {31, 6}, {1, 2}, {31, 6}, {0, 0}}},
        ExampleCase{"divide of four",
                    {{10, 3}, {10, 4}, {31, 4}, {1, 2}, {31, 4}, {1, 5}, {31, 4}, {0, 0}}},
        ExampleCase{"subtract of nested operands",
                    {{22, 0},
                     {10, 3},
                     {12, 27},
                     {10, 4},
                     {10, 4},
                     {31, 3},
                     {31, 6},
                     {1, 1},
                     {31, 6},
                     {0, 0}}},
        // The operator in front of an operand comes before that operand's bracket.
        ExampleCase{"difference of functions",
                    {{22, 0},
                     {10, 3},
                     {12, 16},
                     {10, 4},
                     {31, 6},
                     {22, 0},
                     {10, 3},
                     {12, 27},
                     {31, 6},
                     {0, 0}}},
        ExampleCase{"quotient in a minimum",
                    {{22, 0},
                     {10, 3},
                     {10, 4},
                     {31, 4},
                     {22, 0},
                     {10, 3},
                     {12, 28},
                     {31, 4},
                     {1, 3},
                     {12, 33},
                     {0, 0}}},
        ExampleCase{"nested expressions in place",
                    {{10, 3}, {22, 0}, {10, 4}, {12, 28}, {31, 5}, {1, 2}, {31, 3}, {0, 0}}},
        ExampleCase{"expression last and empty", {{10, 3}, {0, 0}}}),
    NamedByWhat());

TEST_F(NonlinConvertTest, LinearFunctionBecomesAFreeColumnThatARowDefines) {
  formulaOf(support::linearCall(variableSpace(), {3, 4}, sparseVector(2, {1}, {2.5}), 1.0));
  const auto m = model();
  ASSERT_EQ(m.columns.size(), 10u);
  EXPECT_EQ(m.columns.at(9).lb, -1e20);
  EXPECT_EQ(m.columns.at(9).ub, 1e20);
  EXPECT_TRUE(m.columns.at(9).name.empty());
  ASSERT_EQ(m.rows.size(), 2u);
  // The constraint's row first, then 2.5 x4 - y9 = -1.0, counted among the linear rows.
  const auto& defining = m.rows.at(1);
  EXPECT_EQ(defining.type, 'E');
  EXPECT_EQ(defining.rhs, -1.0);
  EXPECT_EQ(defining.cols, (std::vector<int>{4, 9}));
  EXPECT_EQ(defining.coefs, (std::vector<double>{2.5, -1.0}));
  // Only row 1 is listed as linear; row 0 is the nonlinear constraint itself.
  EXPECT_EQ(data->linRows->size(), 1);
  EXPECT_EQ(data->linRows->at(0), 1);
  EXPECT_EQ(data->columns->count, 10);
  EXPECT_EQ(data->initialValues->itemCount(), 10);
  EXPECT_EQ(data->rowBasis->itemCount(), 2);
}

// With no coefficients only the auxiliary column remains, which gives -y9 = -4.0.
TEST_F(NonlinConvertTest, EmptyCoefficientsGiveTheRowMinusYEqualsMinusC) {
  formulaOf(support::linearCall(variableSpace(), {3, 4}, ezo::math::Vector<double>(), 4.0));
  const auto defining = model().rows.at(1);
  EXPECT_EQ(defining.cols, (std::vector<int>{9}));
  EXPECT_EQ(defining.coefs, (std::vector<double>{-1.0}));
  EXPECT_EQ(defining.rhs, -4.0);
}

// ---- The conversion on its own --------------------------------------------------------------

TEST_F(NonlinConvertTest, EmptyViewWritesOnlyTheEndToken) {
  // With no symbols only the end token is written and no value is left, so the return is 0.
  dvn::FormulaTokens tokens;
  EXPECT_EQ(convert(tokens, {}), 0u);
  EXPECT_EQ(tokensOf(tokens), (Tokens{{0, 0.0}}));
}

// Each call appends after the previous formula's end token. maxColumn keeps the largest column
// seen, 4 here from y. Two variables with no operator leave two values, so the last return is 2.
TEST_F(NonlinConvertTest, AppendsToTheListsAndLeavesOneValuePerWellFormedFormula) {
  dvn::FormulaTokens tokens;
  EXPECT_EQ(convert(tokens, {x()}), 1u);
  EXPECT_EQ(convert(tokens, {x(), y(), hostCall(tag::kMax, 2)}), 1u);
  EXPECT_EQ(tokensOf(tokens),
            (Tokens{{10, 3}, {0, 0}, {22, 0}, {10, 3}, {10, 4}, {12, 34}, {0, 0}}));
  EXPECT_EQ(tokens.maxColumn, 4);
  EXPECT_EQ(convert(tokens, {x(), y()}), 2u);
}

// Linear calls are written as placeholders -1 and -2 in the order they are met. Each call's
// columns, coefficients and constant are kept in auxiliaries until its column is added. maxColumn
// is 5, matching auxiliaries[0].columns, which holds only column 5; x gives 3 and the second call
// gives 2.
TEST_F(NonlinConvertTest, LinearFunctionLeavesAPlaceholderUntilItsColumnIsAdded) {
  dvn::FormulaTokens tokens;
  convert(tokens, {x()});
  convert(tokens,
          concat({support::linearCall(variableSpace(), {5, 6}, sparseVector(2, {0}, {3.0}), 0.5),
                  support::linearCall(variableSpace(), {2}, support::denseVector({1.5}), 0.0),
                  {hostCall(tag::kAdd, 2)}}));
  EXPECT_EQ(tokensOf(tokens, 2), (Tokens{{10, -1}, {10, -2}, {31, 5}, {0, 0}}));
  ASSERT_EQ(tokens.auxiliaries.size(), 2u);
  EXPECT_EQ(tokens.auxiliaries[0].columns, (std::vector<int>{5}));
  EXPECT_EQ(tokens.auxiliaries[0].coefficients, (std::vector<double>{3.0}));
  EXPECT_EQ(tokens.auxiliaries[0].constant, 0.5);
  EXPECT_EQ(tokens.maxColumn, 5);
}

// A failed conversion throws a SupportException naming the function and leaves the list exactly as
// it was before.
TEST_F(NonlinConvertTest, MissingOperandsNeverReachAnEarlierFormula) {
  dvn::FormulaTokens tokens;
  convert(tokens, {x(), y(), hostCall(tag::kAdd, 2)});
  const Tokens first = tokensOf(tokens);
  // The Sin call has no operand in its own formula; the sum before it belongs to another one.
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { convert(tokens, {hostCall(tag::kSin)}); }),
            "Support Error: Expression lacks operands of function: "
            "ezo:function:trigonometric:Sin");
  EXPECT_EQ(tokensOf(tokens), first);
  // A divide of two that has only one operand in its own formula fails the same way.
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] {
              convert(tokens, {x(), hostCall(tag::kDivide, 2)});
            }),
            "Support Error: Expression lacks operands of function: ezo:function:basic:Divide");
}

// A difference or quotient of many operands, some of them built-in functions with their
// brackets: the operands in order, the operator after every one from the second on.
TEST_F(NonlinConvertTest, LongDifferencesAndQuotientsAreWrittenLeftToRight) {
  // The operands with k % 3 == 1 number 16667, and each of them adds two bracket tokens. The
  // expected list is therefore 50000 operands, 33334 bracket tokens, 49999 operators and 1 end
  // token, 133334 tokens in all.
  constexpr std::uint64_t kOperands = 50000;
  for (const std::string_view function : {tag::kSubtract, tag::kDivide}) {
    SCOPED_TRACE(function);
    const double code = function == tag::kSubtract ? 6.0 : 4.0;
    std::vector<Symbol<double>> symbols;
    Tokens expected;
    for (std::uint64_t k = 0; k < kOperands; ++k) {
      // Columns cycle through 0 to 8, so every one of the nine columns appears.
      const int column = static_cast<int>(k % 9);
      symbols.push_back(var(variableSpace(), column));
      if (k % 3 == 1) {
        symbols.push_back(hostCall(tag::kSin));
        expected.emplace_back(22, 0.0);
      }
      expected.emplace_back(10, column);
      if (k % 3 == 1) {
        expected.emplace_back(12, 27.0);
      }
      if (k > 0) {
        expected.emplace_back(31, code);
      }
    }
    symbols.push_back(hostCall(function, kOperands));
    expected.emplace_back(0, 0.0);
    dvn::FormulaTokens tokens;
    // A two-token formula comes first, so tokensOf skips 2 and the check also covers appending.
    convert(tokens, {x()});
    EXPECT_EQ(convert(tokens, std::move(symbols)), 1u);
    EXPECT_EQ(tokensOf(tokens, 2), expected);
  }
}

// Each of the 20000 levels wraps the previous expression with a negate, which adds one operator
// token. With x and the end token the total is 1 + 20000 + 1 = 20002.
TEST_F(NonlinConvertTest, DeepNestingNeedsNoCallStack) {
  Symbol<double> nested = expr({x()});
  for (int depth = 0; depth < 20000; ++depth) {
    nested = expr({nested, hostCall(tag::kNegate)});
  }
  const ezo::math::ExpressionSymbol<double> outer(std::vector<Symbol<double>>{nested});
  dvn::FormulaTokens tokens;
  EXPECT_EQ(dvn::nonlinConvert(variableSpace(), &tokens, ezo::math::ExpressionView<double>(outer)),
            1u);
  EXPECT_EQ(tokens.size(), 20002u);
}

}  // namespace
}  // namespace loading_test
