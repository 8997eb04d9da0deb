// The model's conditions at a point branch and bound returned.

#include "incumbent_check.h"

#include "engine/row_sums.h"

#include <CoinFinite.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace xprs_engine {
namespace {

// Relative to the magnitude of the bound or of the terms the value sums, whichever is more.
constexpr double kFeasibilityTolerance = 1e-6;
// The optimiser's infinity: no column of a solution has a value beyond it.
constexpr double kInfinity = 1e20;
// Cbc's own, at which it takes a value as integral.
constexpr double kIntegerTolerance = 1e-6;

// Infinite bounds as the words, not as COIN-OR's largest number.
std::string number(double value) {
  // Bounds at or beyond COIN_DBL_MAX are infinite and print as the words, so a message never shows
  // COIN-OR's largest number.
  if (value >= COIN_DBL_MAX) {
    return "infinity";
  }
  if (value <= -COIN_DBL_MAX) {
    return "-infinity";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

bool within(double value, double magnitude, double lower, double upper) {
  // The slack grows with the magnitude the value sums and with each bound's own size, but never
  // drops below the absolute tolerance. For example, with magnitude 0.5 and lower bound 1000,
  // slack is 1e-6 and lowerSlack is 1e-3, so 999.9995 still passes.
  const double slack = kFeasibilityTolerance * std::max(1.0, magnitude);
  const double lowerSlack = std::max(slack, kFeasibilityTolerance * std::abs(lower));
  const double upperSlack = std::max(slack, kFeasibilityTolerance * std::abs(upper));
  return value >= lower - lowerSlack && value <= upper + upperSlack;
}

std::optional<std::string> rowFailure(const ColumnModel& model, const double* x) {
  // The activity and magnitude vectors are indexed by row, like rowLower and rowUpper.
  const RowSums sums = rowSumsAt(model.matrix, x);
  const std::vector<double>& activity = sums.activity;
  const std::vector<double>& magnitude = sums.magnitude;
  for (std::size_t i = 0; i < activity.size(); ++i) {
    if (!within(activity[i], magnitude[i], model.rowLower[i], model.rowUpper[i])) {
      // Only the first row that fails is reported; later rows are not checked.
      return model.rowLabel(static_cast<int>(i)) + " has the activity " + number(activity[i]) +
             " outside its bounds " + number(model.rowLower[i]) + " to " +
             number(model.rowUpper[i]);
    }
  }
  return std::nullopt;
}

std::optional<std::string> columnFailure(const ColumnModel& model, const double* x) {
  // These marks let the plain bound check below skip semi-continuous columns, because such a
  // column may sit at 0 even where its lower bound is positive.
  std::vector<char> semiContinuous(static_cast<std::size_t>(model.ncols), 0);
  for (const SemiContinuous& column : model.semiContinuous) {
    semiContinuous[static_cast<std::size_t>(column.col)] = 1;
    const double value = x[column.col];
    // A semi-continuous value passes if it is near 0 or inside its own range. With a range of 5 to
    // 10, the value 3 fails both tests.
    if (!within(value, 0.0, 0.0, 0.0) && !within(value, 0.0, column.lower, column.upper)) {
      return "semi-continuous column " + std::to_string(column.col) + " is " + number(value) +
             ", neither 0 nor within " + number(column.lower) + " to " + number(column.upper);
    }
  }
  for (int j = 0; j < model.ncols; ++j) {
    const auto k = static_cast<std::size_t>(j);
    const double value = x[j];
    // The negated form also rejects NaN, for which every comparison is false.
    if (!(std::abs(value) < kInfinity)) {
      return "column " + std::to_string(j) + " is " + number(value) + ", not a finite value";
    }
    if (semiContinuous[k] == 0 && !within(value, 0.0, model.colLower[k], model.colUpper[k])) {
      return "column " + std::to_string(j) + " is " + number(value) + ", outside its bounds " +
             number(model.colLower[k]) + " to " + number(model.colUpper[k]);
    }
    // For example, 2.0000005 passes as integral, while 2.00001 fails.
    if (model.integer[k] != 0 && std::abs(value - std::round(value)) > kIntegerTolerance) {
      return "integer column " + std::to_string(j) + " is " + number(value);
    }
  }
  return std::nullopt;
}

// At most type members are non-zero, and they are neighbours in the set's order.
std::optional<std::string> setFailure(const ColumnModel& model, const double* x) {
  for (std::size_t s = 0; s < model.sets.size(); ++s) {
    const ColumnSet& set = model.sets[s];
    int first = -1;
    int last = -1;
    for (std::size_t m = 0; m < set.cols.size(); ++m) {
      // A member within the integer tolerance of zero counts as zero.
      if (std::abs(x[set.cols[m]]) > kIntegerTolerance) {
        first = first < 0 ? static_cast<int>(m) : first;
        last = static_cast<int>(m);
      }
    }
    // The non-zeros must fit within type neighbouring positions. For type 2, non-zeros at 3 and 4
    // pass, but non-zeros at 3 and 5 fail.
    if (first >= 0 && last - first >= set.type) {
      return "set " + std::to_string(s) + " of type " + std::to_string(set.type) +
             " has non-zero members " + std::to_string(first) + " and " + std::to_string(last);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> incumbentFailure(const ColumnModel& model, const double* x) {
  // Columns are checked first, so a non-finite value is reported before the rows sum it; the sets
  // are checked next and the rows last.
  if (auto failure = columnFailure(model, x)) {
    return failure;
  }
  if (auto failure = setFailure(model, x)) {
    return failure;
  }
  return rowFailure(model, x);
}

}  // namespace xprs_engine
