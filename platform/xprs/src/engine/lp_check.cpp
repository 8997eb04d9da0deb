// The point of an LP run against the model as given, and other ways to solve where it fails.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "lp_run.h"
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

// The worst violation of a bound, as a multiple of its tolerance.
struct Violation {
  double ratio = 1.0;
  std::string text;

  void offer(const std::string& what, double value, double magnitude, double lower, double upper) {
    const auto check = [&](double excess, double bound, const char* side) {
      const double ratio =
          excess / (kRelativeTolerance * std::max({1.0, std::abs(bound), magnitude}));
      if (ratio > this->ratio) {
        this->ratio = ratio;
        text =
            what + " is " + shortNumber(value) + ", " + side + " its bound " + shortNumber(bound);
      }
    };
    check(lower - value, lower, "below");
    check(value - upper, upper, "above");
  }
};

std::string rowName(const ColumnModel& model, int r) {
  if (r >= model.firstAddedRow()) {
    return "a row the engine added";
  }
  return "row " + std::to_string(model.storedRow(r));
}

}  // namespace

std::optional<std::string> lpPointFailure(const ClpSimplex& simplex, const ColumnModel& model) {
  const CoinPackedMatrix& matrix = *const_cast<ClpSimplex&>(simplex).matrix();
  const double* x = simplex.getColSolution();
  const auto rows = static_cast<std::size_t>(simplex.numberRows());
  std::vector<double> activity(rows, 0.0);
  std::vector<double> magnitude(rows, 0.0);
  Violation worst;
  for (int j = 0; j < simplex.numberColumns(); ++j) {
    worst.offer("column " + std::to_string(j), x[j], 0.0, simplex.getColLower()[j],
                simplex.getColUpper()[j]);
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      const auto row = static_cast<std::size_t>(matrix.getIndices()[k]);
      const double term = matrix.getElements()[k] * x[j];
      activity[row] += term;
      magnitude[row] += std::abs(term);
    }
  }
  for (std::size_t i = 0; i < rows; ++i) {
    worst.offer(rowName(model, static_cast<int>(i)), activity[i], magnitude[i],
                simplex.getRowLower()[i], simplex.getRowUpper()[i]);
  }
  if (worst.text.empty()) {
    return std::nullopt;
  }
  return worst.text;
}

std::optional<std::string> confirmOptimum(ClpSimplex& simplex, const ColumnModel& model,
                                          ClpSolve::SolveType method, bool presolve) {
  std::optional<std::string> failure = lpPointFailure(simplex, model);
  const int scaling = simplex.scalingFlag();
  int iterations = simplex.numberIterations();
  struct Way {
    bool scaled;
    bool presolved;
  };
  for (const Way way : {Way{false, presolve}, Way{true, !presolve}, Way{false, !presolve}}) {
    if (!failure) {
      break;
    }
    simplex.scaling(way.scaled ? scaling : 0);
    simplex.allSlackBasis(true);
    ClpSolve options = withoutSignalHandler(clpProgramOptions(method, way.presolved));
    simplex.initialSolve(options);
    iterations += simplex.numberIterations();
    simplex.setNumberIterations(iterations);
    failure = simplex.status() == 0 ? lpPointFailure(simplex, model) : std::nullopt;
  }
  simplex.scaling(scaling);
  if (!failure) {
    return std::nullopt;
  }
  return "The engine could not solve the model to a point that satisfies it: at the best point "
         "its methods found, " +
         *failure + ".";
}

}  // namespace xprs_engine
