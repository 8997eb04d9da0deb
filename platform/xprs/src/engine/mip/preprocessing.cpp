// Cbc's preprocessing with the cbc program's settings.

#include "preprocessing.h"

#include <CbcModel.hpp>
#include <CglProbing.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace xprs_engine {
namespace {

// The cbc program's defaults: equality cliques as for special ordered sets, ten passes, and its
// tuning (6) of which preprocessing steps run.
constexpr int kMakeEquality = 2;
constexpr int kPasses = 10;
constexpr int kTuning = 6;
// Duplicate columns are not merged where a start was given, whose values they would split.
constexpr int kKeepDuplicateColumns = 4096;
// The optimiser's infinity: a value beyond it is no value a solution can have.
constexpr double kInfinity = 1e20;

// The probing the cbc program's preprocessing runs.
CglProbing preprocessingProbing(int ncols) {
  constexpr int kManyColumns = 3000;
  CglProbing probing;
  probing.setUsingObjective(1);
  probing.setMaxPass(1);
  probing.setMaxPassRoot(1);
  probing.setMaxProbeRoot(ncols > kManyColumns ? 123 : ncols);
  probing.setMaxElements(100);
  probing.setMaxElementsRoot(200);
  probing.setMaxLookRoot(50);
  probing.setRowCuts(3);
  return probing;
}

}  // namespace

Preprocessing::Outcome Preprocessing::run(const OsiClpSolverInterface& given,
                                          const ColumnModel& model, bool hasStart, double seconds,
                                          CoinMessageHandler* handler) {
  if (!model.semiContinuous.empty() || !model.sets.empty()) {
    return Outcome::Skipped;
  }
  given_ = &given;
  model_ = &model;
  copy_.reset(given.clone());
  copy_->setHintParam(OsiDoInBranchAndCut, true, OsiHintDo);
  process_ = std::make_unique<CglPreProcess>();
  CglProbing probing = preprocessingProbing(model.ncols);
  process_->addCutGenerator(&probing);
  process_->passInMessageHandler(handler);
  if (seconds > 0) {
    process_->setTimeLimit(seconds, true);
  }
  const auto start = std::chrono::steady_clock::now();
  processed_ = process_->preProcessNonDefault(*copy_, kMakeEquality, kPasses,
                                              kTuning | (hasStart ? kKeepDuplicateColumns : 0));
  copy_->setHintParam(OsiDoInBranchAndCut, false, OsiHintDo);
  if (processed_ == nullptr) {
    process_.reset();
    // No model also comes of time that ran out before the first pass ended: nothing is known then.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return seconds > 0 && spent.count() >= seconds ? Outcome::Skipped : Outcome::Infeasible;
  }
  processed_->setHintParam(OsiDoInBranchAndCut, false, OsiHintDo);
  if (cutShort()) {
    processed_ = nullptr;
    process_.reset();
    return Outcome::Skipped;
  }
  // Mapping solutions back solves the models of each step again.
  for (int k = 0; k < process_->numberSolvers(); ++k) {
    process_->presolve(k)->presolvedModel()->passInMessageHandler(handler);
    for (OsiSolverInterface* step : {process_->modelAtPass(k), process_->modifiedModel(k)}) {
      if (step != nullptr) {
        step->passInMessageHandler(handler);
      }
    }
  }
  return Outcome::Processed;
}

// Cgl's passes stop at its time limit without counting the passes they did not make, whose models
// stay null: its way back, and ours, would read them.
bool Preprocessing::cutShort() const {
  for (int k = 0; k < process_->numberSolvers(); ++k) {
    if (process_->presolve(k) == nullptr || process_->modelAtPass(k) == nullptr) {
      return true;
    }
  }
  return false;
}

// A point with values beyond infinity goes back unmapped, each value in its column of the model,
// for the check to refuse.
std::vector<double> Preprocessing::unmapped(const double* processed) const {
  const int* original = process_->originalColumns();
  std::vector<double> x(static_cast<std::size_t>(model_->ncols), 0.0);
  for (int i = 0; i < processed_->getNumCols(); ++i) {
    x[static_cast<std::size_t>(original[i])] = processed[i];
  }
  return x;
}

std::vector<double> Preprocessing::toProcessed(const std::vector<double>& x) const {
  const int* original = process_->originalColumns();
  std::vector<double> processed(static_cast<std::size_t>(processed_->getNumCols()));
  for (std::size_t i = 0; i < processed.size(); ++i) {
    processed[i] = x[static_cast<std::size_t>(original[i])];
  }
  return processed;
}

namespace {

// Cbc's heuristics offer points with columns at an infinite bound, and the way back can put them
// there; Clp asserts on bounds fixed at such values.
bool allFinite(const double* x, std::size_t size) {
  return std::all_of(x, x + size, [](double value) { return std::abs(value) < kInfinity; });
}

// The LP of lp with the integer columns held at their rounded values in x; x where that LP has no
// optimum.
std::vector<double> completed(OsiSolverInterface& lp, const std::vector<double>& x) {
  if (!allFinite(x.data(), x.size())) {
    return x;  // for the check to refuse
  }
  for (int j = 0; j < lp.getNumCols(); ++j) {
    if (lp.isInteger(j)) {
      const double value = std::round(x[static_cast<std::size_t>(j)]);
      lp.setColBounds(j, value, value);
    }
  }
  lp.setColSolution(x.data());
  lp.resolve();
  if (!lp.isProvenOptimal()) {
    return x;
  }
  const double* solution = lp.getColSolution();
  return {solution, solution + lp.getNumCols()};
}

}  // namespace

// The processed model's LP at the best solution goes back through the preprocessing's steps, as
// the cbc program takes it back; the LP over the model as given then makes the continuous columns
// consistent with its rows, as the cbc program's last solve does.
std::vector<double> Preprocessing::bestInModel(CbcModel& search) const {
  const double* best = search.bestSolution();
  std::unique_ptr<OsiSolverInterface> lp(processed_->clone());
  if (!allFinite(best, static_cast<std::size_t>(lp->getNumCols()))) {
    return unmapped(best);
  }
  const std::vector<double> x = completed(*lp, std::vector<double>(best, best + lp->getNumCols()));
  // Cgl takes back the LP's own point, which a failed completion leaves elsewhere.
  lp->setColSolution(x.data());
  process_->postProcess(*lp, 0);
  const double* mapped = process_->originalModel()->getColSolution();
  std::unique_ptr<OsiSolverInterface> given(given_->clone());
  return completed(*given, std::vector<double>(mapped, mapped + model_->ncols));
}

}  // namespace xprs_engine
