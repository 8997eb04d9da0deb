// Results of the last optimisation: solution vectors, basis and infeasibilities.

#include <algorithm>

#include "journal.h"

using namespace xprs_impl;

namespace {

using Vector = std::optional<std::vector<double>> xprs_impl::Results::*;

// Copies items first .. last of a result vector that holds one value per column or row; the
// status tells whether the last optimisation left values for the current model.
void readVector(XPRSprob prob, Vector vector, int count, int* status, double* x, int first,
                int last) {
  // The range is checked against the current model's column or row count before the values are
  // looked at, so a bad range fails even when no values exist. Example: with count 5, first 0 and
  // last 4 pass, while last 5 fails.
  require(first >= 0 && first <= last && last < count, "Invalid index range.");
  // The member pointer picks which of the optional result vectors this call reads.
  const auto& values = prob->results.*vector;
  if (status != nullptr) {
    *status = values ? 1 : 0;
  }
  // When no values are stored, status reports 0 and x is left untouched, yet the call still
  // succeeds.
  if (!values || x == nullptr) {
    return;
  }
  std::copy(values->begin() + first, values->begin() + last + 1, x);
}

int vectorCall(const char* function, XPRSprob prob, Vector vector, bool perColumn, int* status,
               double* x, int first, int last) {
  CallRecord call(function, prob, Kind::Problem);
  call.integer("first", first).integer("last", last);
  return call.run([&] {
    liveProblem(prob);
    // perColumn chooses whether the bound is the column count or the row count.
    int count = perColumn ? columnCount(*prob) : rowCount(*prob);
    readVector(prob, vector, count, status, x, first, last);
  });
}

const std::vector<int>& basisOf(XPRSprob prob, bool rows) {
  const auto& statuses = rows ? prob->results.rowBasis : prob->results.colBasis;
  // A missing basis fails the whole call.
  require(statuses.has_value(), "No basis is available.");
  return *statuses;
}

void copyIndices(const std::vector<int>& indices, int* out) {
  if (out != nullptr) {
    std::copy(indices.begin(), indices.end(), out);
  }
}

}  // namespace

extern "C" {

int XPRSgetsolution(XPRSprob prob, int* status, double* x, int first, int last) {
  return vectorCall("XPRSgetsolution", prob, &Results::x, true, status, x, first, last);
}

int XPRSgetredcosts(XPRSprob prob, int* status, double* x, int first, int last) {
  return vectorCall("XPRSgetredcosts", prob, &Results::redCosts, true, status, x, first, last);
}

int XPRSgetslacks(XPRSprob prob, int* status, double* x, int first, int last) {
  return vectorCall("XPRSgetslacks", prob, &Results::slacks, false, status, x, first, last);
}

int XPRSgetduals(XPRSprob prob, int* status, double* x, int first, int last) {
  return vectorCall("XPRSgetduals", prob, &Results::duals, false, status, x, first, last);
}

int XPRSgetbasis(XPRSprob prob, int* rowstat, int* colstat) {
  return CallRecord("XPRSgetbasis", prob, Kind::Problem).run([&] {
    liveProblem(prob);
    if (rowstat != nullptr) {
      // Exactly rowCount entries are copied. The row basis is fetched only when rowstat is given,
      // so a call that asks only for columns fails only when the column basis is missing.
      std::copy_n(basisOf(prob, true).begin(), rowCount(*prob), rowstat);
    }
    if (colstat != nullptr) {
      std::copy_n(basisOf(prob, false).begin(), columnCount(*prob), colstat);
    }
  });
}

int XPRSgetbasisval(XPRSprob prob, int row, int col, int* rowstat, int* colstat) {
  CallRecord call("XPRSgetbasisval", prob, Kind::Problem);
  call.integer("row", row).integer("col", col);
  return call.run([&] {
    liveProblem(prob);
    if (rowstat != nullptr) {
      // An index is checked only for an output that was asked for, so row goes unchecked when
      // rowstat is null.
      requireRow(*prob, row);
      *rowstat = basisOf(prob, true)[row];
    }
    if (colstat != nullptr) {
      requireColumn(*prob, col);
      *colstat = basisOf(prob, false)[col];
    }
  });
}

int XPRSgetscaledinfeas(XPRSprob prob, int* ncolprimal, int* nrowprimal, int* ncoldual,
                        int* nrowdual, int* colprimal, int* rowprimal, int* coldual, int* rowdual) {
  return CallRecord("XPRSgetscaledinfeas", prob, Kind::Problem).run([&] {
    liveProblem(prob);
    // Infeasibilities need results from an optimisation run since the model last changed.
    require(prob->results.available, "No optimisation has run since the model last changed.");
    const auto& results = prob->results;
    if (ncolprimal != nullptr) {
      *ncolprimal = static_cast<int>(results.infeasibleCols.size());
    }
    if (nrowprimal != nullptr) {
      *nrowprimal = static_cast<int>(results.infeasibleRows.size());
    }
    // The dual counts are always reported as 0, and the dual arrays are never written.
    if (ncoldual != nullptr) {
      *ncoldual = 0;
    }
    if (nrowdual != nullptr) {
      *nrowdual = 0;
    }
    // Each output array must hold as many entries as the count reported for it.
    copyIndices(results.infeasibleCols, colprimal);
    copyIndices(results.infeasibleRows, rowprimal);
    (void)coldual;
    (void)rowdual;
  });
}

}  // extern "C"
