/*
 * Tests ExpressionView, a window of offset and count over a postfix symbol sequence in which each
 * call follows its operands. argumentStarts(index, all) walks back from a call and returns where
 * each operand begins, counted from the view's first symbol, followed by the call's own position
 * as end marker. arguments builds operands from those starts, copying single symbols and making
 * views over longer runs, and splices nested calls of functions that flatten. The tests cover
 * nested and variadic calls, malformed counts, counts too large to hold, bounds checks on views,
 * and flattening.
 */
#include "ezo/math/symbol/expression_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ezo/exception.h"
#include "support/math_builders.h"

namespace {

using ezo::math::ExpressionSymbol;
using ezo::math::ExpressionView;
using ezo::math::Symbol;
using support::call;
using support::num;
using support::var;

using Starts = std::vector<unsigned long>;

// Copies into a vector for indexed access to the operands.
std::vector<Symbol<double>> toVector(const std::list<Symbol<double>>& symbols) {
  return {symbols.begin(), symbols.end()};
}

// Variable indices of one-symbol operands, -1 for anything else.
std::vector<int> variableIndices(const std::list<Symbol<double>>& operands) {
  std::vector<int> indices;
  for (const auto& operand : operands) {
    // -1 also marks views over nested calls, which is how the tests below tell kept operands from
    // spliced ones.
    indices.push_back(operand.kind() == ezo::math::kScalarVariable ? operand.index() : -1);
  }
  return indices;
}

// x, y, z, c1, c2: c1 consumes y and z, c2 consumes x and the result of c1.
class NestedCallTest : public ::testing::Test {
 protected:
  const support::TestFunction& c1 = support::binaryFunction("test:c1");
  const support::TestFunction& c2 = support::binaryFunction("test:c2");
  const ExpressionSymbol<double> sequence =
      support::sequence({var(1, 0), var(1, 1), var(1, 2), call(c1), call(c2)});
  // Declared after sequence, so it is initialized from an already built sequence; members
  // initialize in declaration order.
  const ExpressionView<double> view{sequence};
};

TEST_F(NestedCallTest, ArgumentStartsWalkBackOverNestedCalls) {
  // c2 at 4 has two operands, x at 0 and c1's run y, z, c1 starting at 1; the trailing 4 is the
  // call itself.
  EXPECT_EQ(view.argumentStarts(4, true), (Starts{0, 1, 4}));
  EXPECT_EQ(view.argumentStarts(3, true), (Starts{1, 2, 3}));
  // With all false the walk does not go back to the first operand's start, which stays 0.
  EXPECT_EQ(view.argumentStarts(3, false), (Starts{0, 2, 3}));
  // A variable has no operands, so only its own position comes back.
  EXPECT_EQ(view.argumentStarts(1, true), (Starts{1}));
}

TEST_F(NestedCallTest, StartsAreCountedFromTheViewsFirstSymbol) {
  const ExpressionView<double> inner(&sequence.symbols(), 1, 3);
  // The view starts at y, so c1 at sequence position 3 is position 2 here and every start shifts
  // down by one.
  EXPECT_EQ(inner.argumentStarts(2, true), (Starts{0, 1, 2}));
  EXPECT_EQ(inner[0].index(), 1);
}

TEST_F(NestedCallTest, ArgumentsCopySingleSymbolsAndViewLongerOperands) {
  const auto operands = toVector(sequence.arguments(4, true));
  ASSERT_EQ(operands.size(), 2U);
  EXPECT_EQ(operands[0].kind(), ezo::math::kScalarVariable);
  EXPECT_EQ(operands[0].index(), 0);
  ASSERT_EQ(operands[1].kind(), ezo::math::kExpressionView);
  // The second operand covers positions 1 to 3 of the same sequence: y, z and c1.
  const auto& [viewed, offset, count] = operands[1].viewTriple();
  EXPECT_EQ(viewed.sequence(), sequence.sequence());
  EXPECT_EQ(offset, 1U);
  EXPECT_EQ(count, 3U);
  EXPECT_TRUE(sequence.arguments(0, true).empty());
}

TEST_F(NestedCallTest, IndexMustBeInView) {
  try {
    // Index 5 equals the view's count, one past its last symbol.
    view.argumentStarts(5, true);
    FAIL() << "no exception";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), ezo::kCheckLess);
    EXPECT_EQ(e.message(), "'index' (which is 5) must be less than 5.");
  }
}

TEST(ExpressionViewTest, VariadicCallsTakeTheirRepeatCount) {
  const support::TestFunction variadic({"test:v", 0, {0}, {}, true});
  const support::TestFunction withParameter({"test:vp", 0, {1, 0}, {1}, true});
  const auto calls = support::sequence({var(1, 0), var(1, 1), var(1, 2), call(variadic, 3),
                                        call(variadic, 1), num(2.0), call(withParameter, 0)});
  const ExpressionView<double> view(calls);
  EXPECT_EQ(view.argumentStarts(3, true), (Starts{0, 1, 2, 3}));
  // The variadic call at 4 takes one operand, the whole call at 3 with its three variables, which
  // starts at 0.
  EXPECT_EQ(view.argumentStarts(4, true), (Starts{0, 4}));
  // One fixed argument, none of the repeated one, one parameter.
  EXPECT_EQ(view.argumentStarts(6, true), (Starts{0, 5, 6}));
  // For this function, with one argument kind and no parameters, the operand count equals the
  // repeat count.
  EXPECT_EQ(ezo::math::callOperandCount(call(variadic, 3)), 3U);
  EXPECT_EQ(ezo::math::callOperandCount(call(variadic, 1)), 1U);
}

// Malformed counts are not reported; a walk back that reaches position 0 stops
// there, and the starts it has not reached stay 0.
TEST(ExpressionViewTest, MalformedCountsStopTheWalkAtTheStart) {
  const auto& binary = support::binaryFunction();
  const auto& sum = support::variadicSum();
  const auto tooFew = support::sequence({var(1, 0), call(binary)});
  for (bool all : {true, false}) {
    // binary needs two operands but only x precedes it: the second starts at 0, the walk stops
    // there, and the first keeps its initial 0.
    EXPECT_EQ(ExpressionView<double>(tooFew).argumentStarts(1, all), (Starts{0, 0, 1}));
  }
  const auto onlyTheCall = support::sequence({call(binary)});
  // Nothing precedes the call at 0, so both operand starts and the end marker are 0.
  EXPECT_EQ(ExpressionView<double>(onlyTheCall).argumentStarts(0, true), (Starts{0, 0, 0}));
  const auto repeated = support::sequence({var(1, 0), var(1, 1), call(sum, 5)});
  // Five operands over two symbols: the last two start at 1 and 0, and the first three are never
  // reached.
  EXPECT_EQ(ExpressionView<double>(repeated).argumentStarts(2, true), (Starts{0, 0, 0, 0, 1, 2}));
  EXPECT_EQ(ExpressionView<double>(repeated).argumentStarts(2, false), (Starts{0, 0, 0, 0, 1, 2}));

  // A nested call that claims more than stands before it ends the walk at position 0 too.
  const auto nested = support::sequence({var(1, 0), call(sum, 4), var(1, 1), call(binary)});
  // binary's second operand is y at 2; its first is the call at 1, whose own walk runs out at 0.
  EXPECT_EQ(ExpressionView<double>(nested).argumentStarts(3, true), (Starts{0, 2, 3}));

  // The operands follow the starts: an operand without symbols is an empty view.
  const auto operands = toVector(tooFew.arguments(1, true));
  ASSERT_EQ(operands.size(), 2U);
  ASSERT_EQ(operands[0].kind(), ezo::math::kExpressionView);
  // The first operand spans from start 0 to start 0, so its view holds no symbols.
  EXPECT_EQ(std::get<2>(operands[0].viewTriple()), 0U);
  EXPECT_EQ(operands[1].kind(), ezo::math::kScalarVariable);
  EXPECT_EQ(operands[1].index(), 0);
}

// Only counts that cannot be counted, or whose starts could not be allocated, are refused; so
// are calls whose count cannot be known.
TEST(ExpressionViewTest, CountsThatCannotBeHeldAreRejected) {
  const support::TestFunction noArguments({"test:none", 0, {}, {}, true});
  const auto& sum = support::variadicSum();
  // The messages below show the bound on operandCount as kAllowance + 1 for these two-symbol
  // sequences: kAllowance + 2 prints as 1048578 and is refused.
  constexpr ezo::Size kAllowance = ExpressionView<double>::kMalformedOperandAllowance;
  struct Case {
    std::string name;
    ExpressionSymbol<double> sequence;
    std::uint8_t code;
    std::string message;
  };
  const std::vector<Case> cases{
      {"repeat count of the largest size", support::sequence({var(1, 0), call(sum, ~0UL)}),
       ezo::kCheckLessOrEqual,
       "'operandCount' (which is 18446744073709551615) must be less or equal to 1048577."},
      {"repeat count beyond memory", support::sequence({var(1, 0), call(sum, 1UL << 40)}),
       ezo::kCheckLessOrEqual,
       "'operandCount' (which is 1099511627776) must be less or equal to 1048577."},
      {"just beyond the allowance", support::sequence({var(1, 0), call(sum, kAllowance + 2)}),
       ezo::kCheckLessOrEqual,
       "'operandCount' (which is 1048578) must be less or equal to 1048577."},
      {"variadic function without argument kinds",
       support::sequence({var(1, 0), call(noArguments, 1)}), ezo::kCheckGreater,
       "'argumentKinds().size()' (which is 0) must be greater than 0."},
      {"null function", support::sequence({var(1, 0), Symbol<double>::makeCall(nullptr, 0)}),
       ezo::kCheckNotNull, "'function' must not be null."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExpressionView<double> view(c.sequence);
    for (bool all : {true, false}) {
      try {
        // view.count() - 1 is the call, the last symbol of each sequence.
        view.argumentStarts(view.count() - 1, all);
        ADD_FAILURE() << "no exception";
      } catch (const ezo::CheckException& e) {
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.message(), c.message);
      }
    }
    // arguments refuses the same sequences as argumentStarts.
    EXPECT_THROW(c.sequence.arguments(c.sequence.size() - 1, true), ezo::CheckException);
  }
  // The walk over the first operand meets a call without function.
  const auto nullInside = support::sequence({var(1, 0), Symbol<double>::makeCall(nullptr, 0),
                                             var(1, 1), call(support::binaryFunction())});
  // The null call sits inside the first operand, so the error comes from the nested walk, not from
  // the call at 3.
  EXPECT_THROW(ExpressionView<double>(nullInside).argumentStarts(3, true), ezo::CheckException);

  // The largest count allowed still gets its starts, all 0 but the last two.
  const auto largest = support::sequence({var(1, 0), call(sum, kAllowance + 1)});
  const Starts starts = ExpressionView<double>(largest).argumentStarts(1, true);
  // kAllowance + 1 operand starts plus the end marker.
  ASSERT_EQ(starts.size(), kAllowance + 2);
  EXPECT_EQ(starts.back(), 1U);
  EXPECT_EQ(std::count(starts.begin(), starts.end(), 0UL), static_cast<long>(kAllowance + 1));
}

TEST(ExpressionViewTest, RepeatCountThatOverflowsTheOperandCountIsRejected) {
  const support::TestFunction twoFixed({"test:f", 0, {0, 0}, {1}, true});
  try {
    // Two argument kinds and one parameter make the operand count repeatCount + 2, so the bound is
    // the largest Size minus 2, 18446744073709551613, and ~0UL - 1 is one above it.
    ezo::math::callOperandCount(call(twoFixed, ~0UL - 1));
    FAIL() << "no exception";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), ezo::kCheckLessOrEqual);
    EXPECT_EQ(e.message(),
              "'repeatCount' (which is 18446744073709551614) must be less or equal to "
              "18446744073709551613.");
  }
}

TEST(ExpressionViewTest, ViewMustLieWithinItsSequence) {
  const auto two = support::sequence({num(1), num(2)});
  // The message names the true sum of offset and count, also when it does not fit into Size.
  const std::vector<std::pair<std::pair<ezo::Size, ezo::Size>, std::string>> sums{
      {{1, 2}, "3"},
      {{1, ~0UL}, "18446744073709551616"},
      {{2, ~0UL}, "18446744073709551617"},
      {{0, 3}, "3"},
  };
  // Each offset and count sum exceeds the size 2; {1, ~0UL} would wrap to 0 in Size, so the check
  // cannot rest on the wrapped sum.
  for (const auto& [bounds, sum] : sums) {
    try {
      ExpressionView<double>(&two.symbols(), bounds.first, bounds.second);
      ADD_FAILURE() << "no exception for " << sum;
    } catch (const ezo::CheckException& e) {
      EXPECT_EQ(e.code(), ezo::kCheckLessOrEqual);
      EXPECT_EQ(e.message(), "'offset + count' (which is " + sum +
                                 ") must be less or equal to 'size' (which is 2).");
    }
  }
  try {
    // makeExpressionView applies the same check: 2 + (~0UL - 1) is again 2^64.
    Symbol<double>::makeExpressionView(two, 2, ~0UL - 1);
    ADD_FAILURE() << "no exception";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.message(),
              "'offset + count' (which is 18446744073709551616) must be less or equal to 'size' "
              "(which is 2).");
  }
  EXPECT_THROW(ExpressionView<double>(&two.symbols(), 1, 2), ezo::CheckException);
  EXPECT_THROW(ExpressionView<double>(&two.symbols(), 3, 0), ezo::CheckException);
  // A null sequence is accepted only for an empty view.
  EXPECT_THROW(ExpressionView<double>(nullptr, 0, 1), ezo::CheckException);
  EXPECT_NO_THROW(ExpressionView<double>(nullptr, 0, 0));
  // An empty view at the very end, with offset equal to size, is allowed; offset 3 above is not.
  EXPECT_EQ(ExpressionView<double>(&two.symbols(), 2, 0).count(), 0U);
}

TEST(ExpressionViewTest, FlatteningSplicesNestedCallsOfTheSameFunction) {
  const auto& sum = support::variadicSum();
  const auto& other = support::binaryFunction("test:other");
  // sum(x0, sum(x1, x2)) written in one sequence.
  const auto flat =
      support::sequence({var(1, 0), var(1, 1), var(1, 2), call(sum, 2), call(sum, 2)});
  // The nested sum is spliced, so the outer call sees three variables instead of x0 and a view.
  EXPECT_EQ(variableIndices(flat.arguments(4, true)), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(variableIndices(flat.arguments(4, false)), (std::vector<int>{0, 1, 2}));

  // sum(E(sum(x1, E(sum(x2, x3)))), x4, other(x5, x6)): nested Expression symbols at two levels.
  const auto deep = support::sequence(
      {support::expression(
           {var(1, 1), support::expression({var(1, 2), var(1, 3), call(sum, 2)}), call(sum, 2)}),
       var(1, 4), var(1, 5), var(1, 6), call(other), call(sum, 3)});
  // Splicing looks through nested Expression symbols too: x1, x2 and x3 come from two levels down,
  // while other(x5, x6) stays one view.
  const auto operands = toVector(deep.arguments(deep.size() - 1, true));
  ASSERT_EQ(operands.size(), 5U);
  EXPECT_EQ(variableIndices(deep.arguments(deep.size() - 1, true)),
            (std::vector<int>{1, 2, 3, 4, -1}));
  EXPECT_EQ(operands[4].kind(), ezo::math::kExpressionView);

  // A function that does not flatten keeps its nested call as one operand.
  const auto kept = support::sequence({var(1, 0), var(1, 1), var(1, 2), call(other), call(other)});
  // other does not flatten, so the outer call sees x0 and a view over other(x1, x2).
  EXPECT_EQ(variableIndices(kept.arguments(4, true)), (std::vector<int>{0, -1}));
}

TEST(ExpressionViewTest, FlatteningWithOneFixedArgumentStopsAtTheFirstOtherOperand) {
  const support::TestFunction oneFixed({"test:one", 0, {0, 0}, {}, true, true});
  const auto& other = support::binaryFunction("test:other");
  // one(one(x0, x1), x2, other(x3, x4)): only the leading nested call is spliced.
  const auto symbols = support::sequence({var(1, 0), var(1, 1), call(oneFixed, 1), var(1, 2),
                                          var(1, 3), var(1, 4), call(other), call(oneFixed, 2)});
  // With one fixed argument only a nested call in the leading operand is spliced: x0 and x1 from
  // the inner call, then x2, then other as a view.
  EXPECT_EQ(variableIndices(symbols.arguments(7, true)), (std::vector<int>{0, 1, 2, -1}));

  // one(x0, one(x1, x2)): the scan ends at x0.
  const auto trailing =
      support::sequence({var(1, 0), var(1, 1), var(1, 2), call(oneFixed, 1), call(oneFixed, 1)});
  // Here the nested call is the second operand, so it stays a view.
  EXPECT_EQ(variableIndices(trailing.arguments(4, true)), (std::vector<int>{0, -1}));
}

}  // namespace
