// The polish of a barrier's point by its active set (qp_polish.h).

#include "qp_polish.h"

#include <ClpSimplex.hpp>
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

// Passes of active-set changes; each factorises once.
constexpr int kMostPasses = 100;
// Regularisation of the system relative to its largest entry: it makes the factorisation exist
// where rows are dependent or Q is singular, and refinement with the exact system removes it.
constexpr double kRegularisations[] = {1e-10, 1e-8, 1e-6};
constexpr int kMostRefinements = 100;
// A value outside its bounds by less than this share of its size is taken as within them.
constexpr double kPrimalTolerance = 1e-12;
// A value this share of its bound's size from the bound is at it, for multipliers found afresh.
constexpr double kAtBound = 1e-9;
// A multiplier of the wrong sign below this share of its terms' size is taken as zero.
constexpr double kSignTolerance = 1e-9;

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

// Q in full from the one triangle given.
SparseMatrix fullQ(const CoinPackedMatrix& triangle, int ncols) {
  Triplets entries;
  const CoinBigIndex* start = triangle.getVectorStarts();
  for (int j = 0; j < triangle.getNumCols(); ++j) {
    for (CoinBigIndex k = start[j]; k < start[j] + triangle.getVectorLengths()[j]; ++k) {
      const int i = triangle.getIndices()[k];
      entries.emplace_back(i, j, triangle.getElements()[k]);
      if (i != j) {
        entries.emplace_back(j, i, triangle.getElements()[k]);
      }
    }
  }
  SparseMatrix q(ncols, ncols);
  q.setFromTriplets(entries.begin(), entries.end());
  return q;
}

// Where a value sits against its bounds, judged by its multiplier: the one of slack and
// multiplier that is smaller says which is zero at the optimum.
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

double boundAt(Place place, double lower, double upper) {
  return place == Place::Upper ? upper : lower;
}

class Polish {
 public:
  Polish(const QpData& data, const QpPoint& start)
      : data_(data),
        a_(rowMatrix(data.matrix)),
        q_(fullQ(data.quadratic, data.matrix.getNumCols())),
        c_(Eigen::Map<const Vector>(data.objective, data.matrix.getNumCols())),
        x_(Eigen::Map<const Vector>(start.x.data(), static_cast<Eigen::Index>(start.x.size()))),
        y_(Eigen::Map<const Vector>(start.y.data(), static_cast<Eigen::Index>(start.y.size()))) {
    const Vector d = gradient();
    const Vector r = a_ * x_;
    for (Eigen::Index j = 0; j < x_.size(); ++j) {
      cols_.push_back(placeOf(x_[j], data.colLower[j], data.colUpper[j], d[j]));
    }
    for (Eigen::Index i = 0; i < r.size(); ++i) {
      rows_.push_back(placeOf(r[i], data.rowLower[i], data.rowUpper[i], y_[i]));
    }
  }

  // A primal active-set method from the barrier's active set: until the point is within its
  // bounds, what the solution leaves outside them is fixed at them; from then on each step goes
  // towards the solution as far as the bounds allow and fixes what blocks it, and at a solution
  // within the bounds the multipliers of the wrong sign free what they hold.
  std::optional<PolishedPoint> run() {
    bool feasible = false;
    double lastObjective = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < kMostPasses; ++pass) {
      const Vector before = x_;
      if (!solveActive()) {
        return std::nullopt;
      }
      if (feasible ? stepTowards(before) : fixOutside()) {
        continue;
      }
      feasible = true;
      // Where the active rows are dependent, their multipliers are not unique and freeing one
      // need not lower the objective: the multipliers are then found for the point as it is.
      const double objective = objectiveValue();
      if (!(objective < lastObjective - kSignTolerance * (1.0 + std::abs(objective)))) {
        break;
      }
      lastObjective = objective;
      if (!freeWrongSign()) {
        break;
      }
    }
    if (feasible && wrongSignOf(nullptr)) {
      recoverMultipliers();
    }
    const auto values = [](const Vector& v) {
      return std::vector<double>(v.data(), v.data() + v.size());
    };
    return PolishedPoint{{values(x_), values(y_)}, values(gradient())};
  }

 private:
  double objectiveValue() const { return c_.dot(x_) + 0.5 * x_.dot(q_ * x_); }
  Vector gradient() const { return c_ + q_ * x_ - a_.transpose() * y_; }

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
    double largest = 0.0;
    const auto add = [&](Eigen::Index i, Eigen::Index j, double value) {
      entries.emplace_back(i, j, value);
      largest = std::max(largest, std::abs(value));
    };
    for (Eigen::Index k = 0; k < nf; ++k) {
      for (SparseMatrix::InnerIterator it(q_, freeCols[static_cast<std::size_t>(k)]); it; ++it) {
        const int at = position[static_cast<std::size_t>(it.row())];
        if (at >= 0) {
          add(at, k, it.value());
        }
      }
    }
    const SparseMatrix aRows = a_.transpose();  // column i is row i of A
    for (std::size_t k = 0; k < activeRows.size(); ++k) {
      const Eigen::Index row = nf + static_cast<Eigen::Index>(k);
      for (SparseMatrix::InnerIterator it(aRows, activeRows[k]); it; ++it) {
        const int at = position[static_cast<std::size_t>(it.row())];
        if (at >= 0) {
          add(row, at, it.value());
          add(at, row, it.value());
        }
      }
    }
    SparseMatrix exact(size, size);
    exact.setFromTriplets(entries.begin(), entries.end());
    const std::optional<Vector> solution = solveSystem(exact, nf, rhs, largest);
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

  // The exact system solved by factors of the regularised one and refinement with the exact one;
  // a larger regularisation where the factorisation meets a zero pivot.
  static std::optional<Vector> solveSystem(const SparseMatrix& exact, Eigen::Index nf,
                                           const Vector& rhs, double largest) {
    for (const double relative : kRegularisations) {
      const double delta = relative * std::max(1.0, largest);
      SparseMatrix regularised = exact;
      for (Eigen::Index k = 0; k < exact.rows(); ++k) {
        regularised.coeffRef(k, k) += k < nf ? delta : -delta;
      }
      const Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower> factors(regularised);
      if (factors.info() != Eigen::Success) {
        continue;
      }
      // Refinement keeps the best iterate: a step on a regularised singular system can make the
      // residual worse.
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
      if (best.allFinite()) {
        return best;
      }
    }
    return std::nullopt;
  }

  // Fixes the free columns outside their bounds and activates the rows outside theirs; whether
  // any was.
  bool fixOutside() {
    bool changed = false;
    for (std::size_t j = 0; j < cols_.size(); ++j) {
      changed |= fixIfOutside(cols_[j], x_[static_cast<Eigen::Index>(j)], data_.colLower[j],
                              data_.colUpper[j]);
    }
    const Vector r = a_ * x_;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      changed |= fixIfOutside(rows_[i], r[static_cast<Eigen::Index>(i)], data_.rowLower[i],
                              data_.rowUpper[i]);
    }
    return changed;
  }

  static bool fixIfOutside(Place& place, double value, double lower, double upper) {
    const double tolerance = kPrimalTolerance * (1.0 + std::abs(value));
    if (place != Place::Free) {
      return false;
    }
    if (value < lower - tolerance) {
      place = Place::Lower;
    } else if (value > upper + tolerance) {
      place = Place::Upper;
    }
    return place != Place::Free;
  }

  // From a point within the bounds towards the solution x_, as far as the free columns' bounds and
  // the inactive rows allow; whether one blocked the step, which it then fixes.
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
      const double length = std::max(0.0, room) / std::abs(change);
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

  // The column or row held at a bound by the multiplier of the wrong sign that is furthest beyond
  // its tolerance, if any, into worst where given.
  bool wrongSignOf(Place** worst) {
    Place* found = nullptr;
    double worstRatio = 1.0;
    const auto offer = [&](Place& place, double lower, double upper, double multiplier,
                           double tolerance) {
      if (place == Place::Free || lower == upper) {
        return;
      }
      const double wrong = place == Place::Lower ? -multiplier : multiplier;
      if (wrong / tolerance > worstRatio) {
        worstRatio = wrong / tolerance;
        found = &place;
      }
    };
    const Vector d = gradient();
    for (std::size_t j = 0; j < cols_.size(); ++j) {
      const auto k = static_cast<Eigen::Index>(j);
      offer(cols_[j], data_.colLower[j], data_.colUpper[j], d[k],
            kSignTolerance * (1.0 + std::abs(c_[k])));
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      offer(rows_[i], data_.rowLower[i], data_.rowUpper[i], y_[static_cast<Eigen::Index>(i)],
            kSignTolerance);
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

  // Multipliers of the right signs for the point as it is, where the active set's own have wrong
  // ones: rows and columns at a bound at x may take a multiplier of the sign that bound allows,
  // the others none, and together they must make the reduced gradient of the free columns zero.
  // An LP without objective, which Clp's simplex solves; the multipliers stay where it finds none.
  void recoverMultipliers() {
    const Vector g = c_ + q_ * x_;
    const Vector r = a_ * x_;
    const auto at = [](double value, double bound) {
      return std::abs(value - bound) <= kAtBound * (1.0 + std::abs(bound));
    };
    // Variables: one multiplier per row at a bound, then one per column at a bound.
    CoinPackedMatrix columns(true, 0, 0);
    columns.setDimensions(static_cast<int>(x_.size()), 0);
    std::vector<double> lower, upper;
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
      return true;
    };
    std::vector<int> rowOf;
    const SparseMatrix rowsByColumn = a_.transpose();
    for (Eigen::Index i = 0; i < r.size(); ++i) {
      const auto k = static_cast<std::size_t>(i);
      const auto appendRow = [&] {
        std::vector<int> indices;
        std::vector<double> values;
        for (SparseMatrix::InnerIterator it(rowsByColumn, i); it; ++it) {
          indices.push_back(static_cast<int>(it.row()));
          values.push_back(it.value());
        }
        columns.appendCol(static_cast<int>(indices.size()), indices.data(), values.data());
      };
      if (addIfAtBound(r[i], data_.rowLower[k], data_.rowUpper[k], appendRow)) {
        rowOf.push_back(static_cast<int>(i));
      }
    }
    for (Eigen::Index j = 0; j < x_.size(); ++j) {
      const auto k = static_cast<std::size_t>(j);
      const auto appendColumn = [&] {
        const int index = static_cast<int>(j);
        const double one = 1.0;
        columns.appendCol(1, &index, &one);
      };
      addIfAtBound(x_[j], data_.colLower[k], data_.colUpper[k], appendColumn);
    }
    const std::vector<double> cost(lower.size(), 0.0);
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
    y_.setZero();
    for (std::size_t k = 0; k < rowOf.size(); ++k) {
      y_[rowOf[k]] = value[k];
    }
  }

  const QpData& data_;
  SparseMatrix a_;
  SparseMatrix q_;
  Vector c_;
  Vector x_;
  Vector y_;
  std::vector<Place> cols_;
  std::vector<Place> rows_;
};

}  // namespace

std::optional<PolishedPoint> polish(const QpData& data, const QpPoint& start) {
  return Polish(data, start).run();
}

}  // namespace xprs_engine
