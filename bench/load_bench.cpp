// Loading a large linear model through the link's adders against handing the same arrays to the
// optimiser library directly. Each variant reports the time per load and the peak resident
// memory its load added ("peak_rss_mb"); bench/run prints the ratios.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dvn/adder/adder.h"
#include "dvn/solver/data.h"
#include "dvn/xpress/xpress_prob.h"
#include "ezo/idx/lib/range.h"
#include "kel_rec.h"
#include "model_batches.h"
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

// The same model as the host holds it after reading a model file.
kelRec hostModel(const Arrays& arrays) {
  kelRec model;
  model.columns.resize(kColumns, kelRec::Column{"", 0.0, 10.0, kelRec::ColumnType::kContinuous});
  model.rows.resize(kRows);
  for (int r = 0; r < kRows; ++r) {
    kelRec::Row& row = model.rows[static_cast<std::size_t>(r)];
    row.sense = kelRec::RowSense::kLessEqual;
    row.rhs = arrays.rhs[static_cast<std::size_t>(r)];
  }
  model.rowNames.ends.assign(kRows, 0);  // no row is named
  model.rowEntries.starts.assign(arrays.starts.begin(), arrays.starts.end());
  model.rowEntries.columns = arrays.columns;
  model.rowEntries.values = arrays.values;
  return model;
}

// The host's batches of that model: the variables, then the rows in the batches the host library
// hands them over in.
struct Batches {
  ezo::opt::VariableContainer variables;
  std::vector<ezo::opt::ConstraintContainer> rows;
};

Batches makeBatches(const kelRec& model, std::uint64_t space) {
  // A fresh problem: the variable adder puts the columns at positions 0 .. kColumns - 1.
  const ezo::idx::List variables(std::make_shared<ezo::idx::lib::Range>(0, kColumns));
  return {tovi::batch::variableBatch(model),
          tovi::batch::rowBatches(model, tovi::batch::layoutRows(model), space, variables)};
}

// Hands the heap's free pages back and forgets the process's peak resident size, so that the next
// reading covers what follows: memory freed before would otherwise be reused unseen.
void resetPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// A size line of /proc/self/status ("VmRSS:" resident now, "VmHWM:" peak resident), in MB.
double memoryMb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) {
      return std::stod(line.substr(field.size())) / 1024.0;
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
  const kelRec model = hostModel(makeArrays());
  double peakAdded = 0.0;
  std::shared_ptr<dvn::Data> data;
  // Outside the loop, so that the host's batches of one load are freed with the timing paused (as
  // the direct variant's arrays are never freed inside it): freeing them is the host's work.
  std::optional<Batches> batches;
  for (auto _ : state) {
    state.PauseTiming();
    batches.reset();
    data.reset();
    data = std::make_shared<dvn::Data>();
    data->xprob = std::make_shared<dvn::XpressProb>();
    data->xprob->start();
    batches.emplace(makeBatches(model, data->spaceIds[dvn::kVariableSpace]));
    resetPeakMemory();
    const double before = memoryMb("VmRSS:");
    state.ResumeTiming();
    dvn::VarAdder(data).add(batches->variables);
    dvn::LinConstrAdder rowAdder(data);
    for (const auto& rows : batches->rows) {
      rowAdder.add(rows);
    }
    state.PauseTiming();
    peakAdded = std::max(peakAdded, memoryMb("VmHWM:") - before);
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
    resetPeakMemory();
    const double before = memoryMb("VmRSS:");
    state.ResumeTiming();
    XPRSaddcols64(prob, kColumns, 0, nullptr, nullptr, nullptr, nullptr, arrays.lower.data(),
                  arrays.upper.data());
    XPRSaddrows64(prob, kRows, arrays.starts.back(), arrays.rowTypes.data(), arrays.rhs.data(),
                  nullptr, arrays.starts.data(), arrays.columns.data(), arrays.values.data());
    state.PauseTiming();
    peakAdded = std::max(peakAdded, memoryMb("VmHWM:") - before);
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
