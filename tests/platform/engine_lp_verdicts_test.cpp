// LP verdicts the engine proves: models whose answer is known by construction, on which Clp's
// first verdict is wrong or unproved, and random models built around a known point.

#include <CoinFinite.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/lp_certificate.h"
#include "engine_fixture.h"

// CoinUtils' presolve loses 16 bytes in presolve_dupmajor on some models with near-parallel rows,
// as the clp program does on them; the leak checker of the sanitized build is told so.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:presolve_dupmajor\n";
}

// A namespace of its own: the suite is built in unity batches.
namespace engine_lp_verdicts {
namespace {

constexpr int kOptimal = 1;
constexpr int kInfeasible = 3;
constexpr int kUnbounded = 4;
constexpr double kInf = 1e20;

// A model as dense rows with types as the library takes them ('R' with its range).
struct LpModel {
  std::vector<double> cost, lower, upper;
  std::vector<std::vector<double>> rows;
  std::vector<char> types;
  std::vector<double> rhs, ranges;

  int columns() const { return static_cast<int>(cost.size()); }
  int rowCount() const { return static_cast<int>(rows.size()); }
  void addRow(std::vector<double> coefs, char type, double right, double range = 0.0) {
    rows.push_back(std::move(coefs));
    types.push_back(type);
    rhs.push_back(right);
    ranges.push_back(range);
  }
};

void loadInto(XPRSprob prob, const LpModel& model) {
  ASSERT_EQ(XPRSaddcols64(prob, model.columns(), 0, model.cost.data(), nullptr, nullptr, nullptr,
                          model.lower.data(), model.upper.data()),
            0);
  std::vector<xprs_int64_t> starts;
  std::vector<int> cols;
  std::vector<double> coefs;
  for (const auto& row : model.rows) {
    starts.push_back(static_cast<xprs_int64_t>(cols.size()));
    for (int j = 0; j < model.columns(); ++j) {
      if (row[static_cast<std::size_t>(j)] != 0.0) {
        cols.push_back(j);
        coefs.push_back(row[static_cast<std::size_t>(j)]);
      }
    }
  }
  if (model.rows.empty()) {
    return;
  }
  ASSERT_EQ(XPRSaddrows64(prob, model.rowCount(), static_cast<xprs_int64_t>(cols.size()),
                          model.types.data(), model.rhs.data(), model.ranges.data(), starts.data(),
                          cols.data(), coefs.data()),
            0);
}

// The row's bounds as the proofs read them.
std::pair<double, double> rowBounds(const LpModel& model, std::size_t i) {
  const double rhs = model.rhs[i];
  switch (model.types[i]) {
    case 'L':
      return {-COIN_DBL_MAX, rhs};
    case 'G':
      return {rhs, COIN_DBL_MAX};
    case 'E':
      return {rhs, rhs};
    case 'R':
      return {rhs - model.ranges[i], rhs};
    default:
      return {-COIN_DBL_MAX, COIN_DBL_MAX};
  }
}

// The model held as lp_certificate.h reads it, for checking what the engine returns.
struct HeldModel {
  CoinPackedMatrix matrix;
  std::vector<double> colLower, colUpper, rowLower, rowUpper;

  explicit HeldModel(const LpModel& model) {
    std::vector<int> rowIndex, colIndex;
    std::vector<double> values;
    for (std::size_t i = 0; i < model.rows.size(); ++i) {
      for (int j = 0; j < model.columns(); ++j) {
        if (model.rows[i][static_cast<std::size_t>(j)] != 0.0) {
          rowIndex.push_back(static_cast<int>(i));
          colIndex.push_back(j);
          values.push_back(model.rows[i][static_cast<std::size_t>(j)]);
        }
      }
      const auto [lower, upper] = rowBounds(model, i);
      rowLower.push_back(lower);
      rowUpper.push_back(upper);
    }
    matrix = CoinPackedMatrix(true, rowIndex.data(), colIndex.data(), values.data(),
                              static_cast<CoinBigIndex>(values.size()));
    matrix.setDimensions(model.rowCount(), model.columns());
    for (int j = 0; j < model.columns(); ++j) {
      const auto coin = [](double v) {
        return v >= kInf ? COIN_DBL_MAX : (v <= -kInf ? -COIN_DBL_MAX : v);
      };
      colLower.push_back(coin(model.lower[static_cast<std::size_t>(j)]));
      colUpper.push_back(coin(model.upper[static_cast<std::size_t>(j)]));
    }
  }
  xprs_engine::LinearView view() const {
    return {matrix, colLower.data(), colUpper.data(), rowLower.data(), rowUpper.data(), {}};
  }
};

class EngineLpVerdictsTest : public StandInTest {
 protected:
  struct Result {
    engine_test::Outcome outcome;
    std::string lastError;
  };
  // The model solved afresh with presolve on or off and the given algorithm (0 automatic).
  Result solve(const LpModel& model, bool presolve, int algorithm = 0) {
    prob = engine_test::freshProblem();
    loadInto(prob, model);
    EXPECT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, presolve ? 1 : 0), 0);
    if (algorithm != 0) {
      EXPECT_EQ(XPRSsetintcontrol(prob, XPRS_DEFAULTALG, algorithm), 0);
    }
    Result result;
    result.outcome = engine_test::optimise(prob);
    result.lastError = lastError();
    return result;
  }
  // Why the optimum the problem holds is not one, if it is not.
  std::optional<std::string> optimumFailure(const LpModel& model) {
    const HeldModel held(model);
    const int n = model.columns();
    const int m = model.rowCount();
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(std::max(m, 1)));
    int status = 0;
    EXPECT_EQ(XPRSgetsolution(prob, &status, x.data(), 0, n - 1), 0);
    if (m > 0) {
      EXPECT_EQ(XPRSgetduals(prob, &status, y.data(), 0, m - 1), 0);
    }
    if (auto failure = xprs_engine::primalFailure(held.view(), x.data())) {
      return failure;
    }
    return xprs_engine::dualFailure(held.view(), model.cost.data(), x.data(), y.data());
  }
};

constexpr int kDual = 2;
constexpr int kPrimal = 3;
constexpr int kBarrier = 4;

// minimise -x + y subject to -6 y = 72, y <= -2 (free below), x >= 0: y = -12 is feasible and x
// grows without bound; Clp calls it infeasible after 0 iterations.
LpModel unboundedAlongX() {
  LpModel model{{-1.0, 1.0}, {0.0, -kInf}, {kInf, -2.0}, {}, {}, {}, {}};
  model.addRow({0.0, -6.0}, 'E', 72.0);
  return model;
}

// minimise -x0 - x1 over free columns with x0 - x1 = 0 and x1 - x2 <= 5: x = t (1, 1, 1) is
// feasible for every t.
LpModel unboundedFreeColumns() {
  LpModel model{{-1.0, -1.0, 0.0}, {-kInf, -kInf, -kInf}, {kInf, kInf, kInf}, {}, {}, {}, {}};
  model.addRow({1.0, -1.0, 0.0}, 'E', 0.0);
  model.addRow({0.0, 1.0, -1.0}, 'L', 5.0);
  return model;
}

// Two rows with the same coefficients whose bounds contradict by 1e-5 relative.
LpModel contradictoryDuplicates() {
  LpModel model{{1.0, 1.0}, {-kInf, -kInf}, {kInf, kInf}, {}, {}, {}, {}};
  model.addRow({3.0, 7.0}, 'G', 40.0);
  model.addRow({3.0, 7.0}, 'L', 40.0 * (1.0 - 1e-5));
  return model;
}

// 0 = 5 beside a column without bounds whose cost makes it unbounded.
LpModel emptyRowAndUnboundedColumn() {
  LpModel model{{-1.0, 1.0}, {0.0, 0.0}, {kInf, 4.0}, {}, {}, {}, {}};
  model.addRow({0.0, 0.0}, 'E', 5.0);
  model.addRow({0.0, 1.0}, 'L', 3.0);
  return model;
}

// x >= 1 and x + 1e-9 y <= 1 - 1e-6 with y in [0, 1]: infeasible by about 1e-6.
LpModel slightlyInfeasible() {
  LpModel model{{1.0, 1.0}, {-kInf, 0.0}, {kInf, 1.0}, {}, {}, {}, {}};
  model.addRow({1.0, 0.0}, 'G', 1.0);
  model.addRow({1.0, 1e-9}, 'L', 1.0 - 1e-6);
  return model;
}

struct VerdictCase {
  const char* name;
  LpModel model;
  int expected;
};

TEST_F(EngineLpVerdictsTest, EachVerdictIsTheOneTheConstructionProves) {
  const std::vector<VerdictCase> cases = {
      {"unbounded along x", unboundedAlongX(), kUnbounded},
      {"unbounded over free columns", unboundedFreeColumns(), kUnbounded},
      {"contradictory duplicate rows", contradictoryDuplicates(), kInfeasible},
      {"empty row 0 = 5", emptyRowAndUnboundedColumn(), kInfeasible},
      {"slightly infeasible", slightlyInfeasible(), kInfeasible},
  };
  for (const VerdictCase& c : cases) {
    for (const bool presolve : {true, false}) {
      for (const int algorithm : {0, kDual, kPrimal, kBarrier}) {
        const Result result = solve(c.model, presolve, algorithm);
        EXPECT_EQ(result.outcome.returnCode, 0)
            << c.name << " presolve " << presolve << " algorithm " << algorithm << ": "
            << result.lastError;
        EXPECT_EQ(result.outcome.sol, c.expected)
            << c.name << " presolve " << presolve << " algorithm " << algorithm;
      }
    }
  }
}

// minimise 3 x0 - 5 x1 + 3 x2 - 4 x3 subject to -2 x0 + 2 x2 + x3 >= 4, 2 x0 + 3 x1 - x2 = 10,
// x0 >= -2, x1 >= 2, x2 free, x3 >= 4: x3 grows without bound. Clp's barrier goes off to infinity
// and aborts in its predictor-corrector (clp -barrier: "Assertion `value < 0.0' failed"); clp
// -dualsimplex: "Dual infeasible".
LpModel barrierAborts() {
  LpModel model{
      {3.0, -5.0, 3.0, -4.0}, {-2.0, 2.0, -kInf, 4.0}, {kInf, kInf, kInf, kInf}, {}, {}, {}, {}};
  model.addRow({-2.0, 0.0, 2.0, 1.0}, 'G', 4.0);
  model.addRow({2.0, 3.0, -1.0, 0.0}, 'E', 10.0);
  return model;
}

// The barrier runs in a process of the engine's own: where Clp aborts there, the caller's process
// lives, the dual simplex solves, and the verdict stands with its proof.
TEST_F(EngineLpVerdictsTest, ABarrierThatAbortsEndsOnlyItsProcessAndTheVerdictStands) {
  for (const bool presolve : {true, false}) {
    SCOPED_TRACE(presolve ? "presolve" : "no presolve");
    prob = engine_test::freshProblem();
    loadInto(prob, barrierAborts());
    ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, presolve ? 1 : 0), 0);
    ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_DEFAULTALG, kBarrier), 0);
    engine_test::Messages messages;
    engine_test::recordMessages(prob, messages);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    EXPECT_EQ(outcome.returnCode, 0) << lastError();
    EXPECT_EQ(outcome.sol, kUnbounded);
    constexpr int kWarning = 3;
    const auto fellBack = std::make_pair(
        std::string("Clp's barrier stopped on signal 6 (SIGABRT); the dual simplex solves the "
                    "problem instead."),
        kWarning);
    EXPECT_NE(std::find(messages.begin(), messages.end(), fellBack), messages.end());
  }
}

// The search for a proof runs within the caller's iteration limit: Clp's first verdict on the
// model is wrong, and one iteration is not enough for the next.
TEST_F(EngineLpVerdictsTest, TheIterationLimitHoldsAcrossTheRunsThatSeekAProof) {
  prob = engine_test::freshProblem();
  loadInto(prob, unboundedFreeColumns());
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_LPITERLIMIT, 1), 0);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.returnCode, 0) << lastError();
  EXPECT_EQ(outcome.stop, 4);  // iteration limit
  EXPECT_NE(outcome.sol, kInfeasible);
  EXPECT_NE(outcome.sol, kOptimal);
  EXPECT_LE(intAttrib(XPRS_ATTR_ITERATIONS), 1);
}

// minimise x - y with x + 2y = 4 and a near-parallel row -1.50000005 (x + 2y) <= -5.99, x, y in
// [0, 10]: the second row holds wherever the first does, and the optimum is x = 0, y = 2, -2.
TEST_F(EngineLpVerdictsTest, NearParallelRowsLeadToTheOptimumOfTheConstruction) {
  LpModel model{{1.0, -1.0}, {0.0, 0.0}, {10.0, 10.0}, {}, {}, {}, {}};
  model.addRow({1.0, 2.0}, 'E', 4.0);
  model.addRow({-1.50000005, -3.0000001}, 'L', -5.99);
  for (const bool presolve : {true, false}) {
    const Result result = solve(model, presolve);
    EXPECT_EQ(result.outcome.sol, kOptimal) << presolve;
    EXPECT_NEAR(result.outcome.objective, -2.0, 1e-7) << presolve;
    EXPECT_FALSE(optimumFailure(model)) << presolve;
  }
}

TEST_F(EngineLpVerdictsTest, TheEmptyRowIsNamedInTheEnginesWords) {
  engine_test::Messages messages;
  prob = engine_test::freshProblem();
  engine_test::recordMessages(prob, messages);
  loadInto(prob, emptyRowAndUnboundedColumn());
  EXPECT_EQ(engine_test::optimise(prob).sol, kInfeasible);
  ASSERT_FALSE(messages.empty());
  for (const auto& [text, type] : messages) {
    EXPECT_EQ(text.find("Clp"), std::string::npos) << text;
  }
  EXPECT_NE(messages.back().first.find("leave it no activity"), std::string::npos);
}

// The runs that seek a proof are told once, in the engine's words; Clp's log of them, whose
// verdicts contradict the one that proves, is not passed on.
TEST_F(EngineLpVerdictsTest, TheRunsThatSeekAProofAreToldOnceWithoutClpsLogOfThem) {
  engine_test::Messages messages;
  prob = engine_test::freshProblem();
  engine_test::recordMessages(prob, messages);
  loadInto(prob, unboundedAlongX());
  EXPECT_EQ(engine_test::optimise(prob).sol, kUnbounded);
  const auto told = std::find_if(messages.begin(), messages.end(), [](const auto& message) {
    return message.first.rfind("Clp's verdict is not proved: it found the model infeasible", 0) ==
           0;
  });
  ASSERT_NE(told, messages.end());
  EXPECT_NE(told->first.find("; the engine solves the model again in other ways."),
            std::string::npos);
  for (auto after = std::next(told); after != messages.end(); ++after) {
    EXPECT_NE(after->first.rfind("Clp", 0), 0U) << after->first;
  }
}

// A column whose optimum lies at its upper bound is reported there, and the basis reloaded solves
// in no iterations.
TEST_F(EngineLpVerdictsTest, BasisCodesNameTheBoundThatHolds) {
  // minimise -x - y subject to x + y <= 15, x in [0, 5], y in [0, 20]: x = 5 at its upper bound,
  // y = 10 basic.
  LpModel model{{-2.0, -1.0}, {0.0, 0.0}, {5.0, 20.0}, {}, {}, {}, {}};
  model.addRow({1.0, 1.0}, 'L', 15.0);
  for (const bool presolve : {true, false}) {
    solve(model, presolve);
    int rowCode = -1;
    std::vector<int> colCodes(2, -1);
    ASSERT_EQ(XPRSgetbasis(prob, &rowCode, colCodes.data()), 0);
    EXPECT_EQ(colCodes, (std::vector<int>{XPRS_BASIS_UPPER, XPRS_BASIS_BASIC})) << presolve;
    EXPECT_EQ(rowCode, XPRS_BASIS_LOWER) << presolve;  // the slack at its lower bound
    ASSERT_EQ(XPRSloadbasis(prob, &rowCode, colCodes.data()), 0);
    EXPECT_EQ(engine_test::optimise(prob).sol, kOptimal);
    EXPECT_EQ(intAttrib(XPRS_ATTR_ITERATIONS), 0) << presolve;
  }
}

// Random models around a known point x0, with columns, rows and costs scaled by powers of ten:
// boxed ones have an optimum no worse than x0's (near-parallel copies of rows among them); models
// with a ray built in are unbounded; two copies of a row whose bounds contradict by 1e-5 to 1e-3
// relative make one infeasible; the others are optimal or unbounded, never infeasible. Rows
// without entries, of one entry, and ranges stated as two rows are among them. Every optimum is
// checked for its primal and dual conditions.
class RandomLp {
 public:
  explicit RandomLp(unsigned seed) : random_(seed) {}

  enum class Kind { Boxed, Ray, Infeasible, NearParallel, Open };

  LpModel make(Kind kind, std::vector<double>& point) {
    const int n = uniformInt(2, 8);
    const bool scaled = chance(0.5);
    point.clear();
    columnScale_.clear();
    ray_.assign(static_cast<std::size_t>(n), 0.0);
    LpModel model;
    const bool boxed = kind != Kind::Ray && kind != Kind::Open;
    for (int j = 0; j < n; ++j) {
      const double scale = scaled ? powerOfTen(-3.0, 3.0) : 1.0;
      columnScale_.push_back(scale);
      const double x = uniform(-5.0, 5.0) * scale;
      point.push_back(x);
      const bool openBelow = !boxed && chance(0.35);
      const bool openAbove = !boxed && chance(0.35);
      model.lower.push_back(openBelow ? -kInf : x - std::round(uniform(0.0, 3.0)) * scale);
      model.upper.push_back(openAbove ? kInf : x + std::round(uniform(0.0, 3.0)) * scale);
      if (kind == Kind::Ray) {
        ray_[static_cast<std::size_t>(j)] = openBelow && openAbove ? uniform(-1.0, 1.0)
                                            : openAbove            ? uniform(0.0, 1.0)
                                            : openBelow            ? -uniform(0.0, 1.0)
                                                                   : 0.0;
      }
    }
    const double costScale = powerOfTen(-6.0, 6.0);
    for (int j = 0; j < n; ++j) {
      model.cost.push_back(chance(0.15) ? 0.0
                                        : std::round(uniform(-9.0, 9.0)) * costScale /
                                              columnScale_[static_cast<std::size_t>(j)]);
    }
    const int rows = uniformInt(1, 7);
    for (int i = 0; i < rows; ++i) {
      addRowThrough(model, point, scaled, kind == Kind::NearParallel);
    }
    rayMoves_ = std::any_of(ray_.begin(), ray_.end(), [](double d) { return d != 0.0; });
    if (rayMoves_) {
      makeRayImprove(model, costScale);
    }
    if (kind == Kind::Infeasible) {
      addContradiction(model, point);
    }
    return model;
  }
  // Whether the last model made has a ray that moves.
  bool rayMoves() const { return rayMoves_; }

 private:
  double uniform(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(random_);
  }
  double powerOfTen(double a, double b) { return std::pow(10.0, uniform(a, b)); }
  int uniformInt(int a, int b) { return std::uniform_int_distribution<int>(a, b)(random_); }
  bool chance(double p) { return uniform(0.0, 1.0) < p; }

  // Entries of a row, some left out; sometimes a single one or none.
  std::vector<double> coefficients(int n, double rowScale) {
    std::vector<double> coefs(static_cast<std::size_t>(n), 0.0);
    const double shape = uniform(0.0, 1.0);
    const int single = uniformInt(0, n - 1);
    for (int j = 0; j < n; ++j) {
      const bool kept = shape < 0.05 ? false : shape < 0.15 ? j == single : chance(0.6);
      if (kept) {
        const double a = std::round(uniform(-6.0, 6.0));
        coefs[static_cast<std::size_t>(j)] =
            (a == 0.0 ? 1.0 : a) * rowScale / columnScale_[static_cast<std::size_t>(j)];
      }
    }
    return coefs;
  }

  // A row through the point: its activity at x0 lies within its bounds, and the ray's activity
  // moves towards no finite bound.
  void addRowThrough(LpModel& model, const std::vector<double>& point, bool scaled,
                     bool nearParallel) {
    const double rowScale = scaled ? powerOfTen(-4.0, 4.0) : 1.0;
    std::vector<double> coefs = coefficients(model.columns(), rowScale);
    double at = 0.0;
    double along = 0.0;
    double terms = 0.0;
    for (std::size_t j = 0; j < coefs.size(); ++j) {
      at += coefs[j] * point[j];
      along += coefs[j] * ray_[j];
      terms += std::abs(coefs[j] * point[j]);
    }
    const double slack = std::round(uniform(0.0, 3.0)) * rowScale;
    const double tiny = 1e-12 * (terms + rowScale);
    char type = "LGER"[uniformInt(0, 3)];
    if (std::abs(along) > tiny && (type == 'E' || type == 'R')) {
      type = along > 0.0 ? 'G' : 'L';
    }
    if (type == 'L' && along > tiny) {
      type = 'G';
    } else if (type == 'G' && along < -tiny) {
      type = 'L';
    }
    if (type == 'R' && chance(0.3)) {
      // A range stated as two rows.
      model.addRow(coefs, 'G', at - slack);
      model.addRow(coefs, 'L', at + rowScale);
    } else if (type == 'R') {
      model.addRow(coefs, 'R', at + rowScale, slack + rowScale);
    } else {
      model.addRow(coefs, type, type == 'L' ? at + slack : type == 'G' ? at - slack : at);
    }
    if (nearParallel && chance(0.5)) {
      // -1.50000005 times the row, holding at x0 or just beyond it by 1e-7 of its terms.
      std::vector<double> copy(coefs);
      for (double& a : copy) {
        a *= -1.50000005;
      }
      model.addRow(copy, 'L', -1.50000005 * at + (chance(0.5) ? 0.0 : 1e-7 * terms));
    }
  }

  // The objective improves along the ray: c - s d with s chosen so that (c - s d)'d < 0.
  void makeRayImprove(LpModel& model, double costScale) const {
    double norm = 0.0;
    double rate = 0.0;
    for (std::size_t j = 0; j < ray_.size(); ++j) {
      norm += ray_[j] * ray_[j];
      rate += model.cost[j] * ray_[j];
    }
    const double s = (rate + costScale) / norm;
    for (std::size_t j = 0; j < ray_.size(); ++j) {
      model.cost[j] -= s * ray_[j];
    }
  }

  // Two copies of a row with entries, a'x <= a'x0 and a'x >= a'x0 + delta, with delta 1e-5 to
  // 1e-3 of the row's terms at x0.
  void addContradiction(LpModel& model, const std::vector<double>& point) {
    std::vector<double> coefs(static_cast<std::size_t>(model.columns()), 0.0);
    while (std::all_of(coefs.begin(), coefs.end(), [](double a) { return a == 0.0; })) {
      coefs = coefficients(model.columns(), 1.0);
    }
    double at = 0.0;
    double terms = 0.0;
    for (std::size_t j = 0; j < coefs.size(); ++j) {
      at += coefs[j] * point[j];
      terms += std::abs(coefs[j] * point[j]);
    }
    const double delta = powerOfTen(-5.0, -3.0) * std::max(std::abs(at), terms);
    model.addRow(coefs, 'L', at);
    model.addRow(coefs, 'G', at + delta);
  }

  std::mt19937 random_;
  std::vector<double> columnScale_;
  std::vector<double> ray_;
  bool rayMoves_ = false;
};

TEST_F(EngineLpVerdictsTest, RandomModelsGetTheVerdictTheirConstructionProves) {
  RandomLp random(20261216);
  const RandomLp::Kind kinds[] = {RandomLp::Kind::Boxed, RandomLp::Kind::Ray,
                                  RandomLp::Kind::Infeasible, RandomLp::Kind::NearParallel,
                                  RandomLp::Kind::Open};
  std::vector<double> point;
  for (int k = 0; k < 500; ++k) {
    const RandomLp::Kind kind = kinds[k % 5];
    const LpModel model = random.make(kind, point);
    for (const bool presolve : {true, false}) {
      const Result result = solve(model, presolve);
      const std::string label = "model " + std::to_string(k) + " presolve " +
                                std::to_string(presolve) + ": " + result.lastError;
      ASSERT_EQ(result.outcome.returnCode, 0) << label;
      const int sol = result.outcome.sol;
      switch (kind) {
        case RandomLp::Kind::Boxed:
        case RandomLp::Kind::NearParallel:
          EXPECT_EQ(sol, kOptimal) << label;
          break;
        case RandomLp::Kind::Infeasible:
          EXPECT_EQ(sol, kInfeasible) << label;
          break;
        case RandomLp::Kind::Ray:
          EXPECT_EQ(sol, random.rayMoves() ? kUnbounded : kOptimal) << label;
          break;
        case RandomLp::Kind::Open:
          EXPECT_TRUE(sol == kOptimal || sol == kUnbounded) << label << " status " << sol;
          break;
      }
      if (sol != kOptimal) {
        continue;
      }
      double atPoint = 0.0;
      double terms = 0.0;
      for (int j = 0; j < model.columns(); ++j) {
        const double term =
            model.cost[static_cast<std::size_t>(j)] * point[static_cast<std::size_t>(j)];
        atPoint += term;
        terms += std::abs(term);
      }
      EXPECT_LE(result.outcome.objective, atPoint + 1e-6 * terms) << label;
      const auto failure = optimumFailure(model);
      EXPECT_FALSE(failure) << label << ": " << failure.value_or("");
    }
  }
}

}  // namespace
}  // namespace engine_lp_verdicts
