/*
 * Tests Symbol<double>, whose kind byte decides what the symbol holds. Plain kinds carry up to two
 * words, which firstWord and secondWord read. Shared kinds (vector numbers, variable lists,
 * expressions and expression views) carry a payload that copies share. Symbols come from the
 * support builders or from makePlain, makeFunction and makeExpressionView. The tests then check
 * kind names, copy, move and assignment, accessors used on the wrong kind, the release of payloads
 * (seen through weak_ptr watches), symbolShape and the bounds check on views. A weak_ptr is always
 * taken before the last strong owner goes into a symbol, so that expiry can be seen once the
 * symbols are gone.
 */
#include "ezo/math/symbol/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ezo/exception.h"
#include "support/math_builders.h"

namespace {

using ezo::math::Symbol;
using support::call;
using support::expression;
using support::num;
using support::var;

// Several kind bytes share one name: 0 to 2 are all "Variable" and 3 to 5 are all "Numeric". Any
// byte past 10, such as 11 or 255, gets an empty name and no exception.
TEST(SymbolTest, KindNames) {
  const std::vector<std::pair<std::uint8_t, std::string_view>> names{{0, "Variable"},
                                                                     {1, "Variable"},
                                                                     {2, "Variable"},
                                                                     {3, "Numeric"},
                                                                     {4, "Numeric"},
                                                                     {5, "Numeric"},
                                                                     {6, "VectorOfVariables"},
                                                                     {7, "Function"},
                                                                     {8, "FunctionCall"},
                                                                     {9, "Expression"},
                                                                     {10, "ExpressionView"},
                                                                     {11, ""},
                                                                     {255, ""}};
  for (const auto& [kind, name] : names) {
    // int(kind) prints the byte as a number; streaming a std::uint8_t directly would print it as a
    // character.
    EXPECT_EQ(Symbol<double>::typeName(kind), name) << int(kind);
  }
  // makePlain builds a symbol of kind 11 without throwing, so the instance typeName must also cope
  // with a kind that has no name.
  EXPECT_EQ(Symbol<double>::makePlain(11, 1, 2).typeName(), "");
  EXPECT_EQ(Symbol<double>::makePlain(1, 1, 2).typeName(), "Variable");
}

TEST(SymbolTest, DefaultIsNumericZero) {
  const Symbol<double> symbol;
  EXPECT_EQ(symbol.kind(), ezo::math::kScalarNumeric);
  EXPECT_EQ(symbol.value(), 0.0);
}

TEST(SymbolTest, PlainKindsKeepTheirWords) {
  // The space and the index are kept word for word, including a negative index such as -5.
  const Symbol<double> variable = var(7, -5);
  const Symbol<double> copy = variable;
  EXPECT_EQ(copy.space(), 7U);
  EXPECT_EQ(copy.index(), -5);

  const auto& function = support::binaryFunction();
  Symbol<double> moved = call(function, 3);
  const Symbol<double> target = std::move(moved);
  // The function is compared by address, so after the copy and the move the symbol still points at
  // the same function object.
  EXPECT_EQ(target.function(), &function);
  EXPECT_EQ(target.repeatCount(), 3U);

  const Symbol<double> raw = Symbol<double>::makePlain(2, 11, 12);
  Symbol<double> assigned = num(1.5);
  // Assigning a plain symbol over a numeric one replaces the kind and both words.
  assigned = raw;
  EXPECT_EQ(assigned.kind(), 2);
  EXPECT_EQ(assigned.firstWord(), 11U);
  EXPECT_EQ(assigned.secondWord(), 12U);

  // A one-word kind assigned over a two-word kind shows no stale second word.
  Symbol<double> reused = call(function, 3);
  reused = num(1.5);
  EXPECT_EQ(reused.secondWord(), 0U);
}

// Only these kinds are refused; the kinds at or below 3, 7, 8 and 11 are all accepted by makePlain
// elsewhere in this file.
TEST(SymbolTest, PlainFactoryRefusesSharedKinds) {
  for (std::uint8_t kind : {4, 5, 6, 9, 10}) {
    EXPECT_THROW(Symbol<double>::makePlain(kind, 0, 0), ezo::CheckException) << int(kind);
  }
}

// Each typed accessor checks the kind first, and a mismatch throws std::runtime_error with the
// fixed text "Invalid variant option".
TEST(SymbolTest, AccessorOfAnotherKindIsAnInvalidVariant) {
  const Symbol<double> number = num(2.0);
  try {
    number.variableVector();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Invalid variant option");
  }
  EXPECT_THROW(number.space(), std::runtime_error);
  EXPECT_THROW(var(1, 2).value(), std::runtime_error);
  // A symbol holding a vector has no plain words, so firstWord on it is a kind mismatch as well.
  EXPECT_THROW(num(support::denseVector({1})).firstWord(), std::runtime_error);
  // makeFunction accepts a null function, but repeatCount belongs to the call kind and not to the
  // function kind.
  EXPECT_THROW(Symbol<double>::makeFunction(nullptr).repeatCount(), std::runtime_error);
}

// Copies of shared kinds share one payload; the last owner releases it.
TEST(SymbolTest, SharedKindsShareAndReleaseTheirPayload) {
  // The HostVector is dense, of size 1, with one value. The watch is taken before the only strong
  // pointer is moved into a symbol, so that its release can be seen at the end of the test.
  auto object = std::make_shared<support::HostVector>(ezo::math::kDenseVector, 1,
                                                      std::vector<int>{}, std::vector<double>{1});
  std::weak_ptr<const ezo::math::AbstractVector<double>> watch = object;
  {
    const Symbol<double> vector = num(ezo::math::Vector<double>(std::move(object)));
    // watch.lock() makes a second strong owner, held by a second symbol, so the vector outlives
    // either symbol alone.
    const Symbol<double> inner = num(ezo::math::Vector<double>(watch.lock()));
    const Symbol<double> nested = expression({inner, num(1.0)});
    // The view shares nested's sequence (offset 0, count 1), which keeps inner, and through it the
    // vector, alive.
    const Symbol<double> view = Symbol<double>::makeExpressionView(nested.expression(), 0, 1);
    const Symbol<double> vars = support::variables(3, {4, 5});

    // Copying into the std::vector runs the copy constructor for each shared kind; the checks
    // below compare addresses to show that no payload was deep-copied.
    std::vector<Symbol<double>> copies{vector, nested, view, vars};
    Symbol<double> assigned;
    assigned = vars;
    EXPECT_EQ(copies[0].vector().object(), vector.vector().object());
    EXPECT_EQ(copies[1].expression().sequence(), nested.expression().sequence());
    EXPECT_EQ(&copies[2].viewTriple(), &view.viewTriple());
    EXPECT_EQ(&copies[3].variableVector(), &vars.variableVector());
    EXPECT_EQ(&assigned.variableVector(), &vars.variableVector());
  }
  // Every symbol, copy and view was destroyed at the closing brace. The last one must have
  // released the HostVector, which makes the watch expire.
  EXPECT_TRUE(watch.expired());
}

TEST(SymbolTest, MoveLeavesTheSourceHandleEmpty) {
  Symbol<double> vector = num(support::denseVector({1, 2}));
  const Symbol<double> vectorTarget = std::move(vector);
  EXPECT_FALSE(vectorTarget.vector().empty());
  // A moved-from vector symbol keeps its kind, so vector() is still allowed, but the Vector handle
  // it returns is empty.
  EXPECT_TRUE(vector.vector().empty());  // NOLINT(bugprone-use-after-move)

  Symbol<double> vars = support::variables(3, {4, 5});
  Symbol<double> varsTarget;
  varsTarget = std::move(vars);
  EXPECT_EQ(varsTarget.variableVector().indices.at(1), 5);
  EXPECT_EQ(vars.kind(), ezo::math::kVectorOfVariables);  // NOLINT(bugprone-use-after-move)
  // A moved-from variable list reports its kind, yet its accessor throws CheckException and not
  // the runtime_error of a kind mismatch.
  EXPECT_THROW(vars.variableVector(), ezo::CheckException);

  Symbol<double> view = Symbol<double>::makeExpressionView(support::sequence({num(1)}), 0, 1);
  const Symbol<double> viewTarget = std::move(view);
  EXPECT_THROW(view.viewTriple(), ezo::CheckException);  // NOLINT(bugprone-use-after-move)
  // symbolShape goes through the same check, so a moved-from view cannot be measured either.
  EXPECT_THROW(ezo::math::symbolShape(view), ezo::CheckException);

  Symbol<double> self = support::variables(1, {2});
  const Symbol<double>& alias = self;
  // Self-assignment through a reference must keep the payload intact; the index 2 is still
  // readable after it.
  self = alias;
  EXPECT_EQ(self.variableVector().indices.at(0), 2);
}

// A host may nest expressions as deeply as it likes, through Expression and ExpressionView
// symbols alike; releasing the outermost handle, a symbol or a sequence, releases every level
// without taking call stack per level.
TEST(SymbolTest, DeeplyNestedExpressionsAreReleasedWithoutExhaustingTheStack) {
  // 200000 levels alternate between the two shared kinds, giving 100000 of each, so any release
  // that takes one call per level would need that many frames.
  constexpr int kDepth = 200000;
  for (const bool releaseThroughSequence : {false, true}) {
    SCOPED_TRACE(releaseThroughSequence ? "outermost sequence" : "outermost symbol");
    auto object = std::make_shared<support::HostVector>(ezo::math::kDenseVector, 1,
                                                        std::vector<int>{}, std::vector<double>{1});
    const std::weak_ptr<const ezo::math::AbstractVector<double>> innermost = object;
    Symbol<double> nested = num(ezo::math::Vector<double>(std::move(object)));
    for (int level = 0; level < kDepth; ++level) {
      // Even levels wrap nested as the first element of an Expression next to num(1.0). Odd levels
      // place it at position 1 of a two-element sequence behind a view with offset 1 and count 1.
      // Either way each level holds the level below.
      nested = level % 2 == 0 ? expression({nested, num(1.0)})
                              : Symbol<double>::makeExpressionView(
                                    support::sequence({num(2.0), nested}), 1, 1);
    }
    // outer shares the top symbol, so the chain has two owners; whichever is released first must
    // leave the innermost vector alive.
    ezo::math::ExpressionSymbol<double> outer = support::sequence({nested});
    if (releaseThroughSequence) {
      nested = Symbol<double>();
      EXPECT_FALSE(innermost.expired());
      outer = ezo::math::ExpressionSymbol<double>();
    } else {
      outer = ezo::math::ExpressionSymbol<double>();
      EXPECT_FALSE(innermost.expired());
      nested = Symbol<double>();
    }
    EXPECT_TRUE(innermost.expired());
  }
}

// As the cases show, symbolShape gives 0 for a scalar, 1 for a vector and 2 for a matrix. An
// expression takes the largest shape among its elements, and an empty one gives 0. A view looks
// only at the elements it covers: over numbers, count 0 or offset 0 gives 0 and offset 1 gives 1.
// A function or call takes its declared result shape, while a null function or kind 11 gives 0.
TEST(SymbolTest, Shapes) {
  // The function declares kVectorShape as its result, so both the function symbol and the call to
  // it report shape 1.
  const support::TestFunction vectorResult({"test:vec", ezo::math::kVectorShape, {}, {}});
  const auto viewOf = [](ezo::math::ExpressionSymbol<double> sequence, ezo::Size offset,
                         ezo::Size count) {
    return Symbol<double>::makeExpressionView(std::move(sequence), offset, count);
  };
  const auto numbers = support::sequence({num(1.0), num(support::denseVector({1}))});
  const std::vector<std::pair<Symbol<double>, std::int32_t>> cases{
      {var(1, 2), 0},
      {num(2.0), 0},
      {Symbol<double>::makePlain(1, 0, 0), 1},
      {Symbol<double>::makePlain(2, 0, 0), 2},
      {num(support::denseVector({1})), 1},
      {num(ezo::math::Matrix<double>()), 2},
      {support::variables(1, {0}), 1},
      {Symbol<double>::makeFunction(&vectorResult), 1},
      {call(vectorResult), 1},
      {Symbol<double>::makeFunction(nullptr), 0},
      {expression({}), 0},
      {expression({num(1.0), num(support::denseVector({1}))}), 1},
      {expression({expression({num(ezo::math::Matrix<double>())})}), 2},
      {viewOf(numbers, 0, 0), 0},
      {viewOf(numbers, 0, 1), 0},
      {viewOf(numbers, 1, 1), 1},
      {Symbol<double>::makePlain(11, 0, 0), 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(ezo::math::symbolShape(cases[i].first), cases[i].second) << "case " << i;
  }
}

// A view needs offset + count <= size. On size 3, offset 3 with count 0 is an empty view at the
// end and is allowed. Offset 2 with count 2 sums to 4 and is refused.
TEST(SymbolTest, ViewBeyondItsSequenceIsRejected) {
  const auto three = support::sequence({num(1), num(2), num(3)});
  EXPECT_NO_THROW(Symbol<double>::makeExpressionView(three, 3, 0));
  EXPECT_NO_THROW(Symbol<double>::makeExpressionView(three, 1, 2));
  try {
    Symbol<double>::makeExpressionView(three, 2, 2);
    FAIL() << "no exception";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), ezo::kCheckLessOrEqual);
    EXPECT_EQ(e.message(),
              "'offset + count' (which is 4) must be less or equal to 'size' (which is 3).");
  }
  EXPECT_THROW(Symbol<double>::makeExpressionView(three, 4, 0), ezo::CheckException);
  // In unsigned arithmetic 1 + ~0UL wraps to 0, which would pass a plain sum check, yet it must
  // still be refused.
  EXPECT_THROW(Symbol<double>::makeExpressionView(three, 1, ~0UL), ezo::CheckException);
}

}  // namespace
