#pragma once

// The polish of an interior point of a convex QP: the barrier leaves columns near their bounds and
// reduced gradients near zero. The point shows which bounds and rows are active; with those fixed,
// the optimality conditions are a linear system (the KKT system), solved once with a sparse LDL'
// and refined. Where the solution leaves a column outside its bounds or gives a multiplier the
// wrong sign, the active set changes and the system is solved again, a few times at most: the
// polish always ends. Columns at a bound are exactly at it.

#include <optional>
#include <vector>

#include "qp_check.h"

namespace xprs_engine {

struct QpPoint {
  std::vector<double> x;  // one per column
  std::vector<double> y;  // row duals, one per row
};

struct PolishedPoint {
  QpPoint point;
  std::vector<double> reducedGradient;  // c + Qx - A'y
};

// The polished point, from start; none where the system could not be factorised.
std::optional<PolishedPoint> polish(const QpData& data, const QpPoint& start);

}  // namespace xprs_engine
