// The convexity test of a quadratic objective beside the solve it comes before. On a large
// diagonal Q and two large banded ones (one settled without factorising, one factorised), the test
// alone and the whole optimisation of the QP through the library (the test included). On large
// sparse positive semidefinite Q = B'B of several kinds, the test alone with its default budget:
// B's rows are weighted edges (w at one end, -w at the other, w from 0.5 to 1.5, so that Q's rows
// are not dominant and are factorised) of a random graph (whose factors fill in to a dense
// matrix), of a square grid (nested fill), or B is banded. Run: build the target convexity_bench
// and start it from build/default/bench.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <xprs.h>
#include <xprs_testapi.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <utility>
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
      if (j + 1 < kColumns) {
        terms.push_back({j, j + 1, 3.0});
      }
      continue;
    }
    terms.push_back({j, j, 5.0});
    for (int k = 1; shape == kDominantBand && k <= 2 && j + k < kColumns; ++k) {
      terms.push_back({j, j + k, -1.0});
    }
  }
  return terms;
}

// Q = B'B from B's rows, each a list of (column, value); pairs named once, as the store keeps them.
using Row = std::vector<std::pair<int, double>>;

std::vector<xprs_test::QuadTerm> gram(const std::vector<Row>& rows) {
  std::vector<xprs_test::QuadTerm> products;
  for (const Row& row : rows) {
    for (const auto& [a, u] : row) {
      for (const auto& [b, v] : row) {
        if (a <= b) {
          products.push_back({a, b, u * v});
        }
      }
    }
  }
  std::sort(products.begin(), products.end(), [](const auto& x, const auto& y) {
    return std::pair(x.col1, x.col2) < std::pair(y.col1, y.col2);
  });
  std::vector<xprs_test::QuadTerm> terms;
  for (const auto& product : products) {
    if (!terms.empty() && terms.back().col1 == product.col1 && terms.back().col2 == product.col2) {
      terms.back().coef += product.coef;
    } else {
      terms.push_back(product);
    }
  }
  return terms;
}

enum Kind { kRandomGraph, kGrid, kBand };

std::vector<xprs_test::QuadTerm> semidefinite(Kind kind, int columns) {
  std::mt19937 random(7);
  auto weight = [&] { return 0.5 + static_cast<double>(random() % 1001) / 1000.0; };
  auto edge = [&](int a, int b) {
    const double w = weight();
    return Row{{a, w}, {b, -w * weight()}};
  };
  std::vector<Row> rows;
  if (kind == kRandomGraph) {
    // 1.5 edges per column, as in 150,000 edges on 100,000 columns.
    for (int e = 0; e < columns * 3 / 2; ++e) {
      const int a = static_cast<int>(random() % static_cast<unsigned>(columns));
      const int b = static_cast<int>(random() % static_cast<unsigned>(columns));
      if (a != b) {
        rows.push_back(edge(a, b));
      }
    }
  } else if (kind == kGrid) {
    int side = 1;
    while ((side + 1) * (side + 1) <= columns) {
      ++side;
    }
    for (int r = 0; r < side; ++r) {
      for (int c = 0; c < side; ++c) {
        if (c + 1 < side) {
          rows.push_back(edge(r * side + c, r * side + c + 1));
        }
        if (r + 1 < side) {
          rows.push_back(edge(r * side + c, (r + 1) * side + c));
        }
      }
    }
  } else {
    // Each row of B over ten consecutive columns: Q is a band of nineteen diagonals.
    constexpr int kWidth = 10;
    for (int j = 0; j + kWidth <= columns; ++j) {
      Row row;
      for (int k = 0; k < kWidth; ++k) {
        row.push_back({j + k, (k % 2 == 0 ? 1.0 : -1.0) * weight()});
      }
      rows.push_back(std::move(row));
    }
  }
  return gram(rows);
}

const char* verdictName(xprs_engine::Convexity verdict) {
  switch (verdict) {
    case xprs_engine::Convexity::Convex:
      return "convex";
    case xprs_engine::Convexity::NotConvex:
      return "not convex";
    case xprs_engine::Convexity::Unsettled:
      return "unsettled";
    case xprs_engine::Convexity::Stopped:
      return "stopped";
  }
  return "";
}

// A field of /proc/self/status in MiB.
double statusMib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
  }
  return 0.0;
}

// The memory the check adds at its peak: the peak resident size is reset to the present one
// (clear_refs 5) before the first check, with the freed room of building the terms given back.
class AddedPeak {
 public:
  AddedPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    before_ = statusMib("VmRSS");
  }
  double mib() const { return statusMib("VmHWM") - before_; }

 private:
  double before_ = 0.0;
};

void checkTerms(benchmark::State& state, const std::vector<xprs_test::QuadTerm>& terms,
                bool mustBeConvex) {
  const xprs_engine::ConvexityBudget budget;
  xprs_engine::Convexity verdict = xprs_engine::Convexity::Convex;
  const AddedPeak peak;
  for (auto _ : state) {
    verdict = xprs_engine::convexityOf(terms, 1, budget);
    benchmark::DoNotOptimize(verdict);
  }
  if (mustBeConvex && verdict != xprs_engine::Convexity::Convex) {
    state.SkipWithError("a convex objective was not found convex");
  }
  state.SetLabel(verdictName(verdict));
  state.counters["terms"] = static_cast<double>(terms.size());
  state.counters["added_MiB"] = peak.mib();
}

void checkOnly(benchmark::State& state) {
  checkTerms(state, quadratic(static_cast<Shape>(state.range(0))), true);
}

// The verdict is convex or unsettled (the budget decides); never not convex.
void checkSemidefinite(benchmark::State& state) {
  const std::vector<xprs_test::QuadTerm> terms =
      semidefinite(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)));
  checkTerms(state, terms, false);
}

// min 0.5 x'Qx - sum x over [0, 1]^n with sum x <= n / 4.
XPRSprob loadQp(const std::vector<xprs_test::QuadTerm>& terms) {
  XPRSprob prob = nullptr;
  XPRScreateprob(&prob);
  const std::vector<double> cost(kColumns, -1.0), lower(kColumns, 0.0), upper(kColumns, 1.0);
  XPRSaddcols64(prob, kColumns, 0, cost.data(), nullptr, nullptr, nullptr, lower.data(),
                upper.data());
  std::vector<int> cols(kColumns);
  for (int j = 0; j < kColumns; ++j) {
    cols[static_cast<std::size_t>(j)] = j;
  }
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
    if (sol != 1) {
      state.SkipWithError("the QP was not solved");
    }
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
BENCHMARK(checkSemidefinite)
    ->Name("BM_ConvexityCheck/random_graph")
    ->Args({kRandomGraph, 1000})
    ->Args({kRandomGraph, 3000})
    ->Args({kRandomGraph, 10000})
    ->Args({kRandomGraph, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(checkSemidefinite)
    ->Name("BM_ConvexityCheck/grid")
    ->Args({kGrid, 10000})
    ->Args({kGrid, 100000})
    ->Args({kGrid, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(checkSemidefinite)
    ->Name("BM_ConvexityCheck/band")
    ->Args({kBand, 100000})
    ->Args({kBand, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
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
