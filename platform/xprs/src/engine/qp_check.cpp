// The conditions of optimality of a convex quadratic program at a returned point.

#include "qp_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace xprs_engine {
namespace {

// A value within its bounds is judged relative to the magnitude of the bound or of the terms its
// activity sums, and at least 1: the units of x are the model's. A multiplier or reduced gradient
// is judged relative to the terms it sums alone (c_j, (Qx)_j and (A'y)_j for column j), so that
// the verdict does not change where c and Q are scaled together: an absolute floor would pass
// any point of a model whose objective is small.
constexpr double kPrimalTolerance = 1e-6;
constexpr double kDualTolerance = 1e-6;

double primalTolerance(double magnitude) {
  return kPrimalTolerance * std::max(1.0, magnitude);
}

double multiplierTolerance(double magnitude) {
  return kDualTolerance * magnitude;
}

// A value computed as a sum, with the sum of its terms' magnitudes.
struct Sum {
  double value = 0.0;
  double magnitude = 0.0;

  void add(double term) {
    value += term;
    magnitude += std::abs(term);
  }
};

std::vector<Sum> rowActivities(const CoinPackedMatrix& matrix, const double* x) {
  std::vector<Sum> activity(static_cast<std::size_t>(matrix.getNumRows()));
  const CoinBigIndex* start = matrix.getVectorStarts();
  const int* length = matrix.getVectorLengths();
  const int* row = matrix.getIndices();
  const double* element = matrix.getElements();
  for (int j = 0; j < matrix.getNumCols(); ++j) {
    for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
      activity[static_cast<std::size_t>(row[k])].add(element[k] * x[j]);
    }
  }
  return activity;
}

// d = c + Qx - A'y, Q given by one triangle.
std::vector<Sum> reducedGradient(const QpData& data, const double* x, const double* y) {
  const CoinPackedMatrix& matrix = data.matrix;
  std::vector<Sum> gradient(static_cast<std::size_t>(matrix.getNumCols()));
  for (int j = 0; j < matrix.getNumCols(); ++j) {
    Sum& d = gradient[static_cast<std::size_t>(j)];
    d.add(data.objective[j]);
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      d.add(-matrix.getElements()[k] * y[matrix.getIndices()[k]]);
    }
  }
  const CoinPackedMatrix& q = data.quadratic;
  for (int j = 0; j < q.getNumCols(); ++j) {
    const CoinBigIndex start = q.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + q.getVectorLengths()[j]; ++k) {
      const int i = q.getIndices()[k];
      const double value = q.getElements()[k];
      gradient[static_cast<std::size_t>(i)].add(value * x[j]);
      if (i != j) {
        gradient[static_cast<std::size_t>(j)].add(value * x[i]);
      }
    }
  }
  return gradient;
}

// The worst violation found, as a multiple of its tolerance; its text is written only when it is
// the worst so far.
class Worst {
 public:
  template <typename Describe>
  void offer(double violation, double allowed, const Describe& describe) {
    if (!(violation > 0.0)) {
      return;
    }
    // A tolerance of zero, where the terms are all zero, allows no violation at all.
    const double ratio =
        allowed > 0.0 ? violation / allowed : std::numeric_limits<double>::infinity();
    if (ratio > 1.0 && ratio > ratio_) {
      ratio_ = ratio;
      text_ = describe();
    }
  }
  std::optional<std::string> text() const {
    return ratio_ > 1.0 ? std::optional<std::string>(text_) : std::nullopt;
  }

 private:
  double ratio_ = 0.0;
  std::string text_;
};

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

struct Side {
  bool aboveLower;  // strictly above the lower bound: a multiplier may not be positive
  bool belowUpper;  // strictly below the upper bound: a multiplier may not be negative
};

// One row or column: its name, value and bounds.
struct Entry {
  const char* kind;
  std::size_t index;
  double value;
  double lower;
  double upper;

  std::string name() const { return std::string(kind) + " " + std::to_string(index); }
};

// Whether the value lies within its bounds, checked into worst, and which bounds it is off.
Side place(const Entry& entry, double magnitude, Worst& worst) {
  const double lowerTol = primalTolerance(std::max(std::abs(entry.lower), magnitude));
  const double upperTol = primalTolerance(std::max(std::abs(entry.upper), magnitude));
  const auto outside = [&](const char* side, double bound) {
    return [&entry, side, bound] {
      return entry.name() + " is " + number(entry.value) + ", " + side + " its bound " +
             number(bound);
    };
  };
  worst.offer(entry.lower - entry.value, lowerTol, outside("below", entry.lower));
  worst.offer(entry.value - entry.upper, upperTol, outside("above", entry.upper));
  return {entry.value - entry.lower > lowerTol, entry.upper - entry.value > upperTol};
}

// A value or dual that is not a finite number, which no tolerance makes optimal.
std::optional<std::string> notFinite(const QpData& data, const double* x, const double* y) {
  for (int j = 0; j < data.matrix.getNumCols(); ++j) {
    if (!std::isfinite(x[j])) {
      return "column " + std::to_string(j) + " is " + number(x[j]);
    }
  }
  for (int i = 0; i < data.matrix.getNumRows(); ++i) {
    if (!std::isfinite(y[i])) {
      return "row " + std::to_string(i) + " has dual " + number(y[i]);
    }
  }
  return std::nullopt;
}

// How far each row's dual may have the wrong sign: as far as setting it to zero moves no reduced
// gradient of the row's columns by more than that column's tolerance. A large cost elsewhere does
// not widen it; a row without entries moves none and is judged relative to the largest terms of
// any column.
std::vector<double> rowDualTolerances(const CoinPackedMatrix& matrix,
                                      const std::vector<Sum>& gradient) {
  std::vector<double> allowed(static_cast<std::size_t>(matrix.getNumRows()),
                              std::numeric_limits<double>::infinity());
  double largest = 0.0;
  for (int j = 0; j < matrix.getNumCols(); ++j) {
    const double magnitude = gradient[static_cast<std::size_t>(j)].magnitude;
    largest = std::max(largest, magnitude);
    const double columnTolerance = multiplierTolerance(magnitude);
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      double& row = allowed[static_cast<std::size_t>(matrix.getIndices()[k])];
      row = std::min(row, columnTolerance / std::abs(matrix.getElements()[k]));
    }
  }
  for (double& row : allowed) {
    if (std::isinf(row)) {
      row = multiplierTolerance(largest);
    }
  }
  return allowed;
}

// A multiplier may be positive only at the lower bound and negative only at the upper one.
void checkSign(const Entry& entry, double multiplier, Side side, double allowed, const char* what,
               Worst& worst) {
  const auto wrong = [&](const char* bound) {
    return [&entry, multiplier, what, bound] {
      return entry.name() + " is " + number(entry.value) + ", off its " + bound + " bound, with " +
             what + " " + number(multiplier);
    };
  };
  if (side.aboveLower) {
    worst.offer(multiplier, allowed, wrong("lower"));
  }
  if (side.belowUpper) {
    worst.offer(-multiplier, allowed, wrong("upper"));
  }
}

}  // namespace

std::optional<std::string> qpOptimalityFailure(const QpData& data, const double* x,
                                               const double* y) {
  if (auto failure = notFinite(data, x, y)) {
    return failure;
  }
  Worst worst;
  const std::vector<Sum> activity = rowActivities(data.matrix, x);
  const std::vector<Sum> gradient = reducedGradient(data, x, y);
  const std::vector<double> dualTolerance = rowDualTolerances(data.matrix, gradient);
  for (std::size_t i = 0; i < activity.size(); ++i) {
    const Entry row{"row", i, activity[i].value, data.rowLower[i], data.rowUpper[i]};
    const Side side = place(row, activity[i].magnitude, worst);
    checkSign(row, y[i], side, dualTolerance[i], "dual", worst);
  }
  for (std::size_t j = 0; j < gradient.size(); ++j) {
    const Entry column{"column", j, x[j], data.colLower[j], data.colUpper[j]};
    const Side side = place(column, 0.0, worst);
    checkSign(column, gradient[j].value, side, multiplierTolerance(gradient[j].magnitude),
              "reduced gradient", worst);
  }
  return worst.text();
}

}  // namespace xprs_engine
