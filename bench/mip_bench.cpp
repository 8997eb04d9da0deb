// A small MIP solved many times: the cost of running Cbc's search as a job of the method worker,
// against the same search called in the caller's process (the search's own entry, as the library
// called it before it ran in the worker). The MIP: a knapsack of 12 binaries with two capacity
// rows, weights and values in [1, 20]. Run: build the target mip_bench and start it from
// build/default/bench; the optimum each reached is in the counter "objective".

#include <benchmark/benchmark.h>
#include <xprs.h>
#include <xprs_testapi.h>

#include <vector>

#include "engine/column_model.h"
#include "engine/mip_module.h"
#include "engine/progress.h"
#include "engine/settings.h"
#include "engine/solvers.h"
#include "support/repeatable_numbers.h"

namespace {

constexpr int kCols = 12;
constexpr int kRows = 2;

struct Knapsack {
  std::vector<double> value;
  std::vector<std::vector<double>> weight;  // per row
  std::vector<double> capacity;
};

Knapsack knapsack() {
  support::RepeatableNumbers numbers(11);
  Knapsack k;
  k.weight.resize(kRows);
  for (int j = 0; j < kCols; ++j) {
    k.value.push_back(1.0 + numbers.in(0.0, 19.0));
    for (auto& row : k.weight) {
      row.push_back(1.0 + numbers.in(0.0, 19.0));
    }
  }
  for (const auto& row : k.weight) {
    double sum = 0.0;
    for (const double w : row) {
      sum += w;
    }
    k.capacity.push_back(0.4 * sum);
  }
  return k;
}

// Through the library: the search in the method worker.
void throughLibrary(benchmark::State& state) {
  const Knapsack k = knapsack();
  xprs_test::reset();
  XPRSinit(nullptr);
  XPRSprob prob = nullptr;
  XPRScreateprob(&prob);
  const std::vector<double> lower(kCols, 0.0), upper(kCols, 1.0);
  std::vector<double> cost;
  for (const double v : k.value) {
    cost.push_back(-v);
  }
  XPRSaddcols64(prob, kCols, 0, cost.data(), nullptr, nullptr, nullptr, lower.data(), upper.data());
  std::vector<xprs_int64_t> starts;
  std::vector<int> cols;
  std::vector<double> coefs;
  for (const auto& row : k.weight) {
    starts.push_back(static_cast<xprs_int64_t>(cols.size()));
    for (int j = 0; j < kCols; ++j) {
      cols.push_back(j);
      coefs.push_back(row[static_cast<std::size_t>(j)]);
    }
  }
  const std::vector<char> types(kRows, 'L');
  XPRSaddrows64(prob, kRows, static_cast<xprs_int64_t>(cols.size()), types.data(),
                k.capacity.data(), nullptr, starts.data(), cols.data(), coefs.data());
  std::vector<int> all(kCols);
  for (int j = 0; j < kCols; ++j) {
    all[static_cast<std::size_t>(j)] = j;
  }
  const std::vector<char> binary(kCols, 'B');
  XPRSchgcoltype(prob, kCols, all.data(), binary.data());
  double objective = 0.0;
  for (auto _ : state) {
    int stop = -1, sol = -1;
    XPRSoptimize(prob, "", &stop, &sol);
    if (sol != 1) {
      state.SkipWithError("the MIP was not solved");
    }
    XPRSgetdblattrib(prob, XPRS_ATTR_OBJECTIVE, &objective);
  }
  state.counters["objective"] = objective;
  XPRSdestroyprob(prob);
  xprs_test::reset();
}

class Quiet : public xprs_engine::RunEvents {
 public:
  void fire(const xprs_impl::Event&) override {}
  void fire(const xprs_impl::Event&, const std::vector<double>&) override {}
  bool stopRequested() const override { return false; }
};

// The search's entry in this process, on the model as the engine translates it.
void inProcess(benchmark::State& state) {
  const Knapsack k = knapsack();
  xprs_engine::ColumnModel model;
  model.ncols = kCols;
  model.nrows = kRows;
  model.colLower.assign(kCols, 0.0);
  model.colUpper.assign(kCols, 1.0);
  model.integer.assign(kCols, 1);
  model.matrix = CoinPackedMatrix(true, 0, 0);
  model.matrix.setDimensions(0, kCols);
  std::vector<int> cols(kCols);
  for (int j = 0; j < kCols; ++j) {
    cols[static_cast<std::size_t>(j)] = j;
    model.objective.push_back(-k.value[static_cast<std::size_t>(j)]);
  }
  for (int i = 0; i < kRows; ++i) {
    model.matrix.appendRow(kCols, cols.data(), k.weight[static_cast<std::size_t>(i)].data());
    model.rowLower.push_back(-COIN_DBL_MAX);
    model.rowUpper.push_back(k.capacity[static_cast<std::size_t>(i)]);
  }
  const xprs_engine::Settings settings;
  Quiet events;
  double objective = 0.0;
  for (auto _ : state) {
    xprs_engine::Progress progress(events, xprs_engine::Listeners{}, settings, model);
    xprs_engine::Solved solved;
    xprs_mip_solve(model, settings, progress, solved);
    if (solved.found != xprs_engine::Found::Optimal) {
      state.SkipWithError("the MIP was not solved");
    }
    objective = 0.0;
    for (int j = 0; j < kCols; ++j) {
      objective +=
          model.objective[static_cast<std::size_t>(j)] * solved.x[static_cast<std::size_t>(j)];
    }
  }
  state.counters["objective"] = objective;
}

}  // namespace

BENCHMARK(throughLibrary)
    ->Name("BM_SmallMip/worker")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);
BENCHMARK(inProcess)
    ->Name("BM_SmallMip/in_process")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);

BENCHMARK_MAIN();
