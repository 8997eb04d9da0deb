// Translation of the stored model: infinities, row bounds, column types and the big-M form of
// indicator rows.

#include "column_model.h"

#include <CoinFinite.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <numeric>
#include <optional>

namespace xprs_engine {
namespace {

bool isInfinite(double value) {
  return value >= COIN_DBL_MAX || value <= -COIN_DBL_MAX;
}

}  // namespace

double coinValue(double stored) {
  constexpr double kStoredInfinity = 1e20;
  if (stored >= kStoredInfinity) {
    return COIN_DBL_MAX;
  }
  return stored <= -kStoredInfinity ? -COIN_DBL_MAX : stored;
}

Bounds rowBounds(const xprs_impl::RowView& row) {
  const double rhs = coinValue(row.rhs);
  switch (row.type) {
    case 'L':
      return {-COIN_DBL_MAX, rhs};
    case 'G':
      return {rhs, COIN_DBL_MAX};
    case 'E':
      return {rhs, rhs};
    case 'R':
      return {isInfinite(rhs) ? rhs : rhs - row.range, rhs};
    default:
      return {-COIN_DBL_MAX, COIN_DBL_MAX};
  }
}

namespace {

// The least and the greatest value the row's linear part can take within the column bounds.
Bounds activityRange(const xprs_impl::RowView& row, const std::vector<double>& colLower,
                     const std::vector<double>& colUpper) {
  Bounds range{0.0, 0.0};
  for (std::size_t k = 0; k < row.cols.size(); ++k) {
    const auto col = static_cast<std::size_t>(row.cols[k]);
    const double coef = row.coefs[k];
    if (coef == 0.0) {
      continue;
    }
    const double low = coef > 0 ? colLower[col] : colUpper[col];
    const double high = coef > 0 ? colUpper[col] : colLower[col];
    range.lower =
        isInfinite(low) || isInfinite(range.lower) ? -COIN_DBL_MAX : range.lower + coef * low;
    range.upper =
        isInfinite(high) || isInfinite(range.upper) ? COIN_DBL_MAX : range.upper + coef * high;
  }
  return range;
}

bool indicatorBounded(const xprs_impl::RowView& row, const ColumnModel& model) {
  const Bounds bounds = rowBounds(row);
  const Bounds activity = activityRange(row, model.colLower, model.colUpper);
  return (isInfinite(bounds.upper) || !isInfinite(activity.upper)) &&
         (isInfinite(bounds.lower) || !isInfinite(activity.lower));
}

}  // namespace

bool hasDiscreteEntities(const xprs_impl::StoredModel& model) {
  const auto& types = model.columns.type;
  return !model.sets.empty() || !model.rows.indicators.empty() ||
         std::any_of(types.begin(), types.end(), [](char type) { return type != 'C'; });
}

namespace {

void addColumns(ColumnModel& model, const xprs_impl::StoredColumns& columns) {
  for (int j = 0; j < model.ncols; ++j) {
    const auto k = static_cast<std::size_t>(j);
    const char type = columns.type[k];
    double lb = coinValue(columns.lb[k]);
    double ub = coinValue(columns.ub[k]);
    if (type == 'B') {
      lb = std::max(lb, 0.0);
      ub = std::min(ub, 1.0);
    }
    if (type == 'S' || type == 'R') {
      // The limit is the least non-zero value; with no positive limit the column is plain.
      const double limit = columns.limit(j);
      const double lower = limit > 0 ? limit : lb;
      if (lower > 0) {
        model.semiContinuous.push_back({j, lower, ub});
        lb = 0.0;
      } else {
        lb = std::min(lb, 0.0);
      }
    }
    model.colLower[static_cast<std::size_t>(j)] = lb;
    model.colUpper[static_cast<std::size_t>(j)] = ub;
    model.integer[k] = type == 'I' || type == 'B' || type == 'R';
  }
}

// Entries of a row with the indicator column's coefficient added.
void withColumn(std::vector<int>& cols, std::vector<double>& coefs, int col, double coef) {
  auto at = std::find(cols.begin(), cols.end(), col);
  if (at != cols.end()) {
    coefs[static_cast<std::size_t>(at - cols.begin())] += coef;
  } else {
    cols.push_back(col);
    coefs.push_back(coef);
  }
}

struct RowEntries {
  std::vector<int> cols;
  std::vector<double> coefs;
  Bounds bounds;
};

// One side of an indicator row. The side a'x <= u holds while the indicator is active; otherwise
// a'x may reach its greatest value U: a'x <= u + M * off with M = U - u and off = 1 - z (active
// at 1) or z (active at 0). The lower side is its mirror image.
RowEntries indicatorSide(const xprs_impl::RowView& row, const ColumnModel& model, bool upper) {
  const Bounds bounds = rowBounds(row);
  const Bounds activity = activityRange(row, model.colLower, model.colUpper);
  const double bound = upper ? bounds.upper : bounds.lower;
  const double bigM = std::max(upper ? activity.upper - bound : bound - activity.lower, 0.0);
  const double sign = upper ? 1.0 : -1.0;
  const bool activeAtOne = row.complement > 0;
  RowEntries side{{row.cols.begin(), row.cols.end()},
                  {row.coefs.begin(), row.coefs.end()},
                  {-COIN_DBL_MAX, COIN_DBL_MAX}};
  withColumn(side.cols, side.coefs, row.indicatorCol, activeAtOne ? sign * bigM : -sign * bigM);
  const double shifted = activeAtOne ? bound + sign * bigM : bound;
  (upper ? side.bounds.upper : side.bounds.lower) = shifted;
  return side;
}

// The translated rows in their order, before they become one matrix. Plain rows are read where
// the stored model keeps them; only indicator sides are copies.
struct RowList {
  std::vector<RowSpan> spans;
  std::vector<Bounds> bounds;
  std::deque<RowEntries> sides;  // a deque, so that the spans into it stay valid as it grows

  void add(const xprs_impl::RowView& row, Bounds rowBounds) {
    spans.push_back({row.cols.data(), row.coefs.data(), row.cols.size()});
    bounds.push_back(rowBounds);
  }
  void add(RowEntries side) {
    const RowEntries& kept = sides.emplace_back(std::move(side));
    spans.push_back({kept.cols.data(), kept.coefs.data(), kept.cols.size()});
    bounds.push_back(kept.bounds);
  }
};

// The pair that rows first and second form, if they form one.
std::optional<RangePair> rangePair(const xprs_impl::RowView& first,
                                   const xprs_impl::RowView& second, int at) {
  const bool lowerFirst = first.type == 'G' && second.type == 'L';
  if (!lowerFirst && !(first.type == 'L' && second.type == 'G')) {
    return std::nullopt;
  }
  if (first.complement != 0 || second.complement != 0 ||
      !std::ranges::equal(first.cols, second.cols) ||
      !std::ranges::equal(first.coefs, second.coefs)) {
    return std::nullopt;
  }
  const double lower = coinValue(lowerFirst ? first.rhs : second.rhs);
  const double upper = coinValue(lowerFirst ? second.rhs : first.rhs);
  // Bounds that meet or cross stay two rows, which Clp finds infeasible or tight as it finds them.
  if (!(lower < upper)) {
    return std::nullopt;
  }
  return lowerFirst ? RangePair{at, at + 1} : RangePair{at + 1, at};
}

// The stored row at its own index; an indicator row with two finite sides keeps its upper side
// there and returns true so that its lower side follows the stored rows.
bool addStoredRow(RowList& rows, const ColumnModel& model, const xprs_impl::RowView& row) {
  const Bounds bounds = rowBounds(row);
  if (row.complement == 0) {
    rows.add(row, bounds);
    return false;
  }
  const bool hasUpper = !isInfinite(bounds.upper);
  const bool hasLower = !isInfinite(bounds.lower);
  if (!hasUpper && !hasLower) {
    rows.add(row, bounds);
    return false;
  }
  rows.add(indicatorSide(row, model, hasUpper));
  return hasUpper && hasLower;
}

// The clock is read once per this many rows: often enough to stop within moments, seldom enough
// to cost nothing next to the rows' entries.
constexpr std::size_t kRowsPerClockReading = 256;

ColumnSet columnSet(const xprs_impl::Set& set) {
  std::vector<std::size_t> order(set.cols.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return set.weights[a] < set.weights[b]; });
  ColumnSet result;
  result.type = set.type == '2' ? 2 : 1;
  for (std::size_t k : order) {
    result.cols.push_back(set.cols[k]);
    result.weights.push_back(set.weights[k]);
  }
  return result;
}

}  // namespace

bool ColumnModel::isMip() const {
  return !semiContinuous.empty() || !sets.empty() ||
         std::any_of(integer.begin(), integer.end(), [](char mark) { return mark != 0; });
}

void ColumnModel::addRow(const std::vector<int>& cols, const std::vector<double>& coefs,
                         double lower, double upper) {
  matrix.appendRow(static_cast<int>(cols.size()), cols.data(), coefs.data());
  rowLower.push_back(lower);
  rowUpper.push_back(upper);
}

int ColumnModel::translatedRow(int i) const {
  // Each pair whose second row lies at or before i takes one row away.
  const auto before =
      std::upper_bound(rangePairs.begin(), rangePairs.end(), i,
                       [](int row, const RangePair& pair) { return row < pair.emptied(); });
  return i - static_cast<int>(before - rangePairs.begin());
}

std::vector<int> ColumnModel::joinRangePairs(const std::vector<int>& storedCodes) const {
  std::vector<int> codes;
  codes.reserve(static_cast<std::size_t>(firstAddedRow()));
  auto pair = rangePairs.begin();
  for (int i = 0; i < nrows; ++i) {
    if (pair == rangePairs.end() || pair->merged() != i) {
      codes.push_back(storedCodes[static_cast<std::size_t>(i)]);
      continue;
    }
    const int lower = storedCodes[static_cast<std::size_t>(pair->lowerRow)];
    const int upper = storedCodes[static_cast<std::size_t>(pair->upperRow)];
    codes.push_back(lower != XPRS_BASIS_BASIC ? lower : upper);
    ++pair;
    ++i;
  }
  return codes;
}

void ColumnModel::separateRangePairs(std::vector<int>& rowCodes, std::vector<double>& duals) const {
  const bool withDuals = !duals.empty();
  std::vector<int> codes(static_cast<std::size_t>(nrows), XPRS_BASIS_BASIC);
  std::vector<double> values(withDuals ? static_cast<std::size_t>(nrows) : 0, 0.0);
  auto pair = rangePairs.begin();
  std::size_t r = 0;
  for (int i = 0; i < nrows; ++i, ++r) {
    const int code = rowCodes[r];
    const double dual = withDuals ? duals[r] : 0.0;
    auto row = static_cast<std::size_t>(i);
    if (pair != rangePairs.end() && pair->merged() == i) {
      // A row at its upper bound has its slack at the slack's lower bound (basis_codes.h); a
      // positive dual of the minimised objective belongs to the lower bound.
      const bool atUpper = code == XPRS_BASIS_LOWER || (code != XPRS_BASIS_UPPER && dual < 0.0);
      row = static_cast<std::size_t>(atUpper ? pair->upperRow : pair->lowerRow);
      ++pair;
      ++i;
    }
    codes[row] = code;
    if (withDuals) {
      values[row] = dual;
    }
  }
  rowCodes = std::move(codes);
  duals = std::move(values);
}

void assignColumnOrdered(CoinPackedMatrix& matrix, int ncols, const std::vector<RowSpan>& rows) {
  const auto columns = static_cast<std::size_t>(ncols);
  auto length = std::make_unique<int[]>(columns);
  for (const RowSpan& row : rows) {
    for (std::size_t k = 0; k < row.size; ++k) {
      ++length[static_cast<std::size_t>(row.cols[k])];
    }
  }
  auto start = std::make_unique<CoinBigIndex[]>(columns + 1);
  for (std::size_t j = 0; j < columns; ++j) {
    start[j + 1] = start[j] + length[j];
  }
  const CoinBigIndex size = start[columns];
  auto index = std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(size));
  auto element = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(size));
  std::vector<CoinBigIndex> next(start.get(), start.get() + columns);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowSpan& row = rows[i];
    for (std::size_t k = 0; k < row.size; ++k) {
      const auto at = static_cast<std::size_t>(next[static_cast<std::size_t>(row.cols[k])]++);
      index[at] = static_cast<int>(i);
      element[at] = row.coefs[k];
    }
  }
  // Arrays of new[], which the matrix frees with delete[].
  double* elements = element.release();
  int* indices = index.release();
  CoinBigIndex* starts = start.release();
  int* lengths = length.release();
  matrix.assignMatrix(true, static_cast<int>(rows.size()), ncols, size, elements, indices, starts,
                      lengths);
}

// Upper bounds of semi-continuous columns from here on are beyond the engine (see unsolvable).
constexpr double kLargestSemiBound = 1e9;

std::optional<std::string> unsolvable(const xprs_impl::StoredModel& model) {
  const auto& rows = model.rows;
  if (!rows.quad.empty()) {
    return "The engine does not solve models with quadratic constraints.";
  }
  if (!rows.formulas.empty()) {
    return "The engine does not solve models with nonlinear formulas.";
  }
  if (!model.quadObjective.empty() && hasDiscreteEntities(model)) {
    return "The engine does not solve quadratic objectives with discrete entities.";
  }
  // Cbc's lot sizes assert that a column's upper bound exceeds the range's end less 1e-7, which
  // stops holding where 1e-7 falls below the spacing of doubles (from 2^30 on).
  const auto& columns = model.columns;
  for (std::size_t j = 0; j < columns.size(); ++j) {
    if ((columns.type[j] == 'S' || columns.type[j] == 'R') && columns.ub[j] >= kLargestSemiBound) {
      return "The engine solves semi-continuous columns only with an upper bound below 1e9.";
    }
  }
  if (rows.indicators.empty()) {
    return std::nullopt;
  }
  const ColumnModel translated = translateColumns(model);
  for (const auto& entry : rows.indicators) {
    if (!indicatorBounded(rows.view(static_cast<std::size_t>(entry.first)), translated)) {
      return "The engine solves indicator constraints only where the row's activity is bounded "
             "by finite column bounds.";
    }
  }
  return std::nullopt;
}

ColumnModel translateColumns(const xprs_impl::StoredModel& stored) {
  ColumnModel model;
  model.ncols = static_cast<int>(stored.columns.size());
  model.colLower.resize(static_cast<std::size_t>(model.ncols));
  model.colUpper.resize(static_cast<std::size_t>(model.ncols));
  model.integer.resize(static_cast<std::size_t>(model.ncols));
  model.objective.assign(static_cast<std::size_t>(model.ncols), 0.0);
  // Without rows yet: translateRows builds the matrix at its final size.
  model.matrix = CoinPackedMatrix(true, 0, 0);
  addColumns(model, stored.columns);
  for (const auto& set : stored.sets) {
    model.sets.push_back(columnSet(set));
  }
  return model;
}

namespace {

// The nearest whole number within the tolerance, else the next one inward: up for a lower bound
// (inward = std::ceil), down for an upper bound (std::floor).
double wholeInward(double value, double tolerance, double (*inward)(double)) {
  if (isInfinite(value)) {
    return value;
  }
  const double nearest = std::round(value);
  return std::abs(value - nearest) <= tolerance ? nearest : inward(value);
}

double wholeLower(double value, double tolerance) {
  return wholeInward(value, tolerance, [](double v) { return std::ceil(v); });
}

double wholeUpper(double value, double tolerance) {
  return wholeInward(value, tolerance, [](double v) { return std::floor(v); });
}

}  // namespace

void roundIntegerBounds(ColumnModel& model, double tolerance) {
  for (std::size_t j = 0; j < model.integer.size(); ++j) {
    if (model.integer[j] == 0) {
      continue;
    }
    model.colLower[j] = wholeLower(model.colLower[j], tolerance);
    model.colUpper[j] = wholeUpper(model.colUpper[j], tolerance);
  }
  // Semi-integer ranges; the column's own bounds are 0 and the range's end.
  std::erase_if(model.semiContinuous, [&](SemiContinuous& semi) {
    const auto j = static_cast<std::size_t>(semi.col);
    if (model.integer[j] == 0) {
      return false;
    }
    semi.lower = wholeLower(semi.lower, tolerance);
    semi.upper = model.colUpper[j];
    if (semi.lower <= semi.upper) {
      return false;
    }
    model.colUpper[j] = 0.0;
    return true;
  });
}

bool translateRows(ColumnModel& model, const xprs_impl::StoredModel& stored,
                   const Deadline& deadline) {
  RowList rows;
  rows.spans.reserve(stored.rows.size());
  rows.bounds.reserve(stored.rows.size());
  std::vector<std::size_t> lowerSides;
  model.rangePairs.clear();
  std::size_t nextClockReading = 0;
  for (std::size_t i = 0; i < stored.rows.size(); ++i) {
    if (i >= nextClockReading) {
      if (deadline.passed()) {
        return false;
      }
      nextClockReading = i + kRowsPerClockReading;
    }
    const xprs_impl::RowView row = stored.rows.view(i);
    if (i + 1 < stored.rows.size()) {
      if (const auto pair = rangePair(row, stored.rows.view(i + 1), static_cast<int>(i))) {
        model.rangePairs.push_back(*pair);
        rows.add(row,
                 {rowBounds(stored.rows.view(static_cast<std::size_t>(pair->lowerRow))).lower,
                  rowBounds(stored.rows.view(static_cast<std::size_t>(pair->upperRow))).upper});
        ++i;
        continue;
      }
    }
    if (addStoredRow(rows, model, row)) {
      lowerSides.push_back(i);
    }
  }
  for (const std::size_t row : lowerSides) {
    rows.add(indicatorSide(stored.rows.view(row), model, false));
  }
  if (deadline.passed()) {
    return false;
  }
  model.nrows = static_cast<int>(stored.rows.size());
  assignColumnOrdered(model.matrix, model.ncols, rows.spans);
  model.rowLower.clear();
  model.rowUpper.clear();
  model.rowLower.reserve(rows.bounds.size());
  model.rowUpper.reserve(rows.bounds.size());
  for (const Bounds& bounds : rows.bounds) {
    model.rowLower.push_back(bounds.lower);
    model.rowUpper.push_back(bounds.upper);
  }
  return true;
}

void translateMatrix(CoinPackedMatrix& matrix, int ncols, const xprs_impl::StoredModel& stored) {
  ColumnModel rows;
  rows.ncols = ncols;
  translateRows(rows, stored, Deadline());
  matrix.swap(rows.matrix);
}

}  // namespace xprs_engine
