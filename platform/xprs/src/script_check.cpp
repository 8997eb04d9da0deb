// Whether a scripted outcome can be the outcome of a problem's model: one value per column or row
// and indices within the model.

#include <algorithm>

#include "run.h"

namespace xprs_impl {
namespace {

// Checks a scripted run against a problem's model before it is used. scriptMismatch reads the
// model's column and row counts and evaluates every check into one array. It then returns the
// first message in that array's order, or nothing when all checks pass. An optional vector the run
// leaves out is never checked, so an absent solution or basis is not an error. Pool solutions and
// candidate events are gathered together so that one column check covers both.
std::string sizeMismatch(const char* what, std::size_t size, int expected, const char* items) {
  return std::string(what) + ": " + std::to_string(size) + " values for " +
         std::to_string(expected) + " " + items + ".";
}

template <typename T>
std::optional<std::string> checkSize(const std::optional<std::vector<T>>& values, const char* what,
                                     int expected, const char* items) {
  // A present vector must match exactly: 3 values in a 4-column model give "Solution: 3 values for
  // 4 columns."
  if (values && values->size() != static_cast<std::size_t>(expected)) {
    return sizeMismatch(what, values->size(), expected, items);
  }
  return std::nullopt;
}

std::optional<std::string> checkIndices(const std::vector<int>& indices, const char* what,
                                        int count) {
  for (int index : indices) {
    // Indices count from 0, so with count 5 both -1 and 5 fail, and the message names the first
    // bad index found.
    if (index < 0 || index >= count) {
      return std::string(what) + " index " + std::to_string(index) + " is outside the model.";
    }
  }
  return std::nullopt;
}

std::optional<std::string> checkBasis(const std::optional<std::vector<int>>& statuses) {
  // A status passes only inside the closed range from XPRS_BASIS_LOWER to XPRS_BASIS_FREE. The
  // message does not say which entry failed or which basis it came from.
  if (statuses && std::any_of(statuses->begin(), statuses->end(), [](int status) {
        return status < XPRS_BASIS_LOWER || status > XPRS_BASIS_FREE;
      })) {
    return std::string("Invalid basis status.");
  }
  return std::nullopt;
}

// Solutions handed to the pool or the enumeration handler.
std::optional<std::string> checkCandidates(const xprs_impl::Run& run, int ncols) {
  // The pointers point into run, so they are valid only while run is, which holds for this call.
  std::vector<const xprs_impl::Candidate*> candidates;
  for (const auto& solution : run.poolSolutions) {
    candidates.push_back(&solution);
  }
  for (const auto& event : run.events) {
    if (const auto* candidate = std::get_if<xprs_impl::Candidate>(&event)) {
      candidates.push_back(candidate);
    }
  }
  for (const auto* candidate : candidates) {
    // Only the length of x is checked. Pool solutions come before events, so the first candidate
    // of the wrong length decides the message.
    if (candidate->x.size() != static_cast<std::size_t>(ncols)) {
      return sizeMismatch("Pool solution", candidate->x.size(), ncols, "columns");
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> scriptMismatch(const xo_prob_struct& prob, const xprs_impl::Run& run) {
  const int ncols = columnCount(prob);
  const int nrows = rowCount(prob);
  // Every check runs before any is reported, so the order of this list decides which message comes
  // back: sizes, then basis values, then indices, then candidates.
  const std::optional<std::string> problems[] = {
      checkSize(run.x, "Solution", ncols, "columns"),
      checkSize(run.redCosts, "Reduced costs", ncols, "columns"),
      checkSize(run.colBasis, "Column basis", ncols, "columns"),
      checkSize(run.slacks, "Slacks", nrows, "rows"),
      checkSize(run.duals, "Duals", nrows, "rows"),
      checkSize(run.rowBasis, "Row basis", nrows, "rows"),
      checkBasis(run.colBasis),
      checkBasis(run.rowBasis),
      checkIndices(run.infeasibleCols, "Infeasible column", ncols),
      checkIndices(run.infeasibleRows, "Infeasible row", nrows),
      checkCandidates(run, ncols),
  };
  for (const auto& problem : problems) {
    if (problem) {
      return problem;
    }
  }
  return std::nullopt;
}

}  // namespace xprs_impl
