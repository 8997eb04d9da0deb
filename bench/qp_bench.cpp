// A strictly convex QP solved through the stand-in library against Clp's own barrier, as the clp
// program runs it with -barrier (clp -solve takes the simplex, which stops short of the optimum on
// these and takes minutes from 20,000 columns on). The QP: Q a diagonal in [1.5, 2.5] with a band
// of -0.4 and -0.2, 40 packing rows (four entries in [0, 1] per column), costs in [-5, 0],
// x in [0, 10]; most columns end strictly inside their bounds. Run: build the target qp_bench and
// start it from build/default/bench; the optimum each reached is in the counter "objective".

#include <benchmark/benchmark.h>
#include <xprs.h>
#include <xprs_testapi.h>

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include "support/repeatable_numbers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int kRows = 40;

using Numbers = support::RepeatableNumbers;

struct Qp {
  std::vector<double> cost, lower, upper, rhs;
  std::vector<std::vector<std::pair<int, double>>> rows;
  std::vector<int> col1, col2;  // upper triangle
  std::vector<double> coef;
};

Qp bandedQp(int ncols) {
  Numbers numbers(7);
  Qp qp;
  const auto n = static_cast<std::size_t>(ncols);
  qp.lower.assign(n, 0.0);
  qp.upper.assign(n, 10.0);
  qp.rows.resize(kRows);
  qp.rhs.assign(kRows, 0.02 * ncols);
  for (int j = 0; j < ncols; ++j) {
    qp.cost.push_back(numbers.in(-5.0, 0.0));
    for (int k = 0; k < 4; ++k) {
      const int row =
          (j + k * (kRows / 4) + static_cast<int>(numbers.in(0.0, kRows / 4.0))) % kRows;
      qp.rows[static_cast<std::size_t>(row)].emplace_back(j, numbers.in(0.0, 1.0));
    }
    const double band[] = {numbers.in(1.5, 2.5), -0.4, -0.2};
    for (int k = 0; k < 3 && j + k < ncols; ++k) {
      qp.col1.push_back(j);
      qp.col2.push_back(j + k);
      qp.coef.push_back(band[k]);
    }
  }
  return qp;
}

void standIn(benchmark::State& state) {
  const Qp qp = bandedQp(static_cast<int>(state.range(0)));
  xprs_test::reset();
  XPRSinit(nullptr);
  XPRSprob prob = nullptr;
  XPRScreateprob(&prob);
  XPRSaddcols64(prob, static_cast<int>(qp.cost.size()), 0, qp.cost.data(), nullptr, nullptr,
                nullptr, qp.lower.data(), qp.upper.data());
  std::vector<xprs_int64_t> starts;
  std::vector<int> cols;
  std::vector<double> coefs;
  for (const auto& row : qp.rows) {
    starts.push_back(static_cast<xprs_int64_t>(cols.size()));
    for (const auto& [col, value] : row) {
      cols.push_back(col);
      coefs.push_back(value);
    }
  }
  const std::vector<char> types(kRows, 'L');
  XPRSaddrows64(prob, kRows, static_cast<xprs_int64_t>(cols.size()), types.data(), qp.rhs.data(),
                nullptr, starts.data(), cols.data(), coefs.data());
  XPRSchgmqobj64(prob, static_cast<xprs_int64_t>(qp.coef.size()), qp.col1.data(), qp.col2.data(),
                 qp.coef.data());
  double objective = 0.0;
  for (auto _ : state) {
    int stop = -1, sol = -1;
    XPRSoptimize(prob, "", &stop, &sol);
    if (sol != 1) {
      state.SkipWithError("the QP was not solved");
    }
    XPRSgetdblattrib(prob, XPRS_ATTR_OBJECTIVE, &objective);
  }
  state.counters["objective"] = objective;
  XPRSdestroyprob(prob);
  xprs_test::reset();
}

void clpBarrier(benchmark::State& state) {
  const Qp qp = bandedQp(static_cast<int>(state.range(0)));
  const int ncols = static_cast<int>(qp.cost.size());
  CoinPackedMatrix matrix(true, 0, 0);
  matrix.setDimensions(0, ncols);
  for (const auto& row : qp.rows) {
    std::vector<int> cols;
    std::vector<double> values;
    for (const auto& [col, value] : row) {
      cols.push_back(col);
      values.push_back(value);
    }
    matrix.appendRow(static_cast<int>(cols.size()), cols.data(), values.data());
  }
  // Clp's barrier takes the lower triangle.
  CoinPackedMatrix quadratic(true, qp.col2.data(), qp.col1.data(), qp.coef.data(),
                             static_cast<CoinBigIndex>(qp.coef.size()));
  quadratic.setDimensions(ncols, ncols);
  const std::vector<double> rowLower(kRows, -COIN_DBL_MAX);
  double objective = 0.0;
  for (auto _ : state) {
    ClpSimplex simplex;
    simplex.setLogLevel(0);
    simplex.loadProblem(matrix, qp.lower.data(), qp.upper.data(), qp.cost.data(), rowLower.data(),
                        qp.rhs.data());
    simplex.loadQuadraticObjective(quadratic);
    ClpSolve options;
    options.setSolveType(ClpSolve::useBarrier);
    simplex.initialSolve(options);
    objective = simplex.objectiveValue();
  }
  state.counters["objective"] = objective;
}

}  // namespace

BENCHMARK(standIn)
    ->Name("BM_Qp/stand_in")
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(clpBarrier)
    ->Name("BM_Qp/clp_barrier")
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
