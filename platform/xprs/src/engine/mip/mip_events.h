#pragma once

// Branch and bound's events as the stand-in's: nodes, incumbents, check-time calls and the stop
// poll.

#include <CbcEventHandler.hpp>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/progress.h"
#include "preprocessing.h"

namespace xprs_engine {

// The solutions of one search as the caller hears of them: each new best solution, in the model's
// columns and checked against the model, that improves on the last one heard of by at least the
// increment the caller asked for (Cbc's heuristics take their own steps).
class SearchSolutions {
 public:
  SearchSolutions(Progress& progress, const ColumnModel& model, const Preprocessing& preprocessing,
                  double increment)
      : progress_(&progress),
        model_(&model),
        preprocessing_(&preprocessing),
        increment_(increment) {}
  // A new best solution of search since the last look.
  void look(CbcModel& search);
  // The search's answer once it ended: its best solution, or the last one heard of where that is
  // not better by the increment. Where the best fails the model's check, the last solution offered
  // (which holds, but is not the search's proven best), or none with the reason.
  struct Answer {
    std::vector<double> x;
    bool provenBest = true;
    std::optional<std::string> failure;
  };
  Answer answer(CbcModel& search);

 private:
  bool improves(double value) const { return !offered_ || value <= offeredValue_ - increment_; }
  void offer(const CbcModel& search, std::vector<double> x, double value);

  Progress* progress_;
  const ColumnModel* model_;
  const Preprocessing* preprocessing_;
  double increment_;
  double lastSeen_ = std::numeric_limits<double>::max();  // Cbc's value of the last one looked at
  bool offered_ = false;
  double offeredValue_ = 0.0;
  std::vector<double> offeredX_;
};

class MipEvents : public CbcEventHandler {
 public:
  explicit MipEvents(Progress& progress, SearchSolutions& solutions)
      : progress_(&progress), solutions_(&solutions) {}
  CbcAction event(CbcEvent whichEvent) override;
  CbcEventHandler* clone() const override { return new MipEvents(*this); }

 private:
  Progress* progress_;
  SearchSolutions* solutions_;
};

}  // namespace xprs_engine
