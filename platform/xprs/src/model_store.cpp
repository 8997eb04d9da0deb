// Calls that build the model: columns, rows, names, types, quadratic terms, objectives, formulas,
// sets and indicators. Each call checks all of its input before it changes anything, and changes
// all or nothing: what may run out of memory is made before the first change, or what a call
// added before memory ran out is dropped again.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "coefficient_limits.h"
#include "journal.h"
#include "map_update.h"

using namespace xprs_impl;

namespace {

// Upper bound that appendColumns gives each new column when the call passes no ub array.
constexpr double kInfinity = 1e20;

// The checks below run on every call, some once per item: only a refusal builds its message.
[[noreturn]] void refuse(const char* prefix, const char* what, const char* suffix) {
  // Joins the three parts into one message, so refuse("Negative ", "number of rows", ".") fails
  // with "Negative number of rows.".
  fail(std::string(prefix) + what + suffix);
}

// Zero passes, so a call that adds nothing is accepted; only a negative count is refused.
inline void requireCount(long long count, const char* what) {
  if (count < 0) {
    refuse("Negative ", what, ".");
  }
}

// A null array is refused only when there is something to read from it; with a count of zero the
// pointer is never read.
inline void requireArray(const void* array, long long count, const char* what) {
  if (count > 0 && array == nullptr) {
    refuse("No ", what, " given.");
  }
}

// Quotes the refused character, so type 'X' with what "row type" gives "Invalid row type 'X'.".
[[noreturn]] void refuseTypeChar(char type, const char* what) {
  fail(std::string("Invalid ") + what + " '" + type + "'.");
}

// A loop the compiler unrolls over the literal, where find would call memchr for every item.
inline void requireTypeChar(char type, std::string_view allowed, const char* what) {
  // The string_view covers only the literal's characters and not its closing NUL, so a '\0' type
  // never matches and is refused.
  for (const char candidate : allowed) {
    if (type == candidate) {
      return;
    }
  }
  refuseTypeChar(type, what);
}

// NaN has no meaning in a model; infinities stand for unbounded values.
void requireNumbers(const double* values, long long count, const char* what) {
  if (values == nullptr) {
    return;
  }
  for (long long i = 0; i < count; ++i) {
    if (std::isnan(values[i])) {
      fail(std::string(what) + " is not a number.");
    }
  }
}

// A semi-continuous column takes 0 or a value from its least non-zero one (its limit, else its
// lower bound) up to its upper bound. A least value above the upper bound empties that range; the
// column's data contradict its type.
void requireSemiContinuousRange(const StoredColumns& columns, double limit, int col) {
  // A positive limit wins over the lower bound. With limit 0, lb 2 and ub 1, least is 2 and the
  // column is refused. A least value of 0 or below is never refused, because the column may still
  // take 0.
  const double least = limit > 0 ? limit : columns.lb[col];
  if (least > 0 && least > columns.ub[col]) {
    std::ostringstream text;
    text << "Semi-continuous column " << col << " has its least non-zero value " << least
         << " above its upper bound " << columns.ub[col] << ".";
    fail(text.str());
  }
}

// Item i owns entries start[i] .. start[i + 1] - 1, the last one up to ncoefs - 1.
void requireStarts(const long* start, long long items, long long ncoefs) {
  if (items <= 0) {
    return;
  }
  if (start == nullptr) {
    require(ncoefs == 0, "No start array given.");
    return;
  }
  long previous = 0;
  for (long long i = 0; i < items; ++i) {
    if (start[i] < previous || start[i] > ncoefs) {
      fail("Invalid start " + std::to_string(start[i]) + " at position " + std::to_string(i) + ".");
    }
    previous = start[i];
  }
}

// Sets take nsets + 1 starts; the last one closes the last set at the member count.
void requireSetStarts(const long* start, long long nsets, long long nelems) {
  // With no sets, starts are neither read nor checked, not even start[0].
  if (nsets <= 0) {
    return;
  }
  requireStarts(start, nsets, nelems);
  // A null start array got here only with nelems 0, as requireStarts allows; reading start[nsets]
  // needs the nsets + 1 entries the caller must pass.
  if (start != nullptr && start[nsets] != nelems) {
    fail("Set starts end at " + std::to_string(start[nsets]) + ", not at the member count " +
         std::to_string(nelems) + ".");
  }
}

// Each set gets its own hash set, so one column may be a member of several sets, but not twice in
// the same set. The last set ends at nelems, which requireSetStarts has already made equal to
// start[nsets]. With null starts the loop does not run at all.
void requireDistinctMembers(const long* start, int nsets, long long nelems, const int* colind) {
  for (int i = 0; i < nsets && start != nullptr; ++i) {
    std::unordered_set<int> members;
    for (long long k = start[i]; k < (i + 1 < nsets ? start[i + 1] : nelems); ++k) {
      if (!members.insert(colind[k]).second) {
        fail("Column " + std::to_string(colind[k]) + " appears twice in one set.");
      }
    }
  }
}

// An indicator is a binary column: of type 'B', or integer within 0 and 1.
void requireBinary(const xo_prob_struct& prob, int col) {
  const auto& columns = prob.model.columns;
  const char type = columns.type[col];
  // An integer column counts as binary when its bounds lie within [0, 1], so bounds of [0, 0] or
  // [1, 1] pass as well.
  bool binary = type == 'B' || (type == 'I' && columns.lb[col] >= 0.0 && columns.ub[col] <= 1.0);
  if (!binary) {
    fail("Indicator column " + std::to_string(col) + " is not binary.");
  }
}

// The entries from begin up to, but not including, end; the default {0, 0} is empty.
struct EntryRange {
  long long begin = 0;
  long long end = 0;
};

// With starts {0, 2, 5} and ncoefs 7, item 1 gets [2, 5) and item 2, the last one, gets [5, 7).
// With no coefficients or no starts, every item gets an empty range.
EntryRange entriesOf(const long* start, long long item, long long items, long long ncoefs) {
  if (ncoefs == 0 || start == nullptr) {
    return {};
  }
  return {start[item], item + 1 < items ? start[item + 1] : ncoefs};
}

void requireColumns(const xo_prob_struct& prob, const int* cols, long long count) {
  // Refuses at the first bad index, so the message names the first bad one in array order.
  for (long long i = 0; i < count; ++i) {
    requireColumn(prob, cols[i]);
  }
}

void requireRows(const xo_prob_struct& prob, const int* rows, long long count) {
  for (long long i = 0; i < count; ++i) {
    requireRow(prob, rows[i]);
  }
}

// Coefficients beyond what the optimiser takes (see coefficient_limits.h), named by whose they
// are: a column or row that the call adds by the index it gets.
void requireObjectiveCoefficient(const xo_prob_struct& prob, int objective, int col, double coef) {
  // Passes without building a message; the text is made only when a coefficient is refused.
  if (!withinInfinity(coef)) {
    fail(objectiveCoefficientText(prob.model, static_cast<std::size_t>(objective),
                                  static_cast<std::size_t>(col), coef));
  }
}

void requireRowCoefficient(const xo_prob_struct& prob, int row, int col, double coef) {
  if (!withinInfinity(coef)) {
    fail(rowCoefficientText(prob.model, static_cast<std::size_t>(row),
                            static_cast<std::size_t>(col), coef));
  }
}

// Runs before any column exists, so each column is named by the index it will get: with 10 columns
// and ncols 3, they are checked as columns 10, 11 and 12.
void requireNewColumnCoefficients(const xo_prob_struct& prob, int ncols, long long ncoefs,
                                  const double* objcoef, const long* start, const int* rowind,
                                  const double* rowcoef) {
  const int first = columnCount(prob);
  for (int i = 0; i < ncols; ++i) {
    if (objcoef != nullptr) {
      requireObjectiveCoefficient(prob, 0, first + i, objcoef[i]);
    }
    auto [begin, end] = entriesOf(start, i, ncols, ncoefs);
    for (long long k = begin; k < end; ++k) {
      requireRowCoefficient(prob, rowind[k], first + i, rowcoef[k]);
    }
  }
}

// Like the column check: with 5 rows, a call adding 2 rows checks their coefficients as those of
// rows 5 and 6.
void requireNewRowCoefficients(const xo_prob_struct& prob, int nrows, long long ncoefs,
                               const long* start, const int* colind, const double* rowcoef) {
  const int first = rowCount(prob);
  for (int i = 0; i < nrows; ++i) {
    auto [begin, end] = entriesOf(start, i, nrows, ncoefs);
    for (long long k = begin; k < end; ++k) {
      requireRowCoefficient(prob, first + i, colind[k], rowcoef[k]);
    }
  }
}

template <typename Value>
void appendValues(std::vector<Value>& values, const Value* given, std::size_t count,
                  Value fallback) {
  // Room is made before either insert, so the insert itself is not where the call runs out of
  // memory; a null given fills every new slot with fallback.
  makeRoom(values, count);
  if (given != nullptr) {
    values.insert(values.end(), given, given + count);
  } else {
    values.insert(values.end(), count, fallback);
  }
}

template <typename Value>
void appendValues(PodArray<Value>& values, const Value* given, std::size_t count, Value fallback) {
  // The same as the vector overload, for PodArray and its append.
  makeRoom(values, count);
  if (given != nullptr) {
    values.append(given, count);
  } else {
    values.append(count, fallback);
  }
}

void appendColumns(xo_prob_struct& prob, int ncols, long ncoefs, const double* objcoef,
                   const long* start, const int* rowind, const double* rowcoef, const double* lb,
                   const double* ub) {
  const int first = columnCount(prob);
  const auto count = static_cast<std::size_t>(ncols);
  auto& columns = prob.model.columns;
  // Bounds not given default to 0 below and kInfinity above; every new column starts continuous
  // and unnamed.
  columns.lb.append(lb, count, 0.0);
  columns.ub.append(ub, count, kInfinity);
  appendValues<char>(columns.type, nullptr, count, 'C');
  columns.names.resize(columns.size());
  // The last new coefficient goes in through set with the full column count, and the other ncols -
  // 1 are copied to their places from first on. With first 10 and ncols 3, set writes column 12,
  // and copy_n fills columns 10 and 11 from objcoef[0] and objcoef[1].
  if (objcoef != nullptr && ncols > 0) {
    auto& objective = prob.model.objectives[0];
    objective.set(columns.size() - 1, objcoef[ncols - 1], columns.size());
    std::copy_n(objcoef, ncols - 1, objective.coefs.begin() + first);
  }
  auto& entries = prob.model.rows.entries;
  for (int i = 0; i < ncols; ++i) {
    auto [begin, end] = entriesOf(start, i, ncols, ncoefs);
    for (long long k = begin; k < end; ++k) {
      // Each entry is appended to its row's list under the column index the new column gets.
      entries.append(static_cast<std::size_t>(rowind[k]), first + i, rowcoef[k]);
    }
  }
}

// What a call that adds columns undoes when it runs out of memory part way: the columns from
// first on, the objective's coefficients beyond its span, and the entries the columns put at
// the end of the rows.
void dropColumns(xo_prob_struct& prob, std::size_t first, std::size_t objectiveSpan, int ncols,
                 long ncoefs, const long* start, const int* rowind) {
  // Each array is cut back to first. Type and objective coefficients use min because the failure
  // may come before they grew, and resize must not lengthen them then.
  auto& columns = prob.model.columns;
  columns.lb.truncate(first);
  columns.ub.truncate(first);
  columns.type.resize(std::min(first, columns.type.size()));
  columns.names.resize(first);
  auto& objective = prob.model.objectives[0];
  objective.coefs.resize(std::min(objectiveSpan, objective.coefs.size()));
  auto& entries = prob.model.rows.entries;
  // A row named in several entries gets dropColumnsFrom once per entry; every call removes the
  // entries of columns from first on in that row.
  for (int i = 0; i < ncols; ++i) {
    auto [begin, end] = entriesOf(start, i, ncols, ncoefs);
    for (long long k = begin; k < end; ++k) {
      entries.dropColumnsFrom(static_cast<std::size_t>(rowind[k]), static_cast<int>(first));
    }
  }
}

// All or nothing: what a call that runs out of memory added is dropped again.
void addColumns(xo_prob_struct& prob, int ncols, long ncoefs, const double* objcoef,
                const long* start, const int* rowind, const double* rowcoef, const double* lb,
                const double* ub) {
  // The sizes before the change are taken outside the try, so dropColumns knows exactly how far to
  // cut back.
  const auto first = static_cast<std::size_t>(columnCount(prob));
  const std::size_t objectiveSpan = prob.model.objectives[0].coefs.size();
  try {
    appendColumns(prob, ncols, ncoefs, objcoef, start, rowind, rowcoef, lb, ub);
  } catch (...) {
    dropColumns(prob, first, objectiveSpan, ncols, ncoefs, start, rowind);
    // The original exception is rethrown after the undo, so the caller still sees the failure, but
    // the model is unchanged.
    throw;
  }
}

void appendRows(xo_prob_struct& prob, int nrows, long ncoefs, const char* rowtype,
                const double* rhs, const double* rng, const long* start, const int* colind,
                const double* rowcoef) {
  const auto count = static_cast<std::size_t>(nrows);
  auto& rows = prob.model.rows;
  makeRoom(rows.type, count);
  // Row types are stored as given; the caller has already checked each one.
  rows.type.append(rowtype, count);
  appendValues(rows.rhs, rhs, count, 0.0);
  // Only range rows take their range; a call without one adds none.
  if (std::find(rowtype, rowtype + count, 'R') == rowtype + count) {
    rows.range.append(nullptr, count, 0.0);
  } else {
    std::vector<double> ranges(count, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
      if (rowtype[i] == 'R') {
        ranges[i] = rng[i];
      }
    }
    rows.range.append(ranges.data(), count, 0.0);
  }
  rows.names.resize(rows.size());
  // Room for all new rows and their ncoefs entries is made before the first addRow. seen is
  // declared once outside the loop, so all rows pass the same scratch vector.
  rows.entries.makeRoomFor(count, static_cast<std::size_t>(ncoefs));
  std::vector<bool> seen;
  for (int i = 0; i < nrows; ++i) {
    auto [begin, end] = entriesOf(start, i, nrows, ncoefs);
    rows.entries.addRow(colind + begin, rowcoef + begin, static_cast<std::size_t>(end - begin),
                        seen);
  }
}

// All or nothing: what a call that runs out of memory added is dropped again.
void addRows(xo_prob_struct& prob, int nrows, long ncoefs, const char* rowtype, const double* rhs,
             const double* rng, const long* start, const int* colind, const double* rowcoef) {
  auto& rows = prob.model.rows;
  // The row count and the entries' mark are taken before any change; on failure every array is cut
  // back to them, with min for the arrays that may not have grown yet.
  const std::size_t first = rows.size();
  const RowEntries::Mark entries = rows.entries.mark();
  try {
    appendRows(prob, nrows, ncoefs, rowtype, rhs, rng, start, colind, rowcoef);
  } catch (...) {
    rows.type.resize(std::min(first, rows.type.size()));
    rows.rhs.resize(std::min(first, rows.rhs.size()));
    rows.range.truncate(first);
    rows.names.resize(first);
    rows.entries.dropRowsAfter(entries);
    throw;
  }
}

// Made first and moved in after, so that a call that runs out of memory renames nothing.
void assignObjectiveNames(std::vector<StoredObjective>& objectives, std::size_t first,
                          std::size_t count, const char* names) {
  // names packs the strings one after another, each ending with a NUL. With "a\0bc\0" and count 2,
  // given holds "a" and "bc", and the pointer moves on by each length plus one.
  std::vector<std::string> given;
  for (std::size_t i = 0; i < count; ++i) {
    given.emplace_back(names);
    names += given.back().size() + 1;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Moving a std::string does not allocate, so once given is built, this loop cannot fail part
    // way.
    objectives[first + i].name = std::move(given[i]);
  }
}

// Any type other than row, column or objective fails here, before anything is read or changed.
int namedItemCount(const xo_prob_struct& prob, int type) {
  switch (type) {
    case XPRS_NAMES_ROW:
      return rowCount(prob);
    case XPRS_NAMES_COLUMN:
      return columnCount(prob);
    case XPRS_NAMES_OBJECTIVE:
      return static_cast<int>(prob.model.objectives.size());
    default:
      fail("Invalid name type " + std::to_string(type) + ".");
  }
}

// Names for items first .. last, each ending with a NUL.
void assignNames(xo_prob_struct& prob, int type, const char* names, int first, int last) {
  const auto from = static_cast<std::size_t>(first);
  // first 2 and last 4 give count 3: items 2, 3 and 4.
  const auto count = static_cast<std::size_t>(last - first + 1);
  switch (type) {
    case XPRS_NAMES_ROW:
      prob.model.rows.names.assign(from, count, names);
      break;
    case XPRS_NAMES_COLUMN:
      prob.model.columns.names.assign(from, count, names);
      break;
    // Only objectives reach this branch: XPRSaddnames has already refused other types through
    // namedItemCount.
    default:
      assignObjectiveNames(prob.model.objectives, from, count, names);
  }
}

// Names are read only for a range of existing items.
int journalledNameCount(XPRSprob prob, int type, int first, int last) {
  // Runs before the call's own checks, so it must not fail: a dead problem, a bad type or a bad
  // range gives 0, and then the journal reads no names.
  if (!xprs_impl::isLiveProblem(prob)) {
    return 0;
  }
  try {
    int count = namedItemCount(*prob, type);
    return first >= 0 && first <= last && last < count ? last - first + 1 : 0;
  } catch (const Failure&) {
    return 0;
  }
}

// Tokens are read only when the starts ascend.
long long tokenCount(int nformulas, const int* formulastart) {
  // The journal reads the arguments before the call checks them, so any start pattern that the
  // call would refuse yields 0. This reads nformulas + 1 starts. With {0, 3, 5} and nformulas 2,
  // it returns 5 tokens.
  if (nformulas <= 0 || formulastart == nullptr || formulastart[0] < 0) {
    return 0;
  }
  for (int k = 0; k < nformulas; ++k) {
    if (formulastart[k] >= formulastart[k + 1]) {
      return 0;
    }
  }
  return formulastart[nformulas];
}

// Quadratic terms of row, or of the objective where row is -1.
void requireQuadTerms(const xo_prob_struct& prob, int row, long long ncoefs, const int* col1,
                      const int* col2, const double* coef) {
  // The columns are cast to size_t for the message only after requireColumns accepted them. The
  // model-change check comes last, so bad input is reported before a refused change.
  requireCount(ncoefs, "number of coefficients");
  requireArray(col1, ncoefs, "first column indices");
  requireArray(col2, ncoefs, "second column indices");
  requireArray(coef, ncoefs, "coefficients");
  requireColumns(prob, col1, ncoefs);
  requireColumns(prob, col2, ncoefs);
  requireNumbers(coef, ncoefs, "Coefficient");
  for (long long k = 0; k < ncoefs; ++k) {
    if (withinInfinity(coef[k])) {
      continue;
    }
    const auto first = static_cast<std::size_t>(col1[k]);
    const auto second = static_cast<std::size_t>(col2[k]);
    fail(row < 0
             ? quadraticObjectiveText(prob.model, first, second, coef[k])
             : quadraticRowText(prob.model, static_cast<std::size_t>(row), first, second, coef[k]));
  }
  requireModelChangeAllowed(prob);
}

// All or nothing: the room for the terms is made before the first goes in, and a row that had
// no terms before loses the entry made for it where that fails.
void appendQuadTerms(std::map<int, std::vector<QuadTerm>>& quad, int row, std::size_t count,
                     const int* col1, const int* col2, const double* coef) {
  // try_emplace makes an empty term list for a row that had none; added tells whether that
  // happened, so the rollback removes only an entry this call made.
  const auto [at, added] = quad.try_emplace(row);
  std::vector<QuadTerm>& terms = at->second;
  try {
    makeRoom(terms, count);
  } catch (...) {
    if (added) {
      quad.erase(at);
    }
    throw;
  }
  for (std::size_t k = 0; k < count; ++k) {
    terms.push_back({col1[k], col2[k], coef[k]});
  }
}

// The objective's terms given: each pair's place among terms, past their end for pairs not there
// yet, which added holds in order. Allocates only what it returns.
struct QuadObjectiveChange {
  // One place per given term, in the order given; pairs given twice share a place.
  std::vector<std::size_t> places;
  // New pairs with coefficient 0, in first-seen order; the caller fills in their coefficients
  // before they go into the terms.
  std::vector<QuadTerm> added;
};

QuadObjectiveChange quadObjectiveChange(const std::vector<QuadTerm>& terms, std::size_t count,
                                        const int* col1, const int* col2) {
  // Where each pair is kept, so that a large objective is not searched once per term.
  std::unordered_map<long long, std::size_t> positions;
  // Packs two column indices into one 64-bit key; the columns have been checked, so b is not
  // negative and its bits do not spill into a's.
  const auto key = [](long long a, long long b) { return (a << 32) | b; };
  for (std::size_t t = 0; t < terms.size(); ++t) {
    positions.emplace(key(terms[t].col1, terms[t].col2), t);
  }
  QuadObjectiveChange change;
  change.places.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    // Each pair is put in order, so (3, 1) and (1, 3) give the same key and the same term.
    const int a = std::min(col1[k], col2[k]);
    const int b = std::max(col1[k], col2[k]);
    // emplace leaves an existing key alone and returns its place. With (0,1) held at 0 and given
    // (1,0), (2,2), (2,2), places is {0, 1, 1} and added holds one (2,2) term.
    const auto [at, fresh] = positions.emplace(key(a, b), terms.size() + change.added.size());
    if (fresh) {
      change.added.push_back({a, b, 0.0});
    }
    change.places.push_back(at->second);
  }
  return change;
}

// The highest column index among count, -1 where there is none (-1 stands for the constant).
int highestColumn(const int* colind, int count) {
  // With count 0, or only the -1 constant given, the result is -1 and objectiveSpanning grows
  // nothing.
  int highest = -1;
  for (int i = 0; i < count; ++i) {
    highest = std::max(highest, colind[i]);
  }
  return highest;
}

// Objective objidx, added where it is the next one, its coefficients spanning the columns where
// col lies beyond them: what may run out of memory comes before a coefficient changes, and an
// objective added for a call that does is taken away again.
StoredObjective& objectiveSpanning(xo_prob_struct& prob, int objidx, int col) {
  auto& objectives = prob.model.objectives;
  // The caller has allowed objidx up to the current count, so objidx is either an existing
  // objective or the next one.
  const bool adds = objidx == static_cast<int>(objectives.size());
  if (adds) {
    objectives.emplace_back();
  }
  StoredObjective& objective = objectives[static_cast<std::size_t>(objidx)];
  // The constant (col -1), or a column already inside the span, needs no growth; an objective just
  // added stays added in that case.
  if (col < 0 || static_cast<std::size_t>(col) < objective.coefs.size()) {
    return objective;
  }
  try {
    // Spans all current columns, not just up to col, so any later set in the same call stays
    // within the span.
    objective.spanColumns(static_cast<std::size_t>(columnCount(prob)));
  } catch (...) {
    if (adds) {
      objectives.pop_back();
    }
    throw;
  }
  return objective;
}

// Moves given's nodes in where rows get an indicator they did not have, which allocates nothing.
void setIndicators(std::map<int, Indicator>& indicators, std::map<int, Indicator>& given) {
  for (auto it = given.begin(); it != given.end();) {
    // The iterator moves on before extract, which would otherwise leave it pointing at a node that
    // has left given.
    const auto row = it++;
    // Complement 0 takes a row's indicator away; erasing a row that had none changes nothing.
    if (row->second.complement == 0) {
      indicators.erase(row->first);
    } else if (const auto held = indicators.find(row->first); held != indicators.end()) {
      // Copying onto a held indicator allocates nothing; only rows new to indicators take a node
      // from given.
      held->second = row->second;
    } else {
      indicators.insert(given.extract(row));
    }
  }
}

// Tokens of formula k: formulastart[k] .. formulastart[k + 1] - 1.
std::vector<xprs_impl::Token> formulaTokens(const int* formulastart, int k, const int* type,
                                            const double* value) {
  std::vector<xprs_impl::Token> tokens;
  // Reads formulastart[k + 1], so the caller must pass nformulas + 1 starts, already checked to
  // ascend.
  for (int t = formulastart[k]; t < formulastart[k + 1]; ++t) {
    tokens.push_back({type[t], value[t]});
  }
  return tokens;
}

}  // namespace

extern "C" {

int XPRSaddcols64(XPRSprob prob, int ncols, xprs_int64_t ncoefs, const double* objcoef,
                  const xprs_int64_t* start, const int* rowind, const double* rowcoef,
                  const double* lb, const double* ub) {
  // The arguments are journalled before run, so a refused call is journalled too; start is
  // recorded with ncols entries.
  CallRecord call("XPRSaddcols64", prob, Kind::Problem);
  call.integer("ncols", ncols).integer("ncoefs", ncoefs).reals("objcoef", objcoef, ncols);
  call.longs("start", start, ncols)
      .ints("rowind", rowind, ncoefs)
      .reals("rowcoef", rowcoef, ncoefs);
  call.reals("lb", lb, ncols).reals("ub", ub, ncols);
  return call.run([&] {
    liveProblem(prob);
    requireCount(ncols, "number of columns");
    requireCount(ncoefs, "number of coefficients");
    requireStarts(start, ncols, ncoefs);
    requireArray(rowind, ncoefs, "row indices");
    requireArray(rowcoef, ncoefs, "coefficients");
    requireRows(*prob, rowind, ncoefs);
    requireNumbers(objcoef, ncols, "Objective coefficient");
    requireNumbers(rowcoef, ncoefs, "Coefficient");
    requireNumbers(lb, ncols, "Bound");
    requireNumbers(ub, ncols, "Bound");
    // Runs after requireRows, because its messages pass the row indices on to rowCoefficientText.
    requireNewColumnCoefficients(*prob, ncols, ncoefs, objcoef, start, rowind, rowcoef);
    requireModelChangeAllowed(*prob);
    // Every check is above this line: change.done() is reached only when addColumns returns, and a
    // throw skips it.
    ModelChange change(*prob);
    addColumns(*prob, ncols, ncoefs, objcoef, start, rowind, rowcoef, lb, ub);
    change.done();
  });
}

int XPRSaddrows64(XPRSprob prob, int nrows, xprs_int64_t ncoefs, const char* rowtype,
                  const double* rhs, const double* rng, const xprs_int64_t* start,
                  const int* colind, const double* rowcoef) {
  CallRecord call("XPRSaddrows64", prob, Kind::Problem);
  call.integer("nrows", nrows).integer("ncoefs", ncoefs).chars("rowtype", rowtype, nrows);
  call.reals("rhs", rhs, nrows).reals("rng", rng, nrows).longs("start", start, nrows);
  call.ints("colind", colind, ncoefs).reals("rowcoef", rowcoef, ncoefs);
  return call.run([&] {
    liveProblem(prob);
    requireCount(nrows, "number of rows");
    requireCount(ncoefs, "number of coefficients");
    requireArray(rowtype, nrows, "row types");
    for (int i = 0; i < nrows; ++i) {
      // Each type must be one of "LGERN"; a range row without an rng array is refused here, before
      // rng is read below.
      requireTypeChar(rowtype[i], "LGERN", "row type");
      require(rowtype[i] != 'R' || rng != nullptr, "No ranges given for a range row.");
    }
    requireStarts(start, nrows, ncoefs);
    requireArray(colind, ncoefs, "column indices");
    requireArray(rowcoef, ncoefs, "coefficients");
    requireColumns(*prob, colind, ncoefs);
    requireNumbers(rhs, nrows, "Right-hand side");
    requireNumbers(rowcoef, ncoefs, "Coefficient");
    // Only range rows have their range checked: it must be a number and not negative. Other rows'
    // rng values are never stored.
    for (int i = 0; i < nrows; ++i) {
      if (rowtype[i] == 'R') {
        requireNumbers(&rng[i], 1, "Range");
        require(rng[i] >= 0.0, "Negative range.");
      }
    }
    // Runs after requireColumns, because its messages name the columns by index.
    requireNewRowCoefficients(*prob, nrows, ncoefs, start, colind, rowcoef);
    requireModelChangeAllowed(*prob);
    ModelChange change(*prob);
    addRows(*prob, nrows, ncoefs, rowtype, rhs, rng, start, colind, rowcoef);
    change.done();
  });
}

int XPRSaddnames(XPRSprob prob, int type, const char* names, int first, int last) {
  CallRecord call("XPRSaddnames", prob, Kind::Problem);
  call.integer("type", type);
  // The name count comes from journalledNameCount, which gives 0 instead of failing, since the
  // call's own checks have not run yet.
  if (call.journalled()) {
    call.names("names", names, journalledNameCount(prob, type, first, last));
  }
  call.integer("first", first).integer("last", last);
  return call.run([&] {
    liveProblem(prob);
    int count = namedItemCount(*prob, type);
    // The range must lie within the existing items: first 0 and last count - 1 names every item.
    require(first >= 0 && first <= last && last < count, "Invalid name index range.");
    require(names != nullptr, "No names given.");
    assignNames(*prob, type, names, first, last);
  });
}

int XPRSchgcoltype(XPRSprob prob, int ncols, const int* colind, const char* coltype) {
  CallRecord call("XPRSchgcoltype", prob, Kind::Problem);
  call.integer("ncols", ncols).ints("colind", colind, ncols).chars("coltype", coltype, ncols);
  // By value: callers make one call per column, and the body then reads its arguments directly.
  return call.run([=] {
    liveProblem(prob);
    requireCount(ncols, "number of columns");
    requireArray(colind, ncols, "column indices");
    requireArray(coltype, ncols, "column types");
    // Callers make one call per column: the checks of a column are one pass.
    auto& columns = prob->model.columns;
    // Each column is checked in full before the next: index, type in "CIBSR", and for the
    // semi-continuous types 'S' and 'R' its least value against its current bounds.
    for (int i = 0; i < ncols; ++i) {
      requireColumn(*prob, colind[i]);
      requireTypeChar(coltype[i], "CIBSR", "column type");
      if (coltype[i] == 'S' || coltype[i] == 'R') [[unlikely]] {
        requireSemiContinuousRange(columns, columns.limit(colind[i]), colind[i]);
      }
    }
    requireModelChangeAllowed(*prob);
    ModelChange change(*prob);
    char* type = columns.type.data();
    // Writes through the raw data pointer only after all checks passed; a column given twice ends
    // with its later type.
    for (int i = 0; i < ncols; ++i) {
      type[colind[i]] = coltype[i];
    }
    change.done();
  });
}

int XPRSchgglblimit(XPRSprob prob, int ncols, const int* colind, const double* limit) {
  CallRecord call("XPRSchgglblimit", prob, Kind::Problem);
  call.integer("ncols", ncols).ints("colind", colind, ncols).reals("limit", limit, ncols);
  return call.run([&] {
    liveProblem(prob);
    requireCount(ncols, "number of columns");
    requireArray(colind, ncols, "column indices");
    requireArray(limit, ncols, "limits");
    requireColumns(*prob, colind, ncols);
    // Limits may be set only on columns that are already semi-continuous, so XPRSchgcoltype must
    // come first.
    for (int i = 0; i < ncols; ++i) {
      char type = prob->model.columns.type[colind[i]];
      require(type == 'S' || type == 'R', "Column is not semi-continuous.");
    }
    requireNumbers(limit, ncols, "Limit");
    // Each limit is checked against its own column's bounds, so every value given is checked, even
    // that of a column given twice.
    for (int i = 0; i < ncols; ++i) {
      requireSemiContinuousRange(prob->model.columns, limit[i], colind[i]);
    }
    requireModelChangeAllowed(*prob);
    ModelChange change(*prob);
    // assignAll makes the nodes of columns without a limit before it changes any, so a failure
    // leaves every limit as it was; of a column given twice, the later limit holds.
    assignAll(prob->model.columns.limits, colind, static_cast<std::size_t>(ncols),
              [limit](std::size_t i) { return limit[i]; });
    change.done();
  });
}

int XPRSaddqmatrix64(XPRSprob prob, int row, xprs_int64_t ncoefs, const int* col1, const int* col2,
                     const double* coef) {
  CallRecord call("XPRSaddqmatrix64", prob, Kind::Problem);
  call.integer("row", row).integer("ncoefs", ncoefs).ints("col1", col1, ncoefs);
  call.ints("col2", col2, ncoefs).reals("coef", coef, ncoefs);
  return call.run([&] {
    liveProblem(prob);
    // The row is checked before the terms, because quadraticRowText names it by index.
    requireRow(*prob, row);
    requireQuadTerms(*prob, row, ncoefs, col1, col2, coef);
    ModelChange change(*prob);
    // With no terms, no map entry is made, so a row never gets an empty term list from this call.
    if (ncoefs > 0) {
      appendQuadTerms(prob->model.rows.quad, row, static_cast<std::size_t>(ncoefs), col1, col2,
                      coef);
    }
    change.done();
  });
}

int XPRSchgmqobj64(XPRSprob prob, xprs_int64_t ncoefs, const int* col1, const int* col2,
                   const double* coef) {
  CallRecord call("XPRSchgmqobj64", prob, Kind::Problem);
  call.integer("ncoefs", ncoefs).ints("col1", col1, ncoefs).ints("col2", col2, ncoefs);
  call.reals("coef", coef, ncoefs);
  return call.run([&] {
    liveProblem(prob);
    requireQuadTerms(*prob, -1, ncoefs, col1, col2, coef);
    auto& terms = prob->model.quadObjective;
    const auto count = static_cast<std::size_t>(ncoefs);
    // Every place is found and every new term built before the model changes; makeRoom then makes
    // room in terms for the added ones.
    QuadObjectiveChange given = quadObjectiveChange(terms, count, col1, col2);
    makeRoom(terms, given.added.size());
    ModelChange change(*prob);
    // Nothing below allocates. Of a pair given twice, the later coefficient holds.
    const std::size_t held = terms.size();
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t place = given.places[k];
      (place < held ? terms[place] : given.added[place - held]).coef = coef[k];
    }
    terms.insert(terms.end(), given.added.begin(), given.added.end());
    change.done();
  });
}

int XPRSchgobjn(XPRSprob prob, int objidx, int ncols, const int* colind, const double* objcoef) {
  CallRecord call("XPRSchgobjn", prob, Kind::Problem);
  call.integer("objidx", objidx).integer("ncols", ncols).ints("colind", colind, ncols);
  call.reals("objcoef", objcoef, ncols);
  return call.run([&] {
    liveProblem(prob);
    auto& objectives = prob->model.objectives;
    // An index equal to the count is allowed and adds a new objective.
    require(objidx >= 0 && objidx <= static_cast<int>(objectives.size()),
            "Invalid objective index.");
    requireCount(ncols, "number of columns");
    requireArray(colind, ncols, "column indices");
    requireArray(objcoef, ncols, "coefficients");
    for (int i = 0; i < ncols; ++i) {
      // Column -1 stands for the constant, so its index and coefficient skip the column checks.
      if (colind[i] != -1) {
        requireColumn(*prob, colind[i]);
      }
    }
    requireNumbers(objcoef, ncols, "Objective coefficient");
    for (int i = 0; i < ncols; ++i) {
      if (colind[i] != -1) {
        requireObjectiveCoefficient(*prob, objidx, colind[i], objcoef[i]);
      }
    }
    requireModelChangeAllowed(*prob);
    ModelChange change(*prob);
    // The highest index given decides whether the coefficients must grow; all growth comes before
    // the first coefficient is written.
    StoredObjective& objective = objectiveSpanning(*prob, objidx, highestColumn(colind, ncols));
    const auto ncolumns = static_cast<std::size_t>(columnCount(*prob));
    for (int i = 0; i < ncols; ++i) {
      if (colind[i] == -1) {
        // The constant's coefficient is stored as given in negatedConstant; given twice, the later
        // value holds, as it does for columns.
        objective.negatedConstant = objcoef[i];
      } else {
        objective.set(static_cast<std::size_t>(colind[i]), objcoef[i], ncolumns);
      }
    }
    change.done();
  });
}

int XPRSchgobjsense(XPRSprob prob, int sense) {
  return CallRecord("XPRSchgobjsense", prob, Kind::Problem).integer("sense", sense).run([&] {
    liveProblem(prob);
    // Only the two sense constants are accepted; the sense is stored as given.
    require(sense == XPRS_OBJ_MINIMIZE || sense == XPRS_OBJ_MAXIMIZE, "Invalid objective sense.");
    requireModelChangeAllowed(*prob);
    ModelChange change(*prob);
    prob->model.sense = sense;
    change.done();
  });
}

int XPRSnlpaddformulas(XPRSprob prob, int nformulas, const int* rowind, const int* formulastart,
                       int parsed, const int* type, const double* value) {
  CallRecord call("XPRSnlpaddformulas", prob, Kind::Problem);
  call.integer("nformulas", nformulas).ints("rowind", rowind, nformulas);
  // formulastart is journalled with nformulas + 1 entries, and the tokens with the count
  // tokenCount reads from it.
  call.ints("formulastart", formulastart, nformulas > 0 ? nformulas + 1 : 0);
  call.integer("parsed", parsed);
  long long ntokens = tokenCount(nformulas, formulastart);
  call.ints("type", type, ntokens).reals("value", value, ntokens);
  return call.run([&] {
    liveProblem(prob);
    requireCount(nformulas, "number of formulas");
    require(parsed == 1, "Only parsed formulas are supported.");
    // With no formulas, the arrays are not read and the model is not changed.
    if (nformulas == 0) {
      return;
    }
    require(rowind != nullptr && formulastart != nullptr, "No rows or starts given.");
    requireRows(*prob, rowind, nformulas);
    require(formulastart[0] >= 0, "Invalid formula start.");
    for (int k = 0; k < nformulas; ++k) {
      // Strictly ascending starts give each formula at least one token. Together with the checks
      // above, this makes ntokens equal formulastart[nformulas], so the arrays are checked with
      // the count that is read.
      require(formulastart[k] < formulastart[k + 1], "Invalid formula start.");
    }
    requireArray(type, ntokens, "token types");
    requireArray(value, ntokens, "token values");
    // Made aside and moved in whole, which allocates nothing.
    std::map<int, std::vector<xprs_impl::Token>> formulas;
    for (int k = 0; k < nformulas; ++k) {
      // A row may get only one formula: it must have none stored and must not appear twice in this
      // call; the pair loop compares each row with all earlier ones.
      require(!prob->model.rows.formulas.contains(rowind[k]), "Row already has a formula.");
      for (int j = 0; j < k; ++j) {
        require(rowind[j] != rowind[k], "Row given twice.");
      }
      const auto& tokens = formulas[rowind[k]] = formulaTokens(formulastart, k, type, value);
      // Each formula is checked against the current column count; any failure drops the local map,
      // and the model is unchanged.
      validateFormula(tokens, columnCount(*prob));
    }
    requireModelChangeAllowed(*prob);
    ModelChange change(*prob);
    // Every key is new to the stored map, so merge moves every node in.
    prob->model.rows.formulas.merge(formulas);
    change.done();
  });
}

int XPRSaddsets64(XPRSprob prob, int nsets, xprs_int64_t nelems, const char* settype,
                  const xprs_int64_t* start, const int* colind, const double* refval) {
  CallRecord call("XPRSaddsets64", prob, Kind::Problem);
  call.integer("nsets", nsets).integer("nelems", nelems).chars("settype", settype, nsets);
  call.longs("start", start, nsets > 0 ? nsets + 1 : 0).ints("colind", colind, nelems);
  call.reals("refval", refval, nelems);
  return call.run([&] {
    liveProblem(prob);
    requireCount(nsets, "number of sets");
    requireCount(nelems, "number of set members");
    requireArray(settype, nsets, "set types");
    for (int i = 0; i < nsets; ++i) {
      // Set types are the characters '1' and '2'.
      requireTypeChar(settype[i], "12", "set type");
    }
    requireSetStarts(start, nsets, nelems);
    requireArray(colind, nelems, "column indices");
    requireArray(refval, nelems, "reference values");
    requireColumns(*prob, colind, nelems);
    // Members are checked after requireColumns, so only valid indices go into the hash sets.
    requireDistinctMembers(start, nsets, nelems, colind);
    requireNumbers(refval, nelems, "Reference value");
    requireModelChangeAllowed(*prob);
    // Made aside and moved in within the room made for them, which allocates nothing.
    std::vector<xprs_impl::Set> sets(static_cast<std::size_t>(nsets));
    for (int i = 0; i < nsets; ++i) {
      xprs_impl::Set& set = sets[static_cast<std::size_t>(i)];
      set.type = settype[i];
      auto [begin, end] = entriesOf(start, i, nsets, nelems);
      set.cols.assign(colind + begin, colind + end);
      set.weights.assign(refval + begin, refval + end);
    }
    auto& stored = prob->model.sets;
    // Room is made in the stored sets before the change begins; moving the built sets in then
    // needs no more room.
    makeRoom(stored, sets.size());
    ModelChange change(*prob);
    std::move(sets.begin(), sets.end(), std::back_inserter(stored));
    change.done();
  });
}

int XPRSsetindicators(XPRSprob prob, int nrows, const int* rowind, const int* colind,
                      const int* complement) {
  CallRecord call("XPRSsetindicators", prob, Kind::Problem);
  call.integer("nrows", nrows).ints("rowind", rowind, nrows).ints("colind", colind, nrows);
  call.ints("complement", complement, nrows);
  return call.run([&] {
    liveProblem(prob);
    requireCount(nrows, "number of rows");
    requireArray(rowind, nrows, "row indices");
    requireArray(colind, nrows, "column indices");
    requireArray(complement, nrows, "complement flags");
    requireRows(*prob, rowind, nrows);
    for (int i = 0; i < nrows; ++i) {
      // Complement must be -1, 0 or 1. For 0 the column is not checked, since the row loses its
      // indicator.
      require(complement[i] >= -1 && complement[i] <= 1, "Invalid complement flag.");
      if (complement[i] != 0) {
        requireColumn(*prob, colind[i]);
        requireBinary(*prob, colind[i]);
      }
    }
    requireModelChangeAllowed(*prob);
    // What each row is left with (complement 0: no indicator), the later of a row given twice.
    std::map<int, Indicator> given;
    for (int i = 0; i < nrows; ++i) {
      // insert_or_assign leaves the later entry of a row given twice, so one row ends with one
      // indicator.
      given.insert_or_assign(rowind[i], Indicator{colind[i], complement[i]});
    }
    ModelChange change(*prob);
    setIndicators(prob->model.rows.indicators, given);
    change.done();
  });
}

int XPRSgetrowtype(XPRSprob prob, char* rowtype, int first, int last) {
  CallRecord call("XPRSgetrowtype", prob, Kind::Problem);
  call.integer("first", first).integer("last", last);
  return call.run([&] {
    liveProblem(prob);
    // The caller's buffer must hold last - first + 1 characters; it is filled from index 0.
    require(first >= 0 && first <= last && last < rowCount(*prob), "Invalid row range.");
    require(rowtype != nullptr, "No row type array given.");
    // A read only, so no ModelChange is made; the journal records first and last but not the
    // buffer.
    for (int i = first; i <= last; ++i) {
      rowtype[i - first] = prob->model.rows.type[i];
    }
  });
}

}  // extern "C"
