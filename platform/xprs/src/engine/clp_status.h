#pragma once

// Clp's status of a run (ClpModel::status) and the secondary status of a stop on time: the codes
// every Clp run of the engine is read by.

namespace xprs_engine {

inline constexpr int kClpOptimal = 0;
inline constexpr int kClpInfeasible = 1;
inline constexpr int kClpUnbounded = 2;
inline constexpr int kClpLimitReached = 3;
inline constexpr int kClpInterrupted = 5;
inline constexpr int kClpStoppedOnTime = 9;  // secondary status

}  // namespace xprs_engine
