// Cbc's preprocessing with the cbc program's settings.

#include "preprocessing.h"

#include <CbcModel.hpp>
#include <CglProbing.hpp>

#include <algorithm>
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

// Members of sets keep their columns and places, as the sets name them.
std::vector<char> prohibitedColumns(const ColumnModel& model) {
  std::vector<char> prohibited(static_cast<std::size_t>(model.ncols), 0);
  for (const ColumnSet& set : model.sets) {
    for (int col : set.cols) {
      prohibited[static_cast<std::size_t>(col)] = 1;
    }
  }
  return prohibited;
}

}  // namespace

Preprocessing::Outcome Preprocessing::run(const OsiClpSolverInterface& given,
                                          const ColumnModel& model, bool hasStart, double seconds,
                                          CoinMessageHandler* handler) {
  if (!model.semiContinuous.empty()) {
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
  std::vector<char> prohibited = prohibitedColumns(model);
  if (std::find(prohibited.begin(), prohibited.end(), 1) != prohibited.end()) {
    process_->passInProhibited(prohibited.data(), model.ncols);
  }
  if (seconds > 0) {
    process_->setTimeLimit(seconds, true);
  }
  processed_ = process_->preProcessNonDefault(
      *copy_, kMakeEquality, kPasses, kTuning | (hasStart ? kKeepDuplicateColumns : 0));
  copy_->setHintParam(OsiDoInBranchAndCut, false, OsiHintDo);
  if (processed_ == nullptr) {
    process_.reset();
    return Outcome::Infeasible;
  }
  processed_->setHintParam(OsiDoInBranchAndCut, false, OsiHintDo);
  return Outcome::Processed;
}

std::vector<int> Preprocessing::processedColumns(int ncols) const {
  std::vector<int> processed(static_cast<std::size_t>(ncols), -1);
  const int* original = process_->originalColumns();
  for (int i = 0; i < processed_->getNumCols(); ++i) {
    processed[static_cast<std::size_t>(original[i])] = i;
  }
  return processed;
}

std::vector<double> Preprocessing::toProcessed(const std::vector<double>& x) const {
  const int* original = process_->originalColumns();
  std::vector<double> processed(static_cast<std::size_t>(processed_->getNumCols()));
  for (std::size_t i = 0; i < processed.size(); ++i) {
    processed[i] = x[static_cast<std::size_t>(original[i])];
  }
  return processed;
}

// Cbc maps its best solution back through the preprocessing's steps; the LP over the model with
// the integer columns held at their rounded values then makes the continuous ones consistent with
// the rows as given, as the cbc program's last solve does.
std::vector<double> Preprocessing::bestInModel(CbcModel& search) const {
  const OsiSolverInterface* back = search.postProcessedSolver(1);
  const double* mapped = back->getColSolution();
  std::vector<double> x(mapped, mapped + model_->ncols);
  std::unique_ptr<OsiSolverInterface> lp(given_->clone());
  for (int j = 0; j < model_->ncols; ++j) {
    if (model_->integer[static_cast<std::size_t>(j)] != 0) {
      const double value = std::round(x[static_cast<std::size_t>(j)]);
      lp->setColBounds(j, value, value);
    }
  }
  lp->resolve();
  if (lp->isProvenOptimal()) {
    const double* polished = lp->getColSolution();
    x.assign(polished, polished + model_->ncols);
  }
  return x;
}

}  // namespace xprs_engine
