#pragma once

// The numbers the engine hands to Clp and Cbc, held against what they take. Coefficients of the
// objective, the rows and the quadratic objective must stay below the optimiser's infinity (1e20)
// in magnitude: beyond it Clp's costs turn infinite, from 1e25 on Clp asserts, and Cbc finds a
// big-M row infeasible. The model-building calls refuse such coefficients as they come; what they
// cannot see is checked here: the sums of repeated entries, the weighted blend of objectives and
// the big-M form of indicator rows. Bounds, right-hand
// sides and ranges take any value, 1e20 and beyond standing for infinity. The objective value of a
// solution must stay below the infinity too, or it would read as an infinite optimum.

#include <optional>
#include <string>
#include <vector>

#include "coefficient_limits.h"
#include "objectives.h"

namespace xprs_engine {

// The first coefficient of the model the engine cannot take, named by its column (and row), with
// its value; nothing when there is none.
std::optional<std::string> refusedCoefficient(const xprs_impl::StoredModel& model,
                                              const std::vector<ObjectiveGroup>& groups);

// The first coefficient of the translated matrix beyond what the engine takes: with the stored
// coefficients checked, one of the big-M form of an indicator row.
std::optional<std::string> refusedBigM(const ColumnModel& model,
                                       const xprs_impl::StoredModel& stored);

using xprs_impl::withinInfinity;

// Why a solution whose objective value is not withinInfinity is not reported.
std::string objectiveBeyondInfinityText(double value);

}  // namespace xprs_engine
