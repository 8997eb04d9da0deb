#pragma once

// The stored model as COIN-OR takes it: bounds and rows with COIN-OR's infinity, a column-ordered
// matrix, integer marks, semi-continuous columns, sets and a quadratic objective, always minimised.

#include <CoinPackedMatrix.hpp>

#include <optional>
#include <string>
#include <vector>

#include "deadline.h"
#include "objects.h"

namespace xprs_engine {

// x = 0 or lower <= x <= upper.
struct SemiContinuous {
  int col = 0;
  double lower = 0.0;
  double upper = 0.0;
};

// Members ordered by weight.
struct ColumnSet {
  int type = 1;
  std::vector<int> cols;
  std::vector<double> weights;
};

// Two stored rows with the same entries, a'x >= l and a'x <= u with l < u, next to each other:
// the way a caller whose rows cannot carry a range lays one out. The solvers take them as one
// ranged row, and no row in the second one's place: an empty free row there would lead Clp's
// presolve to call some unbounded models optimal or infeasible.
struct RangePair {
  int lowerRow;  // a'x >= l
  int upperRow;  // a'x <= u

  int merged() const { return lowerRow < upperRow ? lowerRow : upperRow; }
  int emptied() const { return lowerRow < upperRow ? upperRow : lowerRow; }
};

struct ColumnModel {
  int ncols = 0;
  int nrows = 0;                      // rows of the stored model
  std::vector<RangePair> rangePairs;  // in the order of their rows
  std::vector<double> colLower, colUpper;
  std::vector<double> rowLower, rowUpper;
  CoinPackedMatrix matrix;  // column-ordered
  std::vector<char> integer;
  std::vector<SemiContinuous> semiContinuous;
  std::vector<ColumnSet> sets;

  // The objective being minimised: sense times what the caller asked for, and its constant.
  std::vector<double> objective;
  double constant = 0.0;
  int sense = 1;
  CoinPackedMatrix quadratic;  // upper triangle of Q in 0.5 x'Qx, column-ordered; empty when none

  bool isMip() const;
  bool hasQuadratic() const { return quadratic.getNumElements() > 0; }
  void addRow(const std::vector<int>& cols, const std::vector<double>& coefs, double lower,
              double upper);
  // The objective's value as the caller counts it, from a value of the minimised objective.
  double callerObjective(double minimised) const { return sense * (minimised + constant); }
  // The translated rows start with those of the stored rows, in their order, a pair's two in one;
  // the rows the translation adds follow from firstAddedRow() on.
  int firstAddedRow() const { return nrows - static_cast<int>(rangePairs.size()); }
  // The translated row that holds stored row i.
  int translatedRow(int i) const;
  // The stored row that translated row r holds, the lower-numbered of a pair; rows the
  // translation added count on from nrows. Inline: the MIP module names rows too.
  int storedRow(int r) const {
    if (r >= firstAddedRow()) {
      return r + static_cast<int>(rangePairs.size());
    }
    // Pair k's ranged row is translated row merged() - k; the pairs before r shift it by one each.
    std::size_t low = 0;
    std::size_t high = rangePairs.size();
    while (low < high) {
      const std::size_t mid = (low + high) / 2;
      if (rangePairs[mid].merged() - static_cast<int>(mid) < r) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return r + static_cast<int>(low);
  }
  // Translated row r as the caller numbers it, for messages.
  std::string rowLabel(int r) const {
    return r >= firstAddedRow() ? "a row the engine added" : "row " + std::to_string(storedRow(r));
  }
  // Basis codes of the stored rows for the translated ones: a ranged row takes the code of
  // whichever of its pair is not basic.
  std::vector<int> joinRangePairs(const std::vector<int>& storedCodes) const;
  // Basis codes and duals of the translated rows of the stored ones (duals may be empty) for the
  // stored rows: the row of a pair at whose bound the ranged row sits takes its code and dual, the
  // other is basic with dual 0, as each would be if the solver had solved the two.
  void separateRangePairs(std::vector<int>& rowCodes, std::vector<double>& duals) const;
};

// The entries of one row where they are kept.
struct RowSpan {
  const int* cols;
  const double* coefs;
  std::size_t size;
};

// Fills matrix with rows, column-ordered, in two passes over their entries: one counts the entries
// of each column, one puts each in its place. The matrix takes the arrays over; it is filled in
// place because CoinPackedMatrix copies where it could move.
void assignColumnOrdered(CoinPackedMatrix& matrix, int ncols, const std::vector<RowSpan>& rows);

// A stored value with COIN-OR's infinity: the stored model takes 1e20 and beyond as infinite.
double coinValue(double stored);

struct Bounds {
  double lower;
  double upper;
};

// The least and greatest activity a stored row allows, with COIN-OR's infinity.
Bounds rowBounds(const xprs_impl::RowView& row);

// Integer or semi-continuous columns, sets or indicators.
bool hasDiscreteEntities(const xprs_impl::StoredModel& model);

// Why the engine cannot solve the model, if it cannot.
std::optional<std::string> unsolvable(const xprs_impl::StoredModel& model);

// The columns with their types and the sets, without rows; objectives.h sets the objective.
ColumnModel translateColumns(const xprs_impl::StoredModel& model);

// Integer columns take whole values only: their bounds, and the ranges of semi-integer columns,
// are rounded inward to whole numbers, a bound within tolerance of a whole number to that number.
// A semi-integer range left empty leaves the column zero; a column whose bounds cross is left so,
// for settleEmptyDomains to find.
void roundIntegerBounds(ColumnModel& model, double tolerance);

// The stored rows, indicator rows in big-M form, built into one column-ordered matrix at once;
// range pairs (see RangePair) become ranged rows.
// Returns false, with no rows added, when the deadline passed first.
bool translateRows(ColumnModel& model, const xprs_impl::StoredModel& stored,
                   const Deadline& deadline);

// The matrix translateRows makes of a model without indicators, in matrix's place.
void translateMatrix(CoinPackedMatrix& matrix, int ncols, const xprs_impl::StoredModel& stored);

}  // namespace xprs_engine
