// Empty column and row domains, found on the translated model before any solver runs.

#include "empty_domains.h"

#include <CoinFinite.hpp>

namespace xprs_engine {
namespace {

// Bounds that cross by less than this are a rounding error, as the solvers' tolerances treat them.
constexpr double kTolerance = 1e-9;

bool empty(double lower, double upper) {
  return lower >= COIN_DBL_MAX || upper <= -COIN_DBL_MAX || lower > upper + kTolerance;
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
    if (!empty(model.rowLower[k], model.rowUpper[k])) {
      continue;
    }
    const xprs_impl::RowView row = stored.rows.view(static_cast<std::size_t>(i));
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
