// Cbc's preprocessing of a MIP within what is left of the time limit: where the time runs out
// before its passes end, it leaves no model (as for an infeasible one) or passes it did not make;
// the search then runs on the model as given, and the model is not called infeasible.

#include <gtest/gtest.h>

#include <CoinMessageHandler.hpp>
#include <OsiClpSolverInterface.hpp>

#include "engine/mip/preprocessing.h"

namespace engine_preprocessing {
namespace {

using xprs_engine::Preprocessing;

struct TimeCase {
  const char* name;
  double seconds;  // 0: no limit
  Preprocessing::Outcome outcome;
};

class PreprocessingTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(PreprocessingTimeTest, PassesCutShortLeaveTheModelAsGiven) {
  OsiClpSolverInterface given;
  CoinMessageHandler quiet;
  quiet.setLogLevel(0);
  given.passInMessageHandler(&quiet);
  ASSERT_EQ(given.readMps("/usr/share/coin/Data/Sample/p0033.mps", "mps"), 0);
  given.initialSolve();
  xprs_engine::ColumnModel model;
  model.ncols = given.getNumCols();
  Preprocessing preprocessing;
  EXPECT_EQ(preprocessing.run(given, model, false, GetParam().seconds, &quiet), GetParam().outcome);
  EXPECT_EQ(preprocessing.active(), GetParam().outcome == Preprocessing::Outcome::Processed);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, PreprocessingTimeTest,
    ::testing::Values(TimeCase{"noLimit", 0.0, Preprocessing::Outcome::Processed},
                      TimeCase{"timeGoneBeforeAPass", 1e-12, Preprocessing::Outcome::Skipped}),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine_preprocessing
