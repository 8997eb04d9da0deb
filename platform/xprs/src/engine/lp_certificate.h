#pragma once

// The proofs behind a verdict, checked in a linear model as given (unscaled, not presolved): a
// point within the rows and bounds, multipliers that prove no point exists (Farkas), a direction
// along which the objective improves without bound (a ray), and duals that prove a point optimal.
// Each check costs a pass or two over the matrix. Tolerances are relative to the magnitudes of the
// terms each sum adds, so that a model and its copy with rows, columns or objective scaled by a
// power of ten get the same answer. Each returns why the proof fails, or nothing where it holds.
// Free functions on plain arrays: the LP, the quadratic methods and the MIP's relaxation share
// them.

#include <CoinPackedMatrix.hpp>

#include <functional>
#include <optional>
#include <string>

namespace xprs_engine {

// Bounds with COIN-OR's infinity (COIN_DBL_MAX); the matrix is held by columns.
struct LinearView {
  const CoinPackedMatrix& matrix;
  const double* colLower;
  const double* colUpper;
  const double* rowLower;
  const double* rowUpper;
  // A row as the caller numbers it, for the texts; "row i" where none is given.
  std::function<std::string(int)> rowLabel;

  int columns() const { return matrix.getNumCols(); }
  int rows() const { return matrix.getNumRows(); }
  std::string labelOfRow(int i) const;
};

// A value of a bound or a point for a text: infinite values as "infinity" or "-infinity".
std::string boundText(double value);

// Why x lies outside a column's bounds or makes a row's activity leave its bounds by more than
// 1e-6 relative to the bound, to the terms the activity sums, or to 1 for a column and the row's
// largest coefficient for a row, whichever is largest.
std::optional<std::string> primalFailure(const LinearView& model, const double* x);

// Why the row multipliers y (one per row) do not prove the model infeasible: with z = A'y, every
// point x in the column box has z'x = y'(Ax), so where the range of z'x over the column box and the
// range of y'r over the rows' bounds do not meet, no point satisfies both. Entries of z that are
// within rounding of the terms that make them are taken as 0; the ranges must stand apart by more
// than rounding of their terms. The sign of y does not matter.
std::optional<std::string> farkasFailure(const LinearView& model, const double* y);

// Why d (one entry per column) is not a ray of the model minimising objective'x (+ 0.5 x'Qx): its
// entries within rounding of its largest are taken as 0, and then it must move no column towards a
// finite bound, move no row's activity towards a finite bound (beyond rounding of the row's terms),
// and improve the objective clearly (objective'd below 0 by more than 1e-7 of its terms). With a
// quadratic part (the upper triangle of Q, held by columns), Q d must be 0 within rounding: along
// the ray the objective then falls without bound. A feasible point is the other half of the proof
// (primalFailure).
std::optional<std::string> rayFailure(const LinearView& model, const double* objective,
                                      const double* d, const CoinPackedMatrix* quadratic = nullptr);

// Why the row duals y (one per row, of the minimised objective) do not prove x optimal, x having
// passed primalFailure. gradient is the objective's gradient at x (the costs for an LP; c + Qx for
// a quadratic objective). With reduced costs z = gradient - A'y, a dual or reduced cost beyond
// rounding (1e-6 of the terms that make it, or 1e-11 of the largest reduced cost's terms) names
// the bound that holds by its sign, which must be finite; no value may reach 1e20; and the gap
// the duals leave, sum |y_i (r_i - bound)| + sum |z_j (x_j - bound)|, must be within 1e-6 of the
// objective's terms at x and 1e-7 of the products' own magnitude: duals far beyond the data with a
// point slightly outside its rows prove nothing, nor does a price on a value away from its bound.
std::optional<std::string> dualFailure(const LinearView& model, const double* gradient,
                                       const double* x, const double* y);

}  // namespace xprs_engine
