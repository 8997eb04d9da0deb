#pragma once

// The conditions of optimality of a convex quadratic program, checked at a point a run returned:
// minimise c'x + 0.5 x'Qx subject to rowLower <= Ax <= rowUpper and colLower <= x <= colUpper.
// The point is optimal when it is feasible and, with the row duals y, the reduced gradient
// d = c + Qx - A'y is zero for columns strictly inside their bounds, not negative at the lower
// bound and not positive at the upper one, and each dual has the sign its row's active side allows
// (positive at the lower side, negative at the upper one, zero where the row is inside).

#include <CoinPackedMatrix.hpp>

#include <optional>
#include <string>

namespace xprs_engine {

struct QpData {
  const CoinPackedMatrix& matrix;     // column-ordered
  const CoinPackedMatrix& quadratic;  // one triangle of Q, column-ordered, each pair once
  const double* objective;
  const double* colLower;
  const double* colUpper;
  const double* rowLower;
  const double* rowUpper;
};

// The first condition the point x with row duals y fails, as a sentence; none when all hold. A
// value or dual that is not a finite number fails. Tolerances are per row and per column, relative
// to the magnitudes of the bounds and of the terms each value sums; a row's dual may have the
// wrong sign only as far as its columns' reduced gradients could absorb it. The conditions on the
// multipliers have no absolute floor: a model and its copy with c and Q scaled together get the
// same verdict at the same point with its duals scaled alike.
std::optional<std::string> qpOptimalityFailure(const QpData& data, const double* x,
                                               const double* y);

}  // namespace xprs_engine
