// The point of an LP run against the model as given, and other ways to solve where it fails.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "lp_run.h"
#include "row_sums.h"
#include "solvers.h"

namespace xprs_engine {
namespace {

// Relative to the magnitude of the bound, or of the terms the activity sums, whichever bounds the
// rounding error the value carries; the quadratic check's primal tolerance.
constexpr double kRelativeTolerance = 1e-6;

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// A value outside its bound: a column's or a translated row's.
struct Entry {
  bool row;
  int index;
  double value;
  double magnitude;  // of the terms a row's activity sums
};

// The worst violation of a bound, as a multiple of its tolerance; described once all are seen.
class Violation {
 public:
  void offer(const Entry& entry, double lower, double upper) {
    check(entry, lower - entry.value, lower, "below");
    check(entry, entry.value - upper, upper, "above");
  }
  std::optional<std::string> text(const ColumnModel& model) const {
    if (!worst_) {
      return std::nullopt;
    }
    const std::string name =
        worst_->row ? model.rowLabel(worst_->index) : "column " + std::to_string(worst_->index);
    return name + " is " + shortNumber(worst_->value) + ", " + side_ + " its bound " +
           shortNumber(bound_);
  }

 private:
  void check(const Entry& entry, double excess, double bound, const char* side) {
    // A value that is not a number satisfies no bound.
    const double ratio =
        std::isnan(excess)
            ? std::numeric_limits<double>::infinity()
            : excess / (kRelativeTolerance * std::max({1.0, std::abs(bound), entry.magnitude}));
    if (ratio > ratio_) {
      ratio_ = ratio;
      worst_ = entry;
      bound_ = bound;
      side_ = side;
    }
  }

  double ratio_ = 1.0;
  std::optional<Entry> worst_;
  double bound_ = 0.0;
  const char* side_ = "";
};

}  // namespace

std::optional<std::string> lpPointFailure(const ClpSimplex& simplex, const ColumnModel& model) {
  const CoinPackedMatrix& matrix = *const_cast<ClpSimplex&>(simplex).matrix();
  const double* x = simplex.getColSolution();
  Violation worst;
  for (int j = 0; j < simplex.numberColumns(); ++j) {
    worst.offer({false, j, x[j], 0.0}, simplex.getColLower()[j], simplex.getColUpper()[j]);
  }
  const RowSums sums = rowSumsAt(matrix, x);
  for (std::size_t i = 0; i < sums.activity.size(); ++i) {
    worst.offer({true, static_cast<int>(i), sums.activity[i], sums.magnitude[i]},
                simplex.getRowLower()[i], simplex.getRowUpper()[i]);
  }
  return worst.text(model);
}

std::optional<std::string> confirmOptimum(ClpSimplex& simplex, const ColumnModel& model,
                                          ClpSolve::SolveType method, bool presolve) {
  std::optional<std::string> failure = lpPointFailure(simplex, model);
  const int scaling = simplex.scalingFlag();
  // The caller's iteration limit holds for all the runs together.
  const int iterationLimit = simplex.maximumIterations();
  int iterations = simplex.numberIterations();
  struct Way {
    bool scaled;
    bool presolved;
  };
  for (const Way way : {Way{false, presolve}, Way{true, !presolve}, Way{false, !presolve}}) {
    if (!failure || iterations >= iterationLimit) {
      break;
    }
    simplex.setMaximumIterations(iterationLimit - iterations);
    simplex.scaling(way.scaled ? scaling : 0);
    simplex.allSlackBasis(true);
    ClpSolve options = withoutSignalHandler(clpProgramOptions(method, way.presolved));
    simplex.initialSolve(options);
    iterations += simplex.numberIterations();
    simplex.setNumberIterations(iterations);
    failure = simplex.status() == 0 ? lpPointFailure(simplex, model) : std::nullopt;
  }
  simplex.scaling(scaling);
  simplex.setMaximumIterations(iterationLimit);
  if (!failure) {
    return std::nullopt;
  }
  return "The engine could not solve the model to a point that satisfies it: at the last point "
         "its methods found, " +
         *failure + ".";
}

}  // namespace xprs_engine
