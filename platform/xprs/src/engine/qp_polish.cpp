// The polish of a method's point by its active set (qp_polish.h).

#include "qp_polish.h"

#include <ClpSimplex.hpp>
#include <Eigen/LU>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <limits>

#include "solvers.h"

namespace xprs_engine {
namespace {

using SparseMatrix = Eigen::SparseMatrix<double>;
using Vector = Eigen::VectorXd;
using Triplets = std::vector<Eigen::Triplet<double>>;

enum class Place { Free, Lower, Upper };

// Passes of active-set changes, each one factorisation: a few where the method's point shows the
// active set, one per bound or row that changes where it does not (a barrier stopped early).
constexpr int kLeastPasses = 100;
constexpr int kMostPasses = 2000;
// Regularisation of the equilibrated system: it makes the factorisation exist where rows are
// dependent or Q is singular, and refinement with the exact system removes it.
constexpr double kRegularisations[] = {1e-10, 1e-8, 1e-6};
constexpr int kMostRefinements = 100;
constexpr int kEquilibrationPasses = 8;
// A value outside its bounds by less than this share of its size is taken as within them.
constexpr double kPrimalTolerance = 1e-12;
// A value this share of its bound's size from the bound is at it, for multipliers found afresh.
constexpr double kAtBound = 1e-9;
// A start at the point's own bounds takes a value this share of its box from a bound as at it.
constexpr double kNearBound = 1e-3;
// A multiplier of the wrong sign below this share of its terms' size is taken as zero.
constexpr double kSignTolerance = 1e-9;
// A change of the objective below this share of its terms' size is rounding.
constexpr double kRoundingShare = 1e-13;

SparseMatrix rowMatrix(const CoinPackedMatrix& matrix) {
  Triplets entries;
  const CoinBigIndex* start = matrix.getVectorStarts();
  for (int j = 0; j < matrix.getNumCols(); ++j) {
    for (CoinBigIndex k = start[j]; k < start[j] + matrix.getVectorLengths()[j]; ++k) {
      entries.emplace_back(matrix.getIndices()[k], j, matrix.getElements()[k]);
    }
  }
  SparseMatrix a(matrix.getNumRows(), matrix.getNumCols());
  a.setFromTriplets(entries.begin(), entries.end());
  return a;
}

// Q in full from the one triangle given, divided by scale.
SparseMatrix fullQ(const CoinPackedMatrix& triangle, int ncols, double scale) {
  Triplets entries;
  const CoinBigIndex* start = triangle.getVectorStarts();
  for (int j = 0; j < triangle.getNumCols(); ++j) {
    for (CoinBigIndex k = start[j]; k < start[j] + triangle.getVectorLengths()[j]; ++k) {
      const int i = triangle.getIndices()[k];
      const double value = triangle.getElements()[k] / scale;
      entries.emplace_back(i, j, value);
      if (i != j) {
        entries.emplace_back(j, i, value);
      }
    }
  }
  SparseMatrix q(ncols, ncols);
  q.setFromTriplets(entries.begin(), entries.end());
  return q;
}

double powerOfTwoNear(double value) {
  return std::exp2(std::round(std::log2(value)));
}

// The size of the objective, a power of two near its largest quadratic coefficient (or linear
// cost, where Q has none): the polish works with c and Q divided by it, so that its tolerances
// and its factorisation see the same numbers whatever scale the objective was given at.
double objectiveScale(const QpData& data) {
  double largest = 0.0;
  const CoinPackedMatrix& q = data.quadratic;
  for (CoinBigIndex k = 0; k < q.getNumElements(); ++k) {
    largest = std::max(largest, std::abs(q.getElements()[k]));
  }
  for (int j = 0; largest == 0.0 && j < data.matrix.getNumCols(); ++j) {
    largest = std::max(largest, std::abs(data.objective[j]));
  }
  return largest > 0.0 && std::isfinite(largest) ? powerOfTwoNear(largest) : 1.0;
}

// Where a value sits against its bounds, judged by its multiplier: the one of slack and
// multiplier that is smaller says which is zero at the optimum. A value at or beyond a bound is
// at it.
Place placeOf(double value, double lower, double upper, double multiplier) {
  if (lower == upper) {
    return Place::Lower;
  }
  const bool lowerFinite = lower > -1e30;
  const bool upperFinite = upper < 1e30;
  if (lowerFinite && (value <= lower || value - lower < multiplier)) {
    return Place::Lower;
  }
  if (upperFinite && (value >= upper || upper - value < -multiplier)) {
    return Place::Upper;
  }
  return Place::Free;
}

// Where a value sits against its bounds by its slack alone: at a bound it is beyond, or within
// kNearBound of its box (or of the bound's size where the box is not finite). A barrier stopped
// early keeps its point that far inside bounds that hold at the optimum; a bound held that does
// not is freed by its multiplier, one pass each.
Place placeAt(double value, double lower, double upper) {
  const double width = upper - lower;
  const auto near = [width](double value, double bound) {
    const double size = std::isfinite(width) && width < 1e30 ? width : 1.0 + std::abs(bound);
    return std::abs(value - bound) <= kNearBound * size;
  };
  if (lower == upper || value <= lower || near(value, lower)) {
    return Place::Lower;
  }
  return value >= upper || near(value, upper) ? Place::Upper : Place::Free;
}

double boundAt(Place place, double lower, double upper) {
  return place == Place::Upper ? upper : lower;
}

// Powers of two d that scale the symmetric k to d k d with each row's largest entry near 1, by
// repeated passes over its rows (Ruiz's equilibration).
Vector equilibration(const SparseMatrix& k) {
  Vector d = Vector::Ones(k.rows());
  for (int pass = 0; pass < kEquilibrationPasses; ++pass) {
    Vector largest = Vector::Zero(k.rows());
    for (Eigen::Index j = 0; j < k.outerSize(); ++j) {
      for (SparseMatrix::InnerIterator it(k, j); it; ++it) {
        const double value = std::abs(d[it.row()] * it.value() * d[j]);
        largest[it.row()] = std::max(largest[it.row()], value);
      }
    }
    bool changed = false;
    for (Eigen::Index i = 0; i < d.size(); ++i) {
      if (largest[i] > 0.0) {
        const double factor = powerOfTwoNear(1.0 / std::sqrt(largest[i]));
        changed |= factor != 1.0;
        d[i] *= factor;
      }
    }
    if (!changed) {
      break;
    }
  }
  return d;
}

// Refinement with the exact system from factors of a regularised one. It keeps the best iterate:
// a step on a regularised singular system can make the residual worse.
template <typename Factors>
Vector refined(const Factors& factors, const SparseMatrix& exact, const Vector& rhs) {
  Vector z = factors.solve(rhs);
  Vector best = z;
  double bestResidual = std::numeric_limits<double>::infinity();
  for (int step = 0; step < kMostRefinements; ++step) {
    const Vector residual = rhs - exact * z;
    const double norm = residual.lpNorm<Eigen::Infinity>();
    if (!(norm < bestResidual)) {
      break;
    }
    best = z;
    bestResidual = norm;
    if (norm == 0.0) {
      break;
    }
    z += factors.solve(residual);
  }
  return best;
}

// A system this full, and no larger, is factorised as a dense one (blocked LU), which a dense Q
// (a covariance) makes many times faster than the sparse LDL'.
constexpr double kDenseShare = 0.1;
constexpr Eigen::Index kLargestDense = 2000;

// The solution of the symmetric indefinite system k z = rhs, whose first nf rows are those of
// the columns: factors of the equilibrated system, regularised, then refinement with the exact
// one; a larger regularisation where the factorisation meets a zero pivot.
std::optional<Vector> solveSystem(const SparseMatrix& exact, Eigen::Index nf, const Vector& rhs) {
  const Vector d = equilibration(exact);
  const SparseMatrix scaled = d.asDiagonal() * exact * d.asDiagonal();
  const Vector scaledRhs = d.cwiseProduct(rhs);
  const auto size = static_cast<double>(scaled.rows());
  const bool dense = scaled.rows() <= kLargestDense &&
                     static_cast<double>(scaled.nonZeros()) > kDenseShare * size * size;
  for (const double delta : kRegularisations) {
    SparseMatrix regularised = scaled;
    for (Eigen::Index k = 0; k < scaled.rows(); ++k) {
      regularised.coeffRef(k, k) += k < nf ? delta : -delta;
    }
    Vector z;
    if (dense) {
      z = refined(Eigen::PartialPivLU<Eigen::MatrixXd>(Eigen::MatrixXd(regularised)), scaled,
                  scaledRhs);
    } else {
      const Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower> factors(regularised);
      if (factors.info() != Eigen::Success) {
        continue;
      }
      z = refined(factors, scaled, scaledRhs);
    }
    if (z.allFinite()) {
      return Vector(d.cwiseProduct(z));
    }
  }
  return std::nullopt;
}

// The active set the polish starts from: the one the method's point and multipliers show, or,
// where that leads nowhere (a barrier stopped far from the optimum shows bounds active that are
// not), the bounds and rows the point is at, from which each step keeps the point feasible.
enum class Start { ShownByMultipliers, AtThePoint };

class Polish {
 public:
  Polish(const QpData& data, const QpPoint& start, Start from)
      : data_(data),
        scale_(objectiveScale(data)),
        a_(rowMatrix(data.matrix)),
        aRows_(a_.transpose()),
        q_(fullQ(data.quadratic, data.matrix.getNumCols(), scale_)),
        c_(Eigen::Map<const Vector>(data.objective, data.matrix.getNumCols()) / scale_),
        x_(Eigen::Map<const Vector>(start.x.data(), static_cast<Eigen::Index>(start.x.size()))),
        y_(Eigen::Map<const Vector>(start.y.data(), static_cast<Eigen::Index>(start.y.size())) /
           scale_) {
    if (from == Start::AtThePoint) {
      for (Eigen::Index j = 0; j < x_.size(); ++j) {
        x_[j] = std::clamp(x_[j], data.colLower[j], data.colUpper[j]);
      }
    }
    const Vector d = gradient();
    const Vector r = a_ * x_;
    const auto place = [from](double value, double lower, double upper, double multiplier) {
      return from == Start::AtThePoint ? placeAt(value, lower, upper)
                                       : placeOf(value, lower, upper, multiplier);
    };
    for (Eigen::Index j = 0; j < x_.size(); ++j) {
      cols_.push_back(place(x_[j], data.colLower[j], data.colUpper[j], d[j]));
    }
    for (Eigen::Index i = 0; i < r.size(); ++i) {
      rows_.push_back(place(r[i], data.rowLower[i], data.rowUpper[i], y_[i]));
    }
  }

  // A primal active-set method from the method's active set, from its point with the columns
  // and rows it is outside of held at their bounds: each step goes towards the solution of the
  // system of the active set as far as the bounds allow and fixes what blocks it; at a solution
  // the multiplier of the wrong sign that is furthest beyond its tolerance frees what it holds.
  // Where the multipliers the method ends with fail the check, they are found again for its
  // point.
  std::optional<PolishedPoint> run() {
    double lastObjective = std::numeric_limits<double>::infinity();
    const int passes =
        std::clamp(static_cast<int>(cols_.size() + rows_.size()), kLeastPasses, kMostPasses);
    for (int pass = 0; pass < passes; ++pass) {
      const Vector before = x_;
      if (!solveActive()) {
        return std::nullopt;
      }
      if (stepTowards(before)) {
        continue;
      }
      // Where the active rows are dependent, their multipliers are not unique and freeing one
      // need not lower the objective: the multipliers are then found for the point as it is.
      const double objective = objectiveValue();
      if (!(objective < lastObjective - kRoundingShare * objectiveTerms())) {
        break;
      }
      lastObjective = objective;
      if (!freeWrongSign()) {
        break;
      }
    }
    if (qpOptimalityFailure(data_, x_.data(), scaledBack(y_).data())) {
      recoverMultipliers();
    }
    const auto values = [](const Vector& v) {
      return std::vector<double>(v.data(), v.data() + v.size());
    };
    return PolishedPoint{{values(x_), values(scaledBack(y_))}, values(scaledBack(gradient()))};
  }

 private:
  double objectiveValue() const { return c_.dot(x_) + 0.5 * x_.dot(q_ * x_); }
  // The size of the objective's terms, which bounds the rounding error of its value.
  double objectiveTerms() const {
    const Vector size = x_.cwiseAbs();
    return c_.cwiseAbs().dot(size) + 0.5 * size.dot(q_.cwiseAbs() * size);
  }
  Vector gradient() const { return c_ + q_ * x_ - a_.transpose() * y_; }
  Vector scaledBack(const Vector& multipliers) const { return multipliers * scale_; }

  // The KKT system of the free columns and active rows, [Q_FF A_RF'; A_RF 0] [x_F; -y_R], with
  // the fixed columns at their bounds.
  bool solveActive() {
    std::vector<Eigen::Index> freeCols;
    std::vector<int> position(cols_.size(), -1);
    for (std::size_t j = 0; j < cols_.size(); ++j) {
      if (cols_[j] == Place::Free) {
        position[j] = static_cast<int>(freeCols.size());
        freeCols.push_back(static_cast<Eigen::Index>(j));
      } else {
        x_[static_cast<Eigen::Index>(j)] = boundAt(cols_[j], data_.colLower[j], data_.colUpper[j]);
      }
    }
    std::vector<Eigen::Index> activeRows;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i] != Place::Free) {
        activeRows.push_back(static_cast<Eigen::Index>(i));
      }
    }
    const auto nf = static_cast<Eigen::Index>(freeCols.size());
    const auto size = nf + static_cast<Eigen::Index>(activeRows.size());
    // Right-hand side: -(c + Q x_B) on the free columns, b - A x_B on the active rows.
    Vector fixedX = x_;
    for (Eigen::Index j : freeCols) {
      fixedX[j] = 0.0;
    }
    const Vector qFixed = c_ + q_ * fixedX;
    const Vector aFixed = a_ * fixedX;
    Vector rhs(size);
    for (Eigen::Index k = 0; k < nf; ++k) {
      rhs[k] = -qFixed[freeCols[static_cast<std::size_t>(k)]];
    }
    for (std::size_t k = 0; k < activeRows.size(); ++k) {
      const auto i = static_cast<std::size_t>(activeRows[k]);
      rhs[nf + static_cast<Eigen::Index>(k)] =
          boundAt(rows_[i], data_.rowLower[i], data_.rowUpper[i]) - aFixed[activeRows[k]];
    }
    Triplets entries;
    for (Eigen::Index k = 0; k < nf; ++k) {
      for (SparseMatrix::InnerIterator it(q_, freeCols[static_cast<std::size_t>(k)]); it; ++it) {
        const int at = position[static_cast<std::size_t>(it.row())];
        if (at >= 0) {
          entries.emplace_back(at, k, it.value());
        }
      }
    }
    for (std::size_t k = 0; k < activeRows.size(); ++k) {
      const Eigen::Index row = nf + static_cast<Eigen::Index>(k);
      for (SparseMatrix::InnerIterator it(aRows_, activeRows[k]); it; ++it) {
        const int at = position[static_cast<std::size_t>(it.row())];
        if (at >= 0) {
          entries.emplace_back(row, at, it.value());
          entries.emplace_back(at, row, it.value());
        }
      }
    }
    SparseMatrix exact(size, size);
    exact.setFromTriplets(entries.begin(), entries.end());
    const std::optional<Vector> solution = solveSystem(exact, nf, rhs);
    if (!solution) {
      return false;
    }
    const Vector& z = *solution;
    for (Eigen::Index k = 0; k < nf; ++k) {
      x_[freeCols[static_cast<std::size_t>(k)]] = z[k];
    }
    y_.setZero();
    for (std::size_t k = 0; k < activeRows.size(); ++k) {
      y_[activeRows[k]] = -z[nf + static_cast<Eigen::Index>(k)];
    }
    return true;
  }

  // From the point before towards the solution x_, as far as the free columns' bounds and the
  // inactive rows allow; whether one blocked the step, which it then fixes. What is outside its
  // bounds already blocks any step further out.
  bool stepTowards(const Vector& from) {
    const Vector step = x_ - from;
    const Vector r = a_ * from;
    const Vector rowStep = a_ * step;
    double longest = 1.0;
    Place* blocking = nullptr;
    Place blockedAt = Place::Free;
    const auto limit = [&](Place& place, double value, double change, double lower, double upper) {
      if (place != Place::Free || change == 0.0) {
        return;
      }
      const Place side = change < 0.0 ? Place::Lower : Place::Upper;
      const double room = change < 0.0 ? value - lower : upper - value;
      const double allowed = kPrimalTolerance * (1.0 + std::abs(value));
      const double length = std::max(0.0, room + allowed) / std::abs(change);
      if (length < longest) {
        longest = length;
        blocking = &place;
        blockedAt = side;
      }
    };
    for (std::size_t j = 0; j < cols_.size(); ++j) {
      const auto k = static_cast<Eigen::Index>(j);
      limit(cols_[j], from[k], step[k], data_.colLower[j], data_.colUpper[j]);
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const auto k = static_cast<Eigen::Index>(i);
      limit(rows_[i], r[k], rowStep[k], data_.rowLower[i], data_.rowUpper[i]);
    }
    if (blocking == nullptr) {
      return false;
    }
    x_ = from + longest * step;
    *blocking = blockedAt;
    for (std::size_t j = 0; j < cols_.size(); ++j) {
      if (cols_[j] != Place::Free) {
        x_[static_cast<Eigen::Index>(j)] = boundAt(cols_[j], data_.colLower[j], data_.colUpper[j]);
      }
    }
    return true;
  }

  // The size of the terms of each column's reduced gradient: |c_j|, |Q_jk x_k| and |a_ij y_i|.
  Vector gradientTerms() const {
    Vector terms = c_.cwiseAbs() + q_.cwiseAbs() * x_.cwiseAbs();
    terms += a_.cwiseAbs().transpose() * y_.cwiseAbs();
    return terms;
  }

  // The column or row held at a bound by the multiplier of the wrong sign that is furthest beyond
  // its tolerance, if any, into worst where given. A row's multiplier is judged against the
  // terms of its columns' reduced gradients, as far as it moves them.
  bool wrongSignOf(Place** worst) {
    Place* found = nullptr;
    double worstRatio = 1.0;
    const auto offer = [&](Place& place, double lower, double upper, double multiplier,
                           double tolerance) {
      if (place == Place::Free || lower == upper) {
        return;
      }
      const double wrong = place == Place::Lower ? -multiplier : multiplier;
      if (wrong > worstRatio * tolerance) {
        worstRatio = wrong / tolerance;
        found = &place;
      }
    };
    const Vector d = gradient();
    const Vector terms = gradientTerms();
    for (std::size_t j = 0; j < cols_.size(); ++j) {
      const auto k = static_cast<Eigen::Index>(j);
      offer(cols_[j], data_.colLower[j], data_.colUpper[j], d[k], kSignTolerance * terms[k]);
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const auto k = static_cast<Eigen::Index>(i);
      double tolerance = std::numeric_limits<double>::infinity();
      for (SparseMatrix::InnerIterator it(aRows_, k); it; ++it) {
        tolerance = std::min(tolerance, kSignTolerance * terms[it.row()] / std::abs(it.value()));
      }
      offer(rows_[i], data_.rowLower[i], data_.rowUpper[i], y_[k], tolerance);
    }
    if (worst != nullptr) {
      *worst = found;
    }
    return found != nullptr;
  }

  // Frees the column or row held by the worst multiplier of the wrong sign, one at a time, as an
  // active-set method must not to cycle; whether one was.
  bool freeWrongSign() {
    Place* worst = nullptr;
    if (!wrongSignOf(&worst)) {
      return false;
    }
    *worst = Place::Free;
    return true;
  }

  // Multipliers of the right signs for the point as it is, where those of the active set fail
  // the check (dependent rows, a method's point at the optimum with poor duals): rows and columns
  // at a bound at x may take a multiplier of the sign that bound allows, the others none, and
  // together they should make the reduced gradient of each column zero. An LP that minimises how
  // far they fail to, each column's equation divided by the size of its terms, so that the
  // multipliers are as good for a column with small terms as for one with large ones; Clp's
  // simplex solves it. The multipliers stay where it finds none.
  void recoverMultipliers() {
    const Vector terms = gradientTerms();
    const double largest = terms.size() > 0 ? terms.maxCoeff() : 0.0;
    // A column whose terms are all zero counts as one with the smallest terms the check tells
    // apart.
    Vector weight(terms.size());
    for (Eigen::Index j = 0; j < terms.size(); ++j) {
      const double size = std::max(terms[j], 1e-12 * largest);
      weight[j] = size > 0.0 ? 1.0 / size : 1.0;
    }
    const Vector g = weight.cwiseProduct(c_ + q_ * x_);
    const Vector r = a_ * x_;
    const auto at = [](double value, double bound) {
      return std::abs(value - bound) <= kAtBound * (1.0 + std::abs(bound));
    };
    // Variables: one multiplier per row at a bound, one per column at a bound, then the
    // shortfalls of each column's equation above and below.
    CoinPackedMatrix columns(true, 0, 0);
    columns.setDimensions(static_cast<int>(x_.size()), 0);
    std::vector<double> lower, upper, cost;
    // A multiplier, added with its column by append where value is at a bound: not negative at
    // the lower bound, not positive at the upper one, free where both are one.
    const auto addIfAtBound = [&](double value, double lowerBound, double upperBound,
                                  const auto& append) {
      const bool atLower = at(value, lowerBound);
      const bool atUpper = at(value, upperBound);
      if (!atLower && !atUpper) {
        return false;
      }
      append();
      lower.push_back(atLower && !atUpper ? 0.0 : -COIN_DBL_MAX);
      upper.push_back(atUpper && !atLower ? 0.0 : COIN_DBL_MAX);
      cost.push_back(0.0);
      return true;
    };
    std::vector<int> rowOf;
    for (Eigen::Index i = 0; i < r.size(); ++i) {
      const auto k = static_cast<std::size_t>(i);
      const auto appendRow = [&] {
        std::vector<int> indices;
        std::vector<double> values;
        for (SparseMatrix::InnerIterator it(aRows_, i); it; ++it) {
          indices.push_back(static_cast<int>(it.row()));
          values.push_back(it.value() * weight[it.row()]);
        }
        columns.appendCol(static_cast<int>(indices.size()), indices.data(), values.data());
      };
      if (addIfAtBound(r[i], data_.rowLower[k], data_.rowUpper[k], appendRow)) {
        rowOf.push_back(static_cast<int>(i));
      }
    }
    for (Eigen::Index j = 0; j < x_.size(); ++j) {
      const auto k = static_cast<std::size_t>(j);
      const int index = static_cast<int>(j);
      // The column's own multiplier counts in units of its terms' size.
      const auto appendColumn = [&] {
        const double one = 1.0;
        columns.appendCol(1, &index, &one);
      };
      addIfAtBound(x_[j], data_.colLower[k], data_.colUpper[k], appendColumn);
      for (const double sign : {1.0, -1.0}) {
        columns.appendCol(1, &index, &sign);
        lower.push_back(0.0);
        upper.push_back(COIN_DBL_MAX);
        cost.push_back(1.0);
      }
    }
    ClpSimplex lp;
    lp.setLogLevel(0);
    lp.loadProblem(columns, lower.data(), upper.data(), cost.data(), g.data(), g.data());
    // The parent decides on Ctrl+C: Clp's own handler stays out.
    ClpSolve options = withoutSignalHandler(ClpSolve());
    lp.initialSolve(options);
    if (lp.status() != 0) {
      return;
    }
    const double* value = lp.getColSolution();
    Vector recovered = Vector::Zero(y_.size());
    for (std::size_t k = 0; k < rowOf.size(); ++k) {
      recovered[rowOf[k]] = value[k];
    }
    // The check judges: the multipliers found are kept only where they pass it.
    if (!qpOptimalityFailure(data_, x_.data(), scaledBack(recovered).data())) {
      y_ = recovered;
    }
  }

  const QpData& data_;
  double scale_;
  SparseMatrix a_;
  SparseMatrix aRows_;  // column i is row i of A
  SparseMatrix q_;
  Vector c_;
  Vector x_;
  Vector y_;
  std::vector<Place> cols_;
  std::vector<Place> rows_;
};

}  // namespace

std::optional<PolishedPoint> polish(const QpData& data, const QpPoint& start) {
  std::optional<PolishedPoint> shown = Polish(data, start, Start::ShownByMultipliers).run();
  if (shown && !qpOptimalityFailure(data, shown->point.x.data(), shown->point.y.data())) {
    return shown;
  }
  std::optional<PolishedPoint> fromPoint = Polish(data, start, Start::AtThePoint).run();
  return fromPoint ? fromPoint : shown;
}

}  // namespace xprs_engine
