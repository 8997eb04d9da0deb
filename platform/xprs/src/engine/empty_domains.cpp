// Empty column and row domains, found on the translated model before any solver runs.

#include "empty_domains.h"

#include <CoinFinite.hpp>

#include <algorithm>
#include <cmath>

namespace xprs_engine {
namespace {

// Bounds that cross by less than this are a rounding error, as the solvers' tolerances treat them.
constexpr double kTolerance = 1e-9;

bool empty(double lower, double upper) {
  return lower >= COIN_DBL_MAX || upper <= -COIN_DBL_MAX || lower > upper + kTolerance;
}

// A row's activity outside its bounds by this, relative to the bound or 1, as the check of a
// solution measures it.
constexpr double kActivityTolerance = 1e-6;

bool excludes(double lower, double upper, double activity) {
  return lower - activity > kActivityTolerance * std::max(1.0, std::abs(lower)) ||
         activity - upper > kActivityTolerance * std::max(1.0, std::abs(upper));
}

// A row without entries, or with only zero ones, and no other terms: its activity is 0.
bool withoutTerms(const xprs_impl::StoredModel& stored, const xprs_impl::RowView& row, int i) {
  return std::all_of(row.coefs.begin(), row.coefs.end(), [](double c) { return c == 0.0; }) &&
         stored.rows.quad.count(i) == 0 && stored.rows.formulas.count(i) == 0;
}

// The row is left without bounds and its indicator at the value where the row does not apply.
void forceIndicatorOff(ColumnModel& model, const xprs_impl::RowView& row, int i) {
  const auto k = static_cast<std::size_t>(model.translatedRow(i));
  model.rowLower[k] = -COIN_DBL_MAX;
  model.rowUpper[k] = COIN_DBL_MAX;
  const auto col = static_cast<std::size_t>(row.indicatorCol);
  const double off = row.complement > 0 ? 0.0 : 1.0;
  // Outside the column's bounds the column itself is left empty.
  if (off < model.colLower[col] - kTolerance || off > model.colUpper[col] + kTolerance) {
    model.colLower[col] = 1.0;
    model.colUpper[col] = 0.0;
    return;
  }
  model.colLower[col] = off;
  model.colUpper[col] = off;
}

}  // namespace

EmptyDomains settleEmptyDomains(ColumnModel& model, const xprs_impl::StoredModel& stored) {
  EmptyDomains found;
  // Both rows of a range pair find their ranged row, whose bounds do not cross.
  for (int i = 0; i < model.nrows; ++i) {
    const auto k = static_cast<std::size_t>(model.translatedRow(i));
    const bool crossed = empty(model.rowLower[k], model.rowUpper[k]);
    if (!crossed && !excludes(model.rowLower[k], model.rowUpper[k], 0.0)) {
      continue;
    }
    const xprs_impl::RowView row = stored.rows.view(static_cast<std::size_t>(i));
    if (!crossed && !withoutTerms(stored, row, i)) {
      continue;
    }
    if (row.complement != 0) {
      forceIndicatorOff(model, row, i);
    } else {
      found.rows.push_back(i);
    }
  }
  for (int j = 0; j < model.ncols; ++j) {
    const auto k = static_cast<std::size_t>(j);
    if (empty(model.colLower[k], model.colUpper[k])) {
      found.cols.push_back(j);
    }
  }
  return found;
}

}  // namespace xprs_engine
