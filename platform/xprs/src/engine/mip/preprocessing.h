#pragma once

// Cbc's preprocessing as the cbc program runs it (probing, tightened coefficients, cliques,
// dropped and fixed columns), and the way back from the model it leaves to the model's columns.

#include <CglPreProcess.hpp>
#include <OsiClpSolverInterface.hpp>

#include <memory>
#include <vector>

#include "engine/column_model.h"

class CbcModel;

namespace xprs_engine {

class Preprocessing {
 public:
  enum class Outcome { Processed, Skipped, Infeasible };

  // Preprocesses a copy of given, whose LP is solved. Skipped where the model has objects the
  // preprocessing cannot carry: semi-continuous columns, as in the cbc program; and sets, whose
  // solutions its way back (fixing each step's columns at the solution's values) does not keep;
  // and where its time ran out before it finished its passes.
  Outcome run(const OsiClpSolverInterface& given, const ColumnModel& model, bool hasStart,
              double seconds, CoinMessageHandler* handler);
  bool active() const { return processed_ != nullptr; }
  // The model the search runs on.
  const OsiSolverInterface& processed() const { return *processed_; }
  CglPreProcess* process() { return process_.get(); }
  // A point of the processed model from one in the model's columns.
  std::vector<double> toProcessed(const std::vector<double>& x) const;
  // The best solution of search, which runs on the processed model, in the model's columns.
  std::vector<double> bestInModel(CbcModel& search) const;

 private:
  bool cutShort() const;
  std::vector<double> unmapped(const double* processed) const;

  std::unique_ptr<OsiSolverInterface> copy_;
  std::unique_ptr<CglPreProcess> process_;
  OsiSolverInterface* processed_ = nullptr;  // owned by process_
  const OsiClpSolverInterface* given_ = nullptr;
  const ColumnModel* model_ = nullptr;
};

}  // namespace xprs_engine
