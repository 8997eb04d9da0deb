/*
 * Checks that what the optimiser stores for nonlinear and quadratic batches evaluates to what the
 * host's batch means, at random points. Random wraps a seeded engine for integer picks, real
 * values, column subsets and points over kColumns columns. RandomExpressions uses it to grow
 * postfix token sequences, with operands kept inside each function's domain. The tests add random
 * batches and fill in the optimiser's auxiliary columns with completed(). They then compare row
 * activities, stored formulas and objective values against the support evaluators at eight points,
 * for seeds 1 to 8. A last test pins the reference evaluator to values worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string_view>
#include <vector>

#include "adder_fixture.h"
#include "support/container_builders.h"
#include "support/expression_evaluation.h"
#include "support/host_evaluation.h"

// Meaning, not only tokens: what the optimiser stores evaluates, at random points, to what the
// host's batch means there.

namespace loading_test {
namespace {

using ezo::math::Symbol;
using support::ConstraintBatchBuilder;
using support::hostCall;
using support::num;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;
namespace tag = support::tag;

// Every column index drawn lies in [0, 5]; completed() treats any column from kColumns on as
// auxiliary.
constexpr int kColumns = 6;

// The tolerance is absolute (1e-8) when |host| is at most 1 and relative beyond that, e.g. host
// 500 allows 5e-6.
void expectClose(double stored, double host) {
  EXPECT_NEAR(stored, host, 1e-8 * std::max(1.0, std::fabs(host)));
}

class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}

  // Both ends are inclusive, so pick(0, 3) has four outcomes.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  // Uniform in [-bound, bound); the default of 2 keeps points and constants small enough for exp,
  // tan and powers.
  double value(double bound = 2.0) {
    return std::uniform_real_distribution<double>(-bound, bound)(engine_);
  }
  // Returns count distinct columns in random order; count must lie in [0, kColumns].
  std::vector<int> columns(int count) {
    std::vector<int> all(kColumns);
    std::iota(all.begin(), all.end(), 0);
    std::shuffle(all.begin(), all.end(), engine_);
    all.resize(static_cast<std::size_t>(count));
    return all;
  }
  std::vector<double> point() {
    std::vector<double> x(kColumns);
    for (double& v : x) {
      v = value();
    }
    return x;
  }

 private:
  std::mt19937 engine_;
};

// Random host expressions over every function of the token table, with operands kept inside the
// functions' domains (logarithms of positive values, arc sines of values in [-1, 1], ...).
class RandomExpressions {
 public:
  // Keeps a reference to random, so the Random must outlive this object; space is the one every
  // var token refers to.
  RandomExpressions(Random& random, std::uint64_t space) : random_(random), space_(space) {}

  // The whole token sequence is wrapped as a single expression symbol.
  Symbol<double> expression(int depth) {
    std::vector<Symbol<double>> out;
    any(out, depth);
    return Symbol<double>::makeExpression(ezo::math::ExpressionSymbol<double>(std::move(out)));
  }

 private:
  using Out = std::vector<Symbol<double>>;

  // Case 0 gives a constant, case 1 an embedded linear call, and cases 2 and 3 (the default) a
  // variable, so variables make up half the leaves.
  void leaf(Out& out) {
    switch (random_.pick(0, 3)) {
      case 0:
        out.push_back(num(random_.value()));
        return;
      case 1: {
        // An embedded linear function, its coefficients dense, sparse or constant.
        const int count = random_.pick(0, 3);
        const std::vector<int> columns = random_.columns(count);
        ezo::math::Vector<double> a;
        // A constant vector is chosen one time in three; the sparse form is only possible when
        // count > 0, with its single nonzero at the last position, count - 1.
        if (random_.pick(0, 2) == 0) {
          a = support::constantVector(count, random_.value());
        } else if (count > 0 && random_.pick(0, 1) == 0) {
          a = support::sparseVector(count, {count - 1}, {random_.value()});
        } else {
          std::vector<double> dense(static_cast<std::size_t>(count));
          for (double& v : dense) {
            v = random_.value();
          }
          a = support::denseVector(std::move(dense));
        }
        // The call's tokens are spliced inline rather than added as a nested symbol.
        const auto call = support::linearCall(space_, columns, std::move(a), random_.value());
        out.insert(out.end(), call.begin(), call.end());
        return;
      }
      default:
        out.push_back(support::var(space_, random_.pick(0, kColumns - 1)));
    }
  }

  // A value in [-1, 1].
  void bounded(Out& out, int depth) {
    // The operand is followed by sin or cos, whose output lies in [-1, 1].
    any(out, depth);
    out.push_back(hostCall(random_.pick(0, 1) == 0 ? tag::kSin : tag::kCos));
  }

  // A value of at least 0.5.
  void positive(Out& out, int depth) {
    // Postfix for square(operand) + 0.5, so the value is at least 0.5 and never zero.
    any(out, depth);
    out.push_back(hostCall(tag::kSquare));
    out.push_back(num(0.5));
    out.push_back(hostCall(tag::kAdd, 2));
  }

  // Takes 1 to 3 operands; for divide, each operand after the first comes from positive(), so no
  // divisor can be zero.
  void variadic(Out& out, int depth, std::string_view t) {
    const int n = random_.pick(1, 3);
    for (int k = 0; k < n; ++k) {
      if (t == tag::kDivide && k > 0) {
        positive(out, depth);
      } else {
        any(out, depth);
      }
    }
    out.push_back(hostCall(t, static_cast<std::uint64_t>(n)));
  }

  void any(Out& out, int depth) {
    // Depth bounds the nesting, and a 1 in 5 early leaf keeps many trees shallower than the depth
    // allows.
    if (depth <= 0 || random_.pick(0, 4) == 0) {
      leaf(out);
      return;
    }
    const int d = depth - 1;
    // The pick ranges below must match these table sizes (6, 9, 4 and 3 entries); adding a tag
    // means widening the matching pick.
    static constexpr std::string_view kVariadic[] = {tag::kAdd,    tag::kSubtract, tag::kMultiply,
                                                     tag::kDivide, tag::kMin,      tag::kMax};
    static constexpr std::string_view kAnyArgument[] = {tag::kNegate,    tag::kAbs,    tag::kSquare,
                                                        tag::kSign,      tag::kArcTan, tag::kErrf,
                                                        tag::kErrfCompl, tag::kSin,    tag::kCos};
    // Bounded arguments keep tan away from its poles, arcsin and arccos inside [-1, 1], and exp
    // from overflowing.
    static constexpr std::string_view kBoundedArgument[] = {tag::kTan, tag::kArcSin, tag::kArcCos,
                                                            tag::kExp};
    // Logarithms and square roots receive values of at least 0.5.
    static constexpr std::string_view kPositiveArgument[] = {tag::kLog, tag::kLog10,
                                                             tag::kSquareRoot};
    switch (random_.pick(0, 6)) {
      case 0:
        variadic(out, d, kVariadic[random_.pick(0, 5)]);
        return;
      case 1:
        any(out, d);
        out.push_back(hostCall(kAnyArgument[random_.pick(0, 8)]));
        return;
      case 2:
        bounded(out, d);
        out.push_back(hostCall(kBoundedArgument[random_.pick(0, 3)]));
        return;
      case 3:
        positive(out, d);
        out.push_back(hostCall(kPositiveArgument[random_.pick(0, 2)]));
        return;
      case 4:
        // The base is at least 0.5, and the exponent is either a random constant for kPowerConst
        // or a bounded expression for the two general power tags.
        positive(out, d);
        if (random_.pick(0, 1) == 0) {
          out.push_back(num(random_.value()));
          out.push_back(hostCall(tag::kPowerConst));
        } else {
          bounded(out, d);
          out.push_back(hostCall(random_.pick(0, 1) == 0 ? tag::kPower : tag::kPower0));
        }
        return;
      case 5:
        // A nested expression standing for one operand.
        out.push_back(expression(d));
        return;
      // Case 6 also picks a variadic function, so variadics are chosen two times in seven.
      default:
        variadic(out, d, kVariadic[random_.pick(0, 5)]);
    }
  }

  Random& random_;
  std::uint64_t space_;
};

class NonlinearMeaningTest : public AdderTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // x extended by the auxiliary columns, each from the row that defines it: first the rows of
  // embedded linear functions (no formula), then the objective's row f(x) - z = 0.
  std::vector<double> completed(std::vector<double> x) {
    const auto m = model();
    // The auxiliary columns start at 0 until their defining rows are evaluated.
    x.resize(m.columns.size(), 0.0);
    // Rows without a formula (embedded linear functions) are evaluated first, because formula rows
    // may read the auxiliary columns those rows define.
    for (const bool withFormula : {false, true}) {
      for (std::size_t r = 0; r < m.rows.size(); ++r) {
        const auto& row = m.rows[r];
        if (row.formula.empty() == withFormula) {
          continue;
        }
        for (std::size_t k = 0; k < row.cols.size(); ++k) {
          // An auxiliary column shows up with coefficient -1 in a row of the form a(x) - z = rhs.
          // Its value is the row's activity with z at 0, minus rhs. E.g. activity 3.5 and rhs 1
          // give z = 2.5, and the row's activity is then 3.5 - 2.5 = 1.
          if (row.cols[k] >= kColumns && row.coefs[k] == -1.0) {
            // Zeroed first so that the column's own term drops out of the activity.
            x[static_cast<std::size_t>(row.cols[k])] = 0.0;
            x[static_cast<std::size_t>(row.cols[k])] =
                xprs_test::rowActivity(prob(), static_cast<int>(r), x) - row.rhs;
          }
        }
      }
    }
    return x;
  }
};

TEST_P(NonlinearMeaningTest, StoredFormulasMeanTheHostsExpressions) {
  // The bounds of ±10 contain every point, since points are drawn in [-2, 2).
  addVariables(kColumns, -10.0, 10.0);
  Random random(GetParam());
  RandomExpressions expressions(random, variableSpace());
  std::vector<Symbol<double>> constraints;
  // Six depth-4 expressions, each added as one row of type 1.
  for (int k = 0; k < 6; ++k) {
    constraints.push_back(expressions.expression(4));
  }
  const Symbol<double> objective = expressions.expression(4);
  const auto rows =
      dvn::NonlinConstrAdder(data).add(ConstraintBatchBuilder(Fn::kIdentity, Dom::kStaticBounded)
                                           .symbols(constraints)
                                           .types(std::vector<int>(constraints.size(), 1))
                                           .build());
  // The objective's row f(x) - z = 0 is the first row its adder adds.
  const int objectiveRow = data->rows->count;
  dvn::NonlinObjAdder(data).add(
      ConstraintBatchBuilder(Fn::kIdentity, Dom::kSense).symbols({objective}).types({0}).build());
  const auto m = model();
  // A formula at that index confirms that the row counted above is the one holding the objective.
  ASSERT_FALSE(m.rows.at(static_cast<std::size_t>(objectiveRow)).formula.empty());

  for (int trial = 0; trial < 8; ++trial) {
    const std::vector<double> hostPoint = random.point();
    // The optimiser's side gets x with the auxiliary columns filled in; the host evaluator sees
    // only the six original columns.
    const std::vector<double> x = completed(hostPoint);
    for (std::size_t k = 0; k < constraints.size(); ++k) {
      SCOPED_TRACE("constraint " + std::to_string(k));
      // The full row activity, with the auxiliary columns included, must equal the expression's
      // value.
      expectClose(xprs_test::rowActivity(prob(), rows.at(static_cast<int>(k)), x),
                  support::evaluateExpression(constraints[k], hostPoint));
      // The formula alone, as the optimiser received it.
      expectClose(xprs_test::formulaValue(
                      m.rows.at(static_cast<std::size_t>(rows.at(static_cast<int>(k)))).formula, x),
                  support::evaluateExpression(constraints[k], hostPoint));
    }
    const double host = support::evaluateExpression(objective, hostPoint);
    // The objective must evaluate to f itself at the completed point.
    expectClose(xprs_test::objectiveValue(prob(), 0, x), host);
    // With z filled in, the objective's defining row f(x) - z must sum to zero.
    EXPECT_NEAR(xprs_test::rowActivity(prob(), objectiveRow, x), 0.0,
                1e-8 * std::max(1.0, std::fabs(host)));
  }
}

TEST_P(NonlinearMeaningTest, StoredQuadraticRowsAndObjectiveMeanTheHostsFunctions) {
  addVariables(kColumns, -10.0, 10.0);
  // The offset of 50 gives this test a different random stream from the nonlinear test for the
  // same seed.
  Random random(GetParam() + 50);
  const auto quadraticBatch = [&](int items, Dom domain) {
    std::vector<Symbol<double>> symbols;
    std::vector<ezo::math::Matrix<double>> matrices;
    std::vector<ezo::math::Vector<double>> linear;
    std::vector<double> constants;
    for (int i = 0; i < items; ++i) {
      // Each item covers 1 to 4 variables.
      const int count = random.pick(1, 4);
      // Offset ranges and permuted lists of variables.
      symbols.push_back(Symbol<double>::makeVariables(
          variableSpace(), i % 2 == 0 ? support::rangeList(random.pick(0, kColumns - count), count)
                                      : support::unorderedList(random.columns(count))));
      std::vector<int> r;
      std::vector<int> c;
      std::vector<double> v;
      // Zero to six terms; zero leaves the item with an empty matrix.
      for (int t = random.pick(0, 6); t > 0; --t) {
        r.push_back(random.pick(0, count - 1));
        // Repeated pairs, in both orders, and diagonal terms.
        c.push_back(random.pick(0, 2) == 0 ? r.back() : random.pick(0, count - 1));
        v.push_back(random.value(3.0));
        // One time in four the mirrored pair (c, r) is added with its own value. r[r.size() - 2]
        // is the row pushed just before.
        if (random.pick(0, 3) == 0) {
          r.push_back(c.back());
          c.push_back(r[r.size() - 2]);
          v.push_back(random.value(3.0));
        }
      }
      matrices.push_back(support::tripletMatrix(count, count, r, c, v));
      std::vector<double> dense(static_cast<std::size_t>(count));
      for (double& d : dense) {
        d = random.value();
      }
      linear.push_back(support::denseVector(std::move(dense)));
      constants.push_back(random.value());
    }
    ConstraintBatchBuilder builder(Fn::kQuadratic, domain);
    builder.symbols(std::move(symbols))
        .quadraticTerms(std::move(matrices))
        .coefficients(std::move(linear))
        .constants(std::move(constants))
        .types(std::vector<int>(static_cast<std::size_t>(items), domain == Dom::kSense ? 1 : 2));
    return builder.build();
  };
  const auto constraints = quadraticBatch(5, Dom::kStaticBounded);
  const auto objective = quadraticBatch(1, Dom::kSense);
  const auto rows = dvn::QuadConstrAdder(data).add(constraints);
  dvn::QuadObjAdder(data).add(objective);
  const auto m = model();

  for (int trial = 0; trial < 8; ++trial) {
    const std::vector<double> x = random.point();
    for (int k = 0; k < rows.size(); ++k) {
      SCOPED_TRACE("row " + std::to_string(k));
      // The adder moves each item's constant into the right-hand side, so activity minus rhs gives
      // back the full quadratic function.
      expectClose(xprs_test::rowActivity(prob(), rows.at(k), x) -
                      m.rows.at(static_cast<std::size_t>(rows.at(k))).rhs,
                  support::hostQuadraticValue(constraints, k, x));
    }
    // The objective value must include its constant, its linear part and its quadratic part.
    expectClose(xprs_test::objectiveValue(prob(), 0, x),
                support::hostQuadraticValue(objective, 0, x));
  }
}

// Seeds 1 to 8: the upper end of the range is excluded.
INSTANTIATE_TEST_SUITE_P(Seeds, NonlinearMeaningTest, ::testing::Range(1u, 9u));

TEST(ReferenceEvaluationTest, KnowsTheHostsMeaning) {
  const std::vector<double> x = {2.0, 3.0};
  const auto e = [](std::vector<Symbol<double>> s) {
    return ezo::math::ExpressionSymbol<double>(std::move(s));
  };
  const auto v = [](int c) { return support::var(1, c); };
  EXPECT_DOUBLE_EQ(
      support::evaluateExpression(e({v(0), v(1), num(1.0), hostCall(tag::kSubtract, 3)}), x), -2.0);
  EXPECT_DOUBLE_EQ(
      support::evaluateExpression(e({v(1), v(0), num(4.0), hostCall(tag::kDivide, 3)}), x), 0.375);
  EXPECT_DOUBLE_EQ(
      support::evaluateExpression(
          e(support::linearCall(1, {1, 0}, support::sparseVector(2, {1}, {2.5}), 1.0)), x),
      6.0);
  // 2 raised to the constant 3 gives 8.
  EXPECT_DOUBLE_EQ(support::evaluateExpression(e({v(0), num(3.0), hostCall(tag::kPowerConst)}), x),
                   8.0);
  // Two operands with no function to combine them are not a valid expression.
  EXPECT_THROW(support::evaluateExpression(e({v(0), v(1)}), x), std::invalid_argument);
}

}  // namespace
}  // namespace loading_test
