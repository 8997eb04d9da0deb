#pragma once

// A solution of branch and bound checked against the model as given, before it is reported: row
// activities and column bounds unscaled, with tolerances relative to the magnitudes each value
// sums, integrality, semi-continuous columns and special ordered sets.

#include <optional>
#include <string>

#include "engine/column_model.h"

namespace xprs_engine {

// The first condition the point x (one value per column) fails, as a sentence; none when all hold.
std::optional<std::string> incumbentFailure(const ColumnModel& model, const double* x);

}  // namespace xprs_engine
