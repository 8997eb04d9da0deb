// Loading a large linear model through the link's adders against handing the same arrays to the
// optimiser library directly. Each variant reports the time per load and the peak resident
// memory its load added ("peak_rss_mb"); bench/run prints the ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "dvn/adder/adder.h"
#include "dvn/solver/data.h"
#include "dvn/xpress/xpress_prob.h"
#include "support/batch_builders.h"
#include "xprs_testapi.h"

namespace {

constexpr int kColumns = 100000;
constexpr int kRows = 50000;
constexpr int kEntriesPerRow = 20;  // 1,000,000 non-zeros in all

// The model as plain arrays, the way a caller of the library would hold it.
struct Arrays {
  std::vector<double> lower = std::vector<double>(kColumns, 0.0);
  std::vector<double> upper = std::vector<double>(kColumns, 10.0);
  std::vector<char> rowTypes = std::vector<char>(kRows, 'L');
  std::vector<double> rhs = std::vector<double>(kRows, 100.0);
  std::vector<long> starts;
  std::vector<int> columns;
  std::vector<double> values;
};

Arrays makeArrays() {
  Arrays arrays;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> column(0, kColumns - 1);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int r = 0; r < kRows; ++r) {
    arrays.starts.push_back(static_cast<long>(arrays.columns.size()));
    for (int k = 0; k < kEntriesPerRow; ++k) {
      arrays.columns.push_back(column(random));
      arrays.values.push_back(value(random));
    }
  }
  arrays.starts.push_back(static_cast<long>(arrays.columns.size()));
  return arrays;
}

// The same model as the host's batches.
struct Batches {
  ezo::opt::VariableContainer variables;
  ezo::opt::ConstraintContainer rows;
};

Batches makeBatches(const Arrays& arrays, std::uint64_t space) {
  // The host hands its coefficients out in sparse form, as stored, without a conversion.
  std::vector<ezo::math::Symbol<double>> symbols;
  std::vector<ezo::math::Vector<double>> vectors;
  std::vector<double> constants;
  std::vector<int> positions(kEntriesPerRow);
  std::iota(positions.begin(), positions.end(), 0);
  for (int r = 0; r < kRows; ++r) {
    const auto first = arrays.starts[static_cast<std::size_t>(r)];
    const auto last = arrays.starts[static_cast<std::size_t>(r) + 1];
    symbols.push_back(support::variables(
        space, std::vector<int>(arrays.columns.begin() + first, arrays.columns.begin() + last)));
    vectors.push_back(support::sparseVector(
        kEntriesPerRow, positions,
        std::vector<double>(arrays.values.begin() + first, arrays.values.begin() + last)));
    constants.push_back(-arrays.rhs[static_cast<std::size_t>(r)]);
  }
  using Builder = support::ConstraintBatchBuilder;
  return {support::VariableBatchBuilder::continuous(kColumns, 0.0, 10.0).build(),
          Builder(Builder::Function::kLinear, Builder::Domain::kStaticBounded)
              .symbols(std::move(symbols))
              .coefficients(std::move(vectors))
              .constants(std::move(constants))
              .types(std::vector<int>(kRows, 1))
              .build()};
}

// Forgets the process's peak resident size, so that the next reading covers what follows.
void resetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return 0.0;
}

double residentMemoryMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return 0.0;
}

// The stand-in's journal copies every argument of every call; a real library keeps none of it.
void quietLibrary() {
  XPRSinit(nullptr);
  xprs_test::setJournalling(false);
}

void BM_LoadThroughAdders(benchmark::State& state) {
  quietLibrary();
  const Arrays arrays = makeArrays();
  double peakAdded = 0.0;
  std::shared_ptr<dvn::Data> data;
  for (auto _ : state) {
    state.PauseTiming();
    data.reset();
    data = std::make_shared<dvn::Data>();
    data->xprob = std::make_shared<dvn::XpressProb>();
    data->xprob->start();
    const Batches batches = makeBatches(arrays, data->spaceIds[dvn::kVariableSpace]);
    const double before = residentMemoryMb();
    resetPeakMemory();
    state.ResumeTiming();
    dvn::VarAdder(data).add(batches.variables);
    dvn::LinConstrAdder(data).add(batches.rows);
    state.PauseTiming();
    peakAdded = std::max(peakAdded, peakMemoryMb() - before);
    state.ResumeTiming();
  }
  state.counters["peak_rss_mb"] = peakAdded;
  XPRSfree();
}

void BM_LoadDirect(benchmark::State& state) {
  quietLibrary();
  const Arrays arrays = makeArrays();
  double peakAdded = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    XPRSprob prob = nullptr;
    XPRScreateprob(&prob);
    const double before = residentMemoryMb();
    resetPeakMemory();
    state.ResumeTiming();
    XPRSaddcols64(prob, kColumns, 0, nullptr, nullptr, nullptr, nullptr, arrays.lower.data(),
                  arrays.upper.data());
    XPRSaddrows64(prob, kRows, arrays.starts.back(), arrays.rowTypes.data(), arrays.rhs.data(),
                  nullptr, arrays.starts.data(), arrays.columns.data(), arrays.values.data());
    state.PauseTiming();
    peakAdded = std::max(peakAdded, peakMemoryMb() - before);
    XPRSdestroyprob(prob);
    state.ResumeTiming();
  }
  state.counters["peak_rss_mb"] = peakAdded;
  XPRSfree();
}

BENCHMARK(BM_LoadThroughAdders)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadDirect)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
