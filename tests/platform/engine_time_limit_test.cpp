// A Clp run's time limit counts elapsed seconds from when it is set, and a model Clp solves in
// another's place (the dual of a tall LP) gets what is left of it, not the limit again: no
// processor-time limit is set, which the process's time used before the run would shift.

#include <gtest/gtest.h>

#include <ClpSimplex.hpp>
#include <CoinTime.hpp>

#include <chrono>
#include <thread>

#include "engine/solvers.h"

namespace engine_time_limit {
namespace {

double wallEnd(const ClpSimplex& simplex) {
  double end = 0.0;
  simplex.getDblParam(ClpMaxWallSeconds, end);
  return end;
}

double processorEnd(const ClpSimplex& simplex) {
  double end = 0.0;
  simplex.getDblParam(ClpMaxSeconds, end);
  return end;
}

TEST(EngineTimeLimitTest, TheLimitIsElapsedTimeAndTheModelSolvedInsteadGetsWhatIsLeft) {
  xprs_engine::Settings settings;
  settings.timeLimit = 5.0;
  ClpSimplex primal;
  xprs_engine::applyLimits(primal, settings);
  EXPECT_LT(processorEnd(primal), 0.0);
  EXPECT_NEAR(wallEnd(primal), CoinWallclockTime() + 5.0, 0.05);

  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ClpSimplex dual;
  xprs_engine::handOnTimeLimit(primal, dual);
  // The same moment: neither the processor time nor the elapsed time since is added.
  EXPECT_NEAR(wallEnd(dual), wallEnd(primal), 0.01);
  EXPECT_LT(processorEnd(dual), 0.0);

  // Past its end, the limit handed on is the least there is, not none.
  primal.setMaximumWallSeconds(0.0);
  ClpSimplex late;
  xprs_engine::handOnTimeLimit(primal, late);
  EXPECT_GE(wallEnd(late), 0.0);
  EXPECT_LE(wallEnd(late), CoinWallclockTime() + 0.01);

  ClpSimplex unlimited;
  ClpSimplex fromUnlimited;
  fromUnlimited.setMaximumWallSeconds(3.0);
  xprs_engine::handOnTimeLimit(unlimited, fromUnlimited);
  EXPECT_LT(wallEnd(fromUnlimited), 0.0);
}

TEST(EngineTimeLimitTest, NoLimitSetsNone) {
  const xprs_engine::Settings settings;
  ClpSimplex simplex;
  xprs_engine::applyLimits(simplex, settings);
  EXPECT_LT(wallEnd(simplex), 0.0);
  EXPECT_LT(processorEnd(simplex), 0.0);
}

}  // namespace
}  // namespace engine_time_limit
