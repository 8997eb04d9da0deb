// Convex QPs built around a known optimum (support/known_optimum_qp.h) and their copies with c and
// Q scaled by 1e-6 to 1e6: the same optimum, with duals scaled alike, so every copy must end at
// x* and be reported optimal. The check of the optimality conditions and the polish of a method's
// point are also tested on their own, at points no method returns.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/method_child.h"
#include "engine/qp_check.h"
#include "engine/qp_jobs.h"
#include "engine/qp_polish.h"
#include "engine_fixture.h"
#include "support/known_optimum_qp.h"
#include "worker/jobs.h"

// A namespace of its own: the suite is built in unity batches.
namespace engine_qp_scale {
namespace {

using support::KnownQp;

constexpr double kScales[] = {1e-6, 1e-3, 1.0, 1e3, 1e6};

struct Family {
  std::string name;
  std::function<KnownQp()> build;
};

// Smaller than the models where the engine once failed (a portfolio of 300 assets, a tridiagonal
// Q over 500 columns, 2,000 columns half linear; bench/qp_scales runs those), of the same shapes.
std::vector<Family> families() {
  return {
      {"portfolio", [] { return support::portfolioQp(60, 11); }},
      {"tridiagonal", [] { return support::tridiagonalQp(120, 11); }},
      {"half linear", [] { return support::halfLinearQp(160, 11); }},
      {"small with an active row", [] { return support::smallActiveRowQp(); }},
  };
}

// Each column within this share of its box of x*.
constexpr double kNear = 1e-7;

void expectAtOptimum(const KnownQp& qp, const std::vector<double>& x) {
  for (std::size_t j = 0; j < x.size(); ++j) {
    ASSERT_NEAR(x[j], qp.optimum[j], kNear * (qp.upper[j] - qp.lower[j])) << "column " << j;
  }
}

// The barrier's own point, before the polish, of a known QP as Clp's copy of it.
struct BarrierPoint {
  std::vector<double> x, y;
};

BarrierPoint barrierPointOf(const KnownQp& qp) {
  std::vector<int> rowIndices, colIndices;
  std::vector<double> elements, rowLower, rowUpper;
  for (std::size_t i = 0; i < qp.rows.size(); ++i) {
    for (const auto& [col, coef] : qp.rows[i]) {
      rowIndices.push_back(static_cast<int>(i));
      colIndices.push_back(col);
      elements.push_back(coef);
    }
    rowLower.push_back(qp.rowType[i] == 'L' ? -COIN_DBL_MAX : qp.rhs[i]);
    rowUpper.push_back(qp.rowType[i] == 'G' ? COIN_DBL_MAX : qp.rhs[i]);
  }
  CoinPackedMatrix matrix(true, rowIndices.data(), colIndices.data(), elements.data(),
                          static_cast<CoinBigIndex>(elements.size()));
  matrix.setDimensions(static_cast<int>(qp.rows.size()), qp.ncols());
  ClpSimplex simplex;
  simplex.loadProblem(matrix, qp.lower.data(), qp.upper.data(), qp.costs.data(), rowLower.data(),
                      rowUpper.data());
  std::vector<int> qRows, qCols;
  std::vector<double> qValues;
  for (const support::QuadraticTerm& term : qp.quadratic) {
    qRows.push_back(std::min(term.col1, term.col2));
    qCols.push_back(std::max(term.col1, term.col2));
    qValues.push_back(term.coef);
  }
  CoinPackedMatrix upper(true, qRows.data(), qCols.data(), qValues.data(),
                         static_cast<CoinBigIndex>(qValues.size()));
  upper.setDimensions(qp.ncols(), qp.ncols());
  xprs_engine::QpJobLimits limits;
  limits.iterations = 1000;
  limits.mostFactorEntries = 1e9;
  BarrierPoint point;
  bool first = true;
  xprs_engine::JobReceiver receiver;
  receiver.record = [&](char type, std::string payload) -> std::optional<std::string> {
    if (type == xprs_engine::kQpPointRecord && first) {
      first = false;
      if (auto reached =
              xprs_engine::decodePoint(payload, qp.ncols(), static_cast<int>(qp.rows.size()))) {
        point = {reached->x, reached->y};
      }
    }
    return std::nullopt;
  };
  receiver.answer = [](char, std::string) { return std::string(); };
  const xprs_engine::ChildOutcome outcome = xprs_engine::runJobInProcess(
      xprs_engine::JobKind::QpBarrier,
      xprs_engine::qpJobInput(limits, xprs_engine::encodeQpModel(simplex, upper)), receiver);
  EXPECT_EQ(outcome.end, xprs_engine::ChildEnd::Finished) << outcome.reason;
  return point;
}

// Clp's barrier stops on absolute tolerances: it is handed the objective brought near 1, so that
// at every scale it reaches the point it reaches at scale 1, with duals scaled alike, before the
// polish (which took hundreds of passes from the poor point it stopped at on small terms).
TEST(EngineQpScaleTest, TheBarrierReachesThePointOfScaleOneAtEveryScale) {
  for (const Family& family : families()) {
    const KnownQp qp = family.build();
    const BarrierPoint atOne = barrierPointOf(qp);
    ASSERT_EQ(atOne.x.size(), qp.optimum.size());
    for (const double scale : kScales) {
      SCOPED_TRACE(family.name + " at scale " + std::to_string(scale));
      const BarrierPoint scaled = barrierPointOf(support::scaledQp(qp, scale));
      ASSERT_EQ(scaled.x.size(), atOne.x.size());
      double worst = 0.0;
      for (std::size_t j = 0; j < atOne.x.size(); ++j) {
        worst = std::max(worst, std::abs(scaled.x[j] - atOne.x[j]) / (qp.upper[j] - qp.lower[j]));
      }
      double worstDual = 0.0;
      for (std::size_t i = 0; i < atOne.y.size(); ++i) {
        worstDual = std::max(worstDual, std::abs(scaled.y[i] / scale - atOne.y[i]) /
                                            std::max(1.0, std::abs(atOne.y[i])));
      }
      EXPECT_LE(worst, kNear);
      EXPECT_LE(worstDual, kNear);
    }
  }
}

// Every family at every scale ends optimal at x*, as the copy at scale 1 does.
TEST(EngineQpScaleTest, EveryScaleOfAKnownQpEndsOptimalAtItsOptimum) {
  for (const Family& family : families()) {
    const KnownQp qp = family.build();
    for (const double scale : kScales) {
      SCOPED_TRACE(family.name + " at scale " + std::to_string(scale));
      XPRSprob prob = engine_test::freshProblem();
      ASSERT_EQ(support::loadKnownQp(prob, support::scaledQp(qp, scale), 1), 0);
      const engine_test::Outcome outcome = engine_test::optimise(prob);
      EXPECT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
      EXPECT_EQ(outcome.stop, 0);
      ASSERT_EQ(outcome.sol, 1) << engine_test::lastErrorOf(prob);
      const double expected = scale * qp.minimum;
      EXPECT_NEAR(outcome.objective, expected, 1e-9 * std::abs(expected));
      expectAtOptimum(qp, engine_test::solution(prob, qp.ncols()));
      xprs_test::reset();
    }
  }
}

// A known QP in the engine's own form: A by columns, the upper triangle of Q by columns, bounds
// with COIN-OR's infinity.
class EngineForm {
 public:
  explicit EngineForm(const KnownQp& qp) {
    const int ncols = qp.ncols();
    std::vector<std::vector<std::pair<int, double>>> byColumn(static_cast<std::size_t>(ncols));
    for (std::size_t i = 0; i < qp.rows.size(); ++i) {
      for (const auto& [col, coef] : qp.rows[i]) {
        byColumn[static_cast<std::size_t>(col)].emplace_back(static_cast<int>(i), coef);
      }
      const char type = qp.rowType[i];
      rowLower_.push_back(type == 'L' ? -COIN_DBL_MAX : qp.rhs[i]);
      rowUpper_.push_back(type == 'G' ? COIN_DBL_MAX : qp.rhs[i]);
    }
    matrix_ = byColumns(byColumn, static_cast<int>(qp.rows.size()));
    std::vector<std::vector<std::pair<int, double>>> triangle(static_cast<std::size_t>(ncols));
    for (const support::QuadraticTerm& term : qp.quadratic) {
      triangle[static_cast<std::size_t>(std::max(term.col1, term.col2))].emplace_back(
          std::min(term.col1, term.col2), term.coef);
    }
    quadratic_ = byColumns(triangle, ncols);
  }

  xprs_engine::QpData data(const KnownQp& qp) const {
    return {matrix_,         quadratic_,       qp.costs.data(), qp.lower.data(),
            qp.upper.data(), rowLower_.data(), rowUpper_.data()};
  }

 private:
  static CoinPackedMatrix byColumns(const std::vector<std::vector<std::pair<int, double>>>& columns,
                                    int nrows) {
    CoinPackedMatrix matrix(true, 0, 0);
    matrix.setDimensions(nrows, 0);
    for (const auto& column : columns) {
      std::vector<int> indices;
      std::vector<double> values;
      for (const auto& [index, value] : column) {
        indices.push_back(index);
        values.push_back(value);
      }
      matrix.appendCol(static_cast<int>(indices.size()), indices.data(), values.data());
    }
    return matrix;
  }

  CoinPackedMatrix matrix_;
  CoinPackedMatrix quadratic_;
  std::vector<double> rowLower_, rowUpper_;
};

struct PointCase {
  std::string what;
  std::vector<double> x;
  double dual;  // of the row, at scale 1
  bool optimal;
};

// The small QP's optimum x* = (1, 1, 0) with the row's dual 0.7, and points off it by a share of
// 1e-4 (x0 up, x1 down along the active row) or with the dual off by 1e-3: at each scale the
// optimum passes and the others fail, where a tolerance of 1e-6 beside terms of 1e-6 once passed
// any point.
TEST(QpCheckScaleTest, APointSlightlyOffFailsAndTheOptimumPassesAtEveryScale) {
  const std::vector<PointCase> cases = {
      {"the optimum", {1.0, 1.0, 0.0}, 0.7, true},
      {"off along the row", {1.0 + 1e-4, 1.0 - 0.5e-4, 0.0}, 0.7, false},
      {"the dual off", {1.0, 1.0, 0.0}, 0.7 * (1.0 + 1e-3), false},
  };
  const KnownQp unscaled = support::smallActiveRowQp();
  for (const double scale : kScales) {
    const KnownQp qp = support::scaledQp(unscaled, scale);
    const EngineForm form(qp);
    for (const PointCase& c : cases) {
      SCOPED_TRACE(c.what + " at scale " + std::to_string(scale));
      const double dual = c.dual * scale;
      const auto failure = xprs_engine::qpOptimalityFailure(form.data(qp), c.x.data(), &dual);
      EXPECT_EQ(!failure.has_value(), c.optimal) << failure.value_or("");
    }
  }
}

// From a point far from the optimum (every column inside its box, no duals), as a barrier stopped
// early on a badly scaled objective leaves it, the polish reaches x* with multipliers that pass
// the check, at the smallest scale, the largest and 1.
TEST(QpPolishTest, FromAPoorPointThePolishReachesTheOptimumAtEveryScale) {
  for (const Family& family : families()) {
    const KnownQp unscaled = family.build();
    for (const double scale : {1e-6, 1.0, 1e6}) {
      SCOPED_TRACE(family.name + " at scale " + std::to_string(scale));
      const KnownQp qp = support::scaledQp(unscaled, scale);
      const EngineForm form(qp);
      const xprs_engine::QpData data = form.data(qp);
      xprs_engine::QpPoint start;
      for (std::size_t j = 0; j < qp.lower.size(); ++j) {
        start.x.push_back(0.5 * (qp.lower[j] + qp.upper[j]));
      }
      start.y.assign(qp.rows.size(), 0.0);
      const auto polished = xprs_engine::polish(data, start);
      ASSERT_TRUE(polished.has_value());
      const xprs_engine::QpPoint& point = polished->point;
      EXPECT_EQ(xprs_engine::qpOptimalityFailure(data, point.x.data(), point.y.data()),
                std::nullopt);
      expectAtOptimum(qp, point.x);
    }
  }
}

// A QP of two columns and the given rows, Q the square of the first column.
struct VerdictCase {
  std::string what;
  std::vector<double> lower, upper, costs;
  std::vector<std::vector<std::pair<int, double>>> rows;
  std::vector<char> rowType;
  std::vector<double> rhs;
  int sol;  // the solution status every scale ends with
};

KnownQp verdictModel(const VerdictCase& c) {
  KnownQp qp;
  qp.lower = c.lower;
  qp.upper = c.upper;
  qp.costs = c.costs;
  qp.rows = c.rows;
  qp.rowType = c.rowType;
  qp.rhs = c.rhs;
  qp.quadratic = {{0, 0, 1.0}};
  return qp;
}

// Infeasible and unbounded verdicts stand with their proof at every scale: rows that contradict
// (Farkas multipliers of the linear rows and bounds), and a column the objective lowers without
// bound (a feasible point and a ray with Qd = 0). In the last, Clp's simplex finds the rows
// -6 y = 72, y <= -2 infeasible, as it does the LP: y = -12 satisfies them and x grows without
// bound.
TEST(EngineQpScaleTest, InfeasibleAndUnboundedVerdictsStandWithTheirProofAtEveryScale) {
  constexpr int kInfeasible = 3;
  constexpr int kUnbounded = 4;
  const double inf = 1e20;
  const std::vector<VerdictCase> cases = {
      {"rows that contradict",
       {0.0, 0.0},
       {10.0, 10.0},
       {1.0, 1.0},
       {{{0, 1.0}, {1, 1.0}}, {{0, 1.0}, {1, 1.0}}},
       {'G', 'L'},
       {3.0, 2.0},
       kInfeasible},
      {"a linear column without an upper bound",
       {-1.0, 0.0},
       {1.0, inf},
       {0.5, -1.0},
       {{{0, 1.0}, {1, -1.0}}},
       {'L'},
       {1.0},
       kUnbounded},
      {"a feasible model Clp calls infeasible",
       {-inf, -inf},
       {-2.0, inf},
       {0.0, -1.0},
       {{{0, -6.0}}},
       {'E'},
       {72.0},
       kUnbounded},
  };
  for (const VerdictCase& c : cases) {
    const KnownQp qp = verdictModel(c);
    for (const double scale : kScales) {
      SCOPED_TRACE(c.what + " at scale " + std::to_string(scale));
      XPRSprob prob = engine_test::freshProblem();
      ASSERT_EQ(support::loadKnownQp(prob, support::scaledQp(qp, scale), 1), 0)
          << engine_test::lastErrorOf(prob);
      const engine_test::Outcome outcome = engine_test::optimise(prob);
      EXPECT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
      EXPECT_EQ(outcome.stop, 0);
      EXPECT_EQ(outcome.sol, c.sol) << engine_test::lastErrorOf(prob);
      xprs_test::reset();
    }
  }
}

}  // namespace
}  // namespace engine_qp_scale
