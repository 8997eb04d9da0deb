// The convexity test of a quadratic objective beside the solve it comes before: on a large
// diagonal Q and two large banded ones (one settled without factorising, one factorised), the test
// alone and the whole optimisation of the QP through the library (the test included). Run: build
// the target convexity_bench and start it from build/default/bench.

#include <benchmark/benchmark.h>
#include <xprs.h>
#include <xprs_testapi.h>

#include <string>
#include <vector>

#include "engine/convexity.h"

namespace {

constexpr int kColumns = 200000;

enum Shape { kDiagonal, kDominantBand, kFactorisedBand };

// Upper triangle of a positive definite Q: 5 on the diagonal and, in the dominant band, -1 on the
// two diagonals either side; or B'B for B with 1 on its diagonal and 3 above it, tridiagonal with
// a first row that is not dominant, so that the whole band is factorised.
std::vector<xprs_test::QuadTerm> quadratic(Shape shape) {
  std::vector<xprs_test::QuadTerm> terms;
  for (int j = 0; j < kColumns; ++j) {
    if (shape == kFactorisedBand) {
      terms.push_back({j, j, j == 0 ? 1.0 : 10.0});
      if (j + 1 < kColumns)
        terms.push_back({j, j + 1, 3.0});
      continue;
    }
    terms.push_back({j, j, 5.0});
    for (int k = 1; shape == kDominantBand && k <= 2 && j + k < kColumns; ++k)
      terms.push_back({j, j + k, -1.0});
  }
  return terms;
}

void checkOnly(benchmark::State& state) {
  const std::vector<xprs_test::QuadTerm> terms = quadratic(static_cast<Shape>(state.range(0)));
  for (auto _ : state) {
    const bool convex = xprs_engine::convexFor(terms, 1);
    benchmark::DoNotOptimize(convex);
    if (!convex)
      state.SkipWithError("a convex objective was refused");
  }
  state.counters["terms"] = static_cast<double>(terms.size());
}

// min 0.5 x'Qx - sum x over [0, 1]^n with sum x <= n / 4.
XPRSprob loadQp(const std::vector<xprs_test::QuadTerm>& terms) {
  XPRSprob prob = nullptr;
  XPRScreateprob(&prob);
  const std::vector<double> cost(kColumns, -1.0), lower(kColumns, 0.0), upper(kColumns, 1.0);
  XPRSaddcols64(prob, kColumns, 0, cost.data(), nullptr, nullptr, nullptr, lower.data(),
                upper.data());
  std::vector<int> cols(kColumns);
  for (int j = 0; j < kColumns; ++j)
    cols[static_cast<std::size_t>(j)] = j;
  const std::vector<double> ones(kColumns, 1.0);
  const char type = 'L';
  const double rhs = kColumns / 4.0;
  const xprs_int64_t start = 0;
  XPRSaddrows64(prob, 1, kColumns, &type, &rhs, nullptr, &start, cols.data(), ones.data());
  std::vector<int> col1, col2;
  std::vector<double> coefs;
  for (const auto& term : terms) {
    col1.push_back(term.col1);
    col2.push_back(term.col2);
    coefs.push_back(term.coef);
  }
  XPRSchgmqobj64(prob, static_cast<xprs_int64_t>(coefs.size()), col1.data(), col2.data(),
                 coefs.data());
  return prob;
}

void solveQp(benchmark::State& state) {
  xprs_test::reset();
  XPRSinit(nullptr);
  XPRSprob prob = loadQp(quadratic(static_cast<Shape>(state.range(0))));
  for (auto _ : state) {
    int stop = -1, sol = -1;
    XPRSoptimize(prob, "", &stop, &sol);
    if (sol != 1)
      state.SkipWithError("the QP was not solved");
  }
  XPRSdestroyprob(prob);
  xprs_test::reset();
}

}  // namespace

BENCHMARK(checkOnly)
    ->Name("BM_ConvexityCheck/diagonal")
    ->Arg(kDiagonal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(checkOnly)
    ->Name("BM_ConvexityCheck/dominant_band")
    ->Arg(kDominantBand)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(checkOnly)
    ->Name("BM_ConvexityCheck/factorised_band")
    ->Arg(kFactorisedBand)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(solveQp)
    ->Name("BM_SolveQp/diagonal")
    ->Arg(kDiagonal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(solveQp)
    ->Name("BM_SolveQp/dominant_band")
    ->Arg(kDominantBand)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(solveQp)
    ->Name("BM_SolveQp/factorised_band")
    ->Arg(kFactorisedBand)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
