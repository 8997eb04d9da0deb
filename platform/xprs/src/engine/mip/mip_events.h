#pragma once

// Branch and bound's events as the stand-in's: nodes, incumbents, check-time calls and the stop
// poll.

#include <CbcEventHandler.hpp>

#include <limits>
#include <vector>

#include "engine/progress.h"
#include "preprocessing.h"

namespace xprs_engine {

// The objective's value at x, without its constant.
double objectiveAt(const ColumnModel& model, const std::vector<double>& x);

class MipEvents : public CbcEventHandler {
 public:
  // With preprocessing the search's solutions are mapped back to the model's columns.
  MipEvents(Progress& progress, const ColumnModel& model, const Preprocessing& preprocessing)
      : progress_(&progress), given_(&model), preprocessing_(&preprocessing) {}
  CbcAction event(CbcEvent whichEvent) override;
  CbcEventHandler* clone() const override { return new MipEvents(*this); }

 private:
  // A new best solution of the search, checked against the model, becomes an integer solution.
  void offerNewSolution();

  Progress* progress_;
  const ColumnModel* given_;
  const Preprocessing* preprocessing_;
  double lastSeen_ = std::numeric_limits<double>::max();  // value of the last solution looked at
};

}  // namespace xprs_engine
