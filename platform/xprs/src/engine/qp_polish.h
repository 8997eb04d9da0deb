#pragma once

// The polish of a method's point of a convex QP: the barrier leaves columns near their bounds and
// reduced gradients near zero. The point shows which bounds and rows are active; with those fixed,
// the optimality conditions are a linear system (the KKT system), solved with a sparse LDL' of
// the equilibrated system and refined. A primal active-set method goes on from there: a step
// towards the system's solution that leaves the bounds fixes what blocks it, a multiplier of the
// wrong sign frees what it holds. Where the active set the point shows leads nowhere (a barrier
// stopped early), the method starts again from the bounds and rows the point is at. It works with
// the objective divided by a power of two near its size, so that a model and its copy with c and
// Q scaled together take the same steps. Where the multipliers it ends with fail the check, they
// are found again for its point (an LP over the multipliers the active bounds and rows allow).
// The passes are bounded: the polish always ends. Columns at a bound are exactly at it.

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
