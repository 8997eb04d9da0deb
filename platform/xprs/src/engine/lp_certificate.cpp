// The proofs of a verdict in a linear model as given, each in a pass or two over its matrix.

#include "lp_certificate.h"

#include <CoinFinite.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "row_sums.h"

namespace xprs_engine {
namespace {

// A value outside its bound, relative to the bound, the terms a row's activity sums, or 1.
constexpr double kPrimalTolerance = 1e-6;
// A sum within this of the terms that make it is rounding, taken as 0.
constexpr double kRounding = 1e-9;
// A reduced cost or dual of the wrong sign within this of the terms that make it is rounding, and
// so is one within kDualFloor of the largest reduced cost's terms: Clp's duals carry errors of
// that size wherever the terms of one column are far smaller than the model's.
constexpr double kDualTolerance = 1e-6;
constexpr double kDualFloor = 1e-11;
// The complementarity gap allowed, against the objective's terms and the gap's own products.
constexpr double kGapOfObjective = 1e-6;
constexpr double kGapOfProducts = 1e-7;
// A ray improves the objective by more than this of the terms its rate sums.
constexpr double kClearImprovement = 1e-7;
// Values from here on are infinite, as the library counts them.
constexpr double kInfinity = 1e20;

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

bool finiteBound(double bound) {
  return std::abs(bound) < COIN_DBL_MAX;
}

std::string columnLabel(int j) {
  return "column " + std::to_string(j);
}

// A bound holds within the primal check's tolerance of it: relative to the bound, to the terms a
// row's activity sums, or to the least scale of a change in the value (1 for a column, a row's
// largest coefficient), whichever is largest.
double boundTolerance(double bound, double scale) {
  return kPrimalTolerance * std::max(std::abs(bound), scale);
}

// The worst violation of a bound, as a multiple of its tolerance; described once all are seen.
class Violation {
 public:
  void offer(const std::string& name, double value, double magnitude, double unit, double lower,
             double upper) {
    check(name, value, lower - value, lower, std::max(magnitude, unit), "below");
    check(name, value, value - upper, upper, std::max(magnitude, unit), "above");
  }
  std::optional<std::string> text() const {
    if (!seen_) {
      return std::nullopt;
    }
    return name_ + " is " + boundText(value_) + ", " + side_ + " its bound " + boundText(bound_);
  }

 private:
  void check(const std::string& name, double value, double excess, double bound, double magnitude,
             const char* side) {
    // A value that is not a number satisfies no bound.
    const double ratio = std::isnan(excess) ? std::numeric_limits<double>::infinity()
                                            : excess / boundTolerance(bound, magnitude);
    if (ratio > ratio_) {
      ratio_ = ratio;
      seen_ = true;
      name_ = name;
      value_ = value;
      bound_ = bound;
      side_ = side;
    }
  }

  double ratio_ = 1.0;
  bool seen_ = false;
  std::string name_;
  double value_ = 0.0;
  double bound_ = 0.0;
  const char* side_ = "";
};

// z = A'y (transposed product) and the magnitude of the terms of each entry.
struct ColumnSums {
  std::vector<double> value;
  std::vector<double> magnitude;
};

ColumnSums transposedSums(const CoinPackedMatrix& matrix, const double* y) {
  const auto cols = static_cast<std::size_t>(matrix.getNumCols());
  ColumnSums sums{std::vector<double>(cols, 0.0), std::vector<double>(cols, 0.0)};
  for (int j = 0; j < matrix.getNumCols(); ++j) {
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      const double term = matrix.getElements()[k] * y[matrix.getIndices()[k]];
      sums.value[static_cast<std::size_t>(j)] += term;
      sums.magnitude[static_cast<std::size_t>(j)] += std::abs(term);
    }
  }
  return sums;
}

// The least and greatest value of the sum of coefficient * v over v in [lower, upper] for each
// term, with the magnitude of the finite terms.
struct Range {
  double least = 0.0;
  double greatest = 0.0;
  double magnitude = 0.0;

  void add(double coefficient, double lower, double upper) {
    if (coefficient == 0.0) {
      return;
    }
    const double atLower = finiteBound(lower) ? coefficient * lower
                                              : (coefficient > 0.0 ? -COIN_DBL_MAX : COIN_DBL_MAX);
    const double atUpper = finiteBound(upper) ? coefficient * upper
                                              : (coefficient > 0.0 ? COIN_DBL_MAX : -COIN_DBL_MAX);
    accumulate(least, std::min(atLower, atUpper));
    accumulate(greatest, std::max(atLower, atUpper));
  }
  bool leastFinite() const { return finiteBound(least); }
  bool greatestFinite() const { return finiteBound(greatest); }
  std::string text() const { return "[" + boundText(least) + ", " + boundText(greatest) + "]"; }

 private:
  void accumulate(double& sum, double term) {
    if (!finiteBound(term)) {
      sum = term;  // an infinite end stays so
      return;
    }
    magnitude += std::abs(term);
    if (finiteBound(sum)) {
      sum += term;
    }
  }
};

// The first entry of values that is not a number or is infinite (from 1e20 on), or none.
std::optional<int> notFinite(const double* values, int count, double infinity = kInfinity) {
  for (int k = 0; k < count; ++k) {
    if (!std::isfinite(values[k]) || std::abs(values[k]) >= infinity) {
      return k;
    }
  }
  return std::nullopt;
}

// Multipliers or a direction divided by their largest entry, which only their ratios matter to
// (Clp's come at any size), and entries within rounding of the largest taken as 0. Empty where all
// are 0 or one is not finite.
std::vector<double> normalised(const double* values, int count) {
  if (notFinite(values, count, std::numeric_limits<double>::infinity())) {
    return {};
  }
  double largest = 0.0;
  for (int k = 0; k < count; ++k) {
    largest = std::max(largest, std::abs(values[k]));
  }
  if (largest == 0.0) {
    return {};
  }
  std::vector<double> kept(values, values + count);
  for (double& value : kept) {
    value = std::abs(value) <= kRounding * largest ? 0.0 : value / largest;
  }
  return kept;
}

// Q d from the upper triangle of Q, and the magnitude of each entry's terms.
RowSums quadraticTimes(const CoinPackedMatrix& upper, const double* d) {
  const auto n = static_cast<std::size_t>(upper.getNumCols());
  RowSums sums{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
  const auto add = [&](int at, double term) {
    sums.activity[static_cast<std::size_t>(at)] += term;
    sums.magnitude[static_cast<std::size_t>(at)] += std::abs(term);
  };
  for (int j = 0; j < upper.getNumCols(); ++j) {
    const CoinBigIndex start = upper.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + upper.getVectorLengths()[j]; ++k) {
      const int i = upper.getIndices()[k];
      const double q = upper.getElements()[k];
      add(i, q * d[j]);
      if (i != j) {
        add(j, q * d[i]);
      }
    }
  }
  return sums;
}

}  // namespace

std::string LinearView::labelOfRow(int i) const {
  return rowLabel ? rowLabel(i) : "row " + std::to_string(i);
}

std::string boundText(double value) {
  if (value >= kInfinity) {
    return "infinity";
  }
  return value <= -kInfinity ? "-infinity" : shortNumber(value);
}

std::optional<std::string> primalFailure(const LinearView& model, const double* x) {
  Violation worst;
  for (int j = 0; j < model.columns(); ++j) {
    worst.offer(columnLabel(j), x[j], 0.0, 1.0, model.colLower[j], model.colUpper[j]);
  }
  const RowSums sums = rowSumsAt(model.matrix, x);
  for (int i = 0; i < model.rows(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    worst.offer(model.labelOfRow(i), sums.activity[k], sums.magnitude[k], 0.0, model.rowLower[i],
                model.rowUpper[i]);
  }
  return worst.text();
}

std::optional<std::string> farkasFailure(const LinearView& model, const double* y) {
  const std::vector<double> multipliers = normalised(y, model.rows());
  if (multipliers.empty()) {
    return "the multipliers are not finite or all 0";
  }
  const ColumnSums z = transposedSums(model.matrix, multipliers.data());
  Range columns;
  for (int j = 0; j < model.columns(); ++j) {
    const auto k = static_cast<std::size_t>(j);
    if (std::abs(z.value[k]) > kRounding * z.magnitude[k]) {
      columns.add(z.value[k], model.colLower[j], model.colUpper[j]);
    }
  }
  Range rows;
  for (int i = 0; i < model.rows(); ++i) {
    rows.add(multipliers[static_cast<std::size_t>(i)], model.rowLower[i], model.rowUpper[i]);
  }
  const double margin = kRounding * (columns.magnitude + rows.magnitude);
  const bool columnsBelow =
      columns.greatestFinite() && rows.leastFinite() && columns.greatest < rows.least - margin;
  const bool columnsAbove =
      columns.leastFinite() && rows.greatestFinite() && rows.greatest < columns.least - margin;
  if (columnsBelow || columnsAbove) {
    return std::nullopt;
  }
  return "the combination of the rows ranges over " + columns.text() +
         " within the column bounds, which meets " + rows.text() + ", what the row bounds allow";
}

std::optional<std::string> rayFailure(const LinearView& model, const double* objective,
                                      const double* d, const CoinPackedMatrix* quadratic) {
  const std::vector<double> direction = normalised(d, model.columns());
  if (direction.empty()) {
    return "the direction is not finite or 0";
  }
  double rate = 0.0;
  double rateMagnitude = 0.0;
  for (int j = 0; j < model.columns(); ++j) {
    const double step = direction[static_cast<std::size_t>(j)];
    if ((step < 0.0 && finiteBound(model.colLower[j])) ||
        (step > 0.0 && finiteBound(model.colUpper[j]))) {
      return "the direction moves " + columnLabel(j) + " towards its bound " +
             boundText(step < 0.0 ? model.colLower[j] : model.colUpper[j]);
    }
    rate += objective[j] * step;
    rateMagnitude += std::abs(objective[j] * step);
  }
  const RowSums sums = rowSumsAt(model.matrix, direction.data());
  for (int i = 0; i < model.rows(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double change = sums.activity[k];
    if (std::abs(change) <= kRounding * sums.magnitude[k]) {
      continue;
    }
    if ((change < 0.0 && finiteBound(model.rowLower[i])) ||
        (change > 0.0 && finiteBound(model.rowUpper[i]))) {
      return "the direction moves " + model.labelOfRow(i) + " towards its bound " +
             boundText(change < 0.0 ? model.rowLower[i] : model.rowUpper[i]);
    }
  }
  if (!(rate < -kClearImprovement * rateMagnitude) || rate >= 0.0) {
    return "the objective changes by " + shortNumber(rate) + " along the direction";
  }
  if (quadratic != nullptr && quadratic->getNumElements() > 0) {
    const RowSums curvature = quadraticTimes(*quadratic, direction.data());
    for (int j = 0; j < model.columns(); ++j) {
      const auto k = static_cast<std::size_t>(j);
      if (std::abs(curvature.activity[k]) > kRounding * curvature.magnitude[k]) {
        return "the quadratic objective curves along the direction (" + columnLabel(j) + ")";
      }
    }
  }
  return std::nullopt;
}

namespace {

// Sums of the complementarity check: the gap, and the magnitudes it is measured against.
struct Gap {
  double products = 0.0;
  double magnitude = 0.0;

  // A price says which bound holds: an infinite bound is no bound to sit at, and what the value
  // lies away from the bound, times the price, is what the point may lose against the duals.
  std::optional<std::string> offer(const std::string& name, const char* priceName, double price,
                                   double value, double terms, double lower, double upper) {
    if (price == 0.0) {
      return std::nullopt;
    }
    const double bound = price > 0.0 ? lower : upper;
    const char* side = price > 0.0 ? "lower" : "upper";
    if (!finiteBound(bound)) {
      return name + " has " + priceName + " " + shortNumber(price) + " but no " + side + " bound";
    }
    products += std::abs(price * (value - bound));
    magnitude += std::abs(price) * std::max({std::abs(bound), terms, std::abs(value)});
    return std::nullopt;
  }
};

// Rows whose dual moves no reduced cost beyond rounding, relative to the terms of each.
std::vector<char> negligibleDuals(const LinearView& model, const double* y,
                                  const std::vector<double>& costMagnitude, double floor) {
  std::vector<char> negligible(static_cast<std::size_t>(model.rows()), 1);
  for (int i = 0; i < model.rows(); ++i) {
    negligible[static_cast<std::size_t>(i)] = y[i] == 0.0 ? 1 : 2;  // 2: no entry seen yet
  }
  const CoinPackedMatrix& matrix = model.matrix;
  for (int j = 0; j < model.columns(); ++j) {
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      const int i = matrix.getIndices()[k];
      char& mark = negligible[static_cast<std::size_t>(i)];
      const double term = std::abs(matrix.getElements()[k] * y[i]);
      if (mark == 2) {
        mark = 1;
      }
      if (term > kDualTolerance * costMagnitude[static_cast<std::size_t>(j)] + floor) {
        mark = 0;
      }
    }
  }
  // A row without entries whose dual is not 0 still claims a bound.
  for (char& mark : negligible) {
    mark = mark == 2 ? 0 : mark;
  }
  return negligible;
}

}  // namespace

std::optional<std::string> dualFailure(const LinearView& model, const double* gradient,
                                       const double* x, const double* y) {
  if (const auto j = notFinite(x, model.columns())) {
    return columnLabel(*j) + " is " + boundText(x[*j]) + ", beyond the infinity of 1e20";
  }
  if (const auto i = notFinite(y, model.rows())) {
    return model.labelOfRow(*i) + " has dual " + boundText(y[*i]);
  }
  ColumnSums z = transposedSums(model.matrix, y);
  double objectiveMagnitude = 0.0;
  for (int j = 0; j < model.columns(); ++j) {
    const auto k = static_cast<std::size_t>(j);
    z.value[k] = gradient[j] - z.value[k];
    z.magnitude[k] += std::abs(gradient[j]);
    objectiveMagnitude += std::abs(gradient[j] * x[j]);
  }
  const double floor =
      kDualFloor *
      (z.magnitude.empty() ? 0.0 : *std::max_element(z.magnitude.begin(), z.magnitude.end()));
  Gap gap;
  for (int j = 0; j < model.columns(); ++j) {
    const auto k = static_cast<std::size_t>(j);
    const double price =
        std::abs(z.value[k]) <= kDualTolerance * z.magnitude[k] + floor ? 0.0 : z.value[k];
    if (auto failure = gap.offer(columnLabel(j), "reduced cost", price, x[j], 0.0,
                                 model.colLower[j], model.colUpper[j])) {
      return failure;
    }
  }
  const RowSums rows = rowSumsAt(model.matrix, x);
  const std::vector<char> negligible = negligibleDuals(model, y, z.magnitude, floor);
  for (int i = 0; i < model.rows(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double price = negligible[k] != 0 ? 0.0 : y[i];
    if (auto failure = gap.offer(model.labelOfRow(i), "dual", price, rows.activity[k],
                                 rows.magnitude[k], model.rowLower[i], model.rowUpper[i])) {
      return failure;
    }
  }
  if (gap.products > kGapOfObjective * objectiveMagnitude + kGapOfProducts * gap.magnitude) {
    return "the duals leave a complementarity gap of " + shortNumber(gap.products) +
           " against an objective of terms " + shortNumber(objectiveMagnitude);
  }
  return std::nullopt;
}

}  // namespace xprs_engine
