// Controls of the optimiser that its header does not name, and a quiet NaN, shared by the tests of
// the stand-in's controls.
#pragma once

#include <limits>

namespace stand_in_test {

constexpr int kTunerOutputPath = 6018;  // a string control
constexpr int kFeasTol = 7003;
constexpr int kSolTimeLimit = 7159;
constexpr int kMaxTime = 8020;    // no bound at all
constexpr int kOutputLog = 8035;  // 0 to 4
constexpr int kGomCuts = 8135;
constexpr int kCutStrategy = 8138;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace stand_in_test
