// Coefficients the engine refuses before it solves, and objective values it does not report.

#include "data_limits.h"

#include <cmath>

namespace xprs_engine {
namespace {

using xprs_impl::columnName;
using xprs_impl::kCoefficientLimitText;
using xprs_impl::numberText;
using xprs_impl::rowName;

// Objectives are scanned in order, and each one column by column. So the first objective, then its
// lowest column, whose coefficient is not within the infinity is the one reported.
std::optional<std::string> refusedInObjectives(const xprs_impl::StoredModel& model) {
  for (std::size_t k = 0; k < model.objectives.size(); ++k) {
    const auto& objective = model.objectives[k];
    for (std::size_t j = 0; j < objective.coefs.size(); ++j) {
      const double coef = objective.coefs[j];
      if (withinInfinity(coef)) {
        continue;
      }
      return xprs_impl::objectiveCoefficientText(model, k, j, coef);
    }
  }
  return std::nullopt;
}

// Objectives blended by their weights, as the solver gets them; sense back to the caller's.
std::optional<std::string> refusedInBlends(const xprs_impl::StoredModel& model,
                                           const std::vector<ObjectiveGroup>& groups) {
  for (const ObjectiveGroup& group : groups) {
    for (std::size_t j = 0; j < group.coefs.size(); ++j) {
      if (!withinInfinity(group.coefs[j])) {
        // The blended coefficient is multiplied by model.sense only for the message. The check
        // itself reads the group's value, whose magnitude the sign does not change.
        return "The weighted objectives give column " + columnName(model, j) + " the coefficient " +
               numberText(model.sense * group.coefs[j]) + kCoefficientLimitText;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> refusedInRows(const xprs_impl::StoredModel& model) {
  const auto& rows = model.rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto cols = rows.entries.cols(i);
    const auto coefs = rows.entries.coefs(i);
    // Coefficients are read through the row's own column list, so the reported column is cols[k],
    // not k.
    for (std::size_t k = 0; k < coefs.size(); ++k) {
      if (!withinInfinity(coefs[k])) {
        return xprs_impl::rowCoefficientText(model, i, static_cast<std::size_t>(cols[k]), coefs[k]);
      }
    }
  }
  return std::nullopt;
}

// Objective 0's terms, stored and as its weight scales them.
std::optional<std::string> refusedInQuadratic(const xprs_impl::StoredModel& model,
                                              const std::vector<ObjectiveGroup>& groups) {
  // weight sums every group's absolute quadratic weight. It is never less than any single group's
  // weight, so no group's scaled terms escape the check.
  double weight = 0.0;
  for (const ObjectiveGroup& group : groups) {
    weight += std::abs(group.quadraticWeight);
  }
  for (const auto& term : model.quadObjective) {
    const double handed = weight * term.coef;
    // A term passes only when its stored coefficient is within the infinity and, where some group
    // weights it, its scaled value is too. For example, a stored 1e19 with weight 20 is handed
    // over as 2e20 and refused.
    if (withinInfinity(term.coef) && (weight == 0.0 || withinInfinity(handed))) {
      continue;
    }
    // A stored coefficient already beyond the limit is shown as stored; otherwise the scaled value
    // that crossed the limit is shown.
    const double shown = withinInfinity(term.coef) ? handed : term.coef;
    return xprs_impl::quadraticObjectiveText(model, static_cast<std::size_t>(term.col1),
                                             static_cast<std::size_t>(term.col2), shown);
  }
  return std::nullopt;
}

// The stored row whose big-M form holds translated row r: the lower sides of indicator rows with
// two finite sides follow the stored rows in their order.
std::size_t storedRowOf(const ColumnModel& model, const xprs_impl::StoredModel& stored, int r) {
  const auto i = static_cast<std::size_t>(model.storedRow(r));
  const std::size_t nrows = stored.rows.size();
  if (i < nrows) {
    return i;
  }
  // Translated rows at nrows and above count the extra lower sides. side walks the indicator rows
  // and increments only for those with both sides finite, since && stops before side++ otherwise.
  // With nrows 10, i 11 names the second such indicator row.
  std::size_t side = nrows;
  for (const auto& entry : stored.rows.indicators) {
    const auto row = static_cast<std::size_t>(entry.first);
    const Bounds bounds = rowBounds(stored.rows.view(row));
    if (withinInfinity(bounds.lower) && withinInfinity(bounds.upper) && side++ == i) {
      return row;
    }
  }
  // An index matched by no indicator row is returned unchanged.
  return i;
}

}  // namespace

std::optional<std::string> refusedBigM(const ColumnModel& model,
                                       const xprs_impl::StoredModel& stored) {
  const CoinPackedMatrix& matrix = model.matrix;
  const double* elements = matrix.getElements();
  const int* rows = matrix.getIndices();
  for (int j = 0; j < matrix.getNumCols(); ++j) {
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    // Each column's entries run from its start for its own length, since a packed matrix may leave
    // gaps between columns.
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      if (withinInfinity(elements[k])) {
        continue;
      }
      // The translated row index is mapped back, so the message names the stored indicator row
      // rather than a translated one.
      const std::size_t row = storedRowOf(model, stored, rows[k]);
      return "The big-M form of indicator row " + rowName(stored, row) + " needs the coefficient " +
             numberText(elements[k]) + " for column " +
             columnName(stored, static_cast<std::size_t>(j)) + kCoefficientLimitText;
    }
  }
  return std::nullopt;
}

std::optional<std::string> refusedCoefficient(const xprs_impl::StoredModel& model,
                                              const std::vector<ObjectiveGroup>& groups) {
  // Checks run in a fixed order and the first reason wins: objectives, then their blends, then
  // rows, then quadratic terms.
  if (auto reason = refusedInObjectives(model)) {
    return reason;
  }
  if (auto reason = refusedInBlends(model, groups)) {
    return reason;
  }
  if (auto reason = refusedInRows(model)) {
    return reason;
  }
  return refusedInQuadratic(model, groups);
}

// The value is shown as the solution gave it, so the caller sees how far beyond 1e20 it lies.
std::string objectiveBeyondInfinityText(double value) {
  return "The objective value " + numberText(value) +
         " of the solution found is beyond 1e20, the optimiser's infinity; the solution is not "
         "reported.";
}

}  // namespace xprs_engine
