#pragma once

// Branch and bound's events as the stand-in's: nodes, incumbents, check-time calls and the stop
// poll.

#include <CbcEventHandler.hpp>

#include "engine/progress.h"

namespace xprs_engine {

class MipEvents : public CbcEventHandler {
 public:
  explicit MipEvents(Progress& progress) : progress_(&progress) {}
  CbcAction event(CbcEvent whichEvent) override;
  CbcEventHandler* clone() const override { return new MipEvents(*this); }

 private:
  Progress* progress_;
};

}  // namespace xprs_engine
