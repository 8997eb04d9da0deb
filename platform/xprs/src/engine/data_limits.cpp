// Coefficients the engine refuses before it solves, and objective values it does not report.

#include "data_limits.h"

#include <charconv>
#include <cmath>

namespace xprs_engine {
namespace {

constexpr double kInfinity = 1e20;
constexpr const char* kLimitText = "; coefficients must be smaller than 1e20 in magnitude.";

// The shortest text that reads back as value.
std::string numberText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string nameOr(std::string_view name, const char* kind, std::size_t index) {
  return name.empty() ? kind + std::to_string(index) : std::string(name);
}

std::string columnName(const xprs_impl::StoredModel& model, std::size_t col) {
  return nameOr(model.columns.names[col], "C", col);
}

std::optional<std::string> refusedInObjectives(const xprs_impl::StoredModel& model) {
  for (std::size_t k = 0; k < model.objectives.size(); ++k) {
    const auto& objective = model.objectives[k];
    for (std::size_t j = 0; j < objective.coefs.size(); ++j) {
      const double coef = objective.coefs[j];
      if (withinInfinity(coef)) {
        continue;
      }
      if (k == 0) {
        return "Column " + columnName(model, j) + " has the objective coefficient " +
               numberText(coef) + kLimitText;
      }
      return "Objective " + nameOr(objective.name, "", k) + " has the coefficient " +
             numberText(coef) + " for column " + columnName(model, j) + kLimitText;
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
        return "The weighted objectives give column " + columnName(model, j) + " the coefficient " +
               numberText(model.sense * group.coefs[j]) + kLimitText;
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
    for (std::size_t k = 0; k < coefs.size(); ++k) {
      if (!withinInfinity(coefs[k])) {
        return "Row " + nameOr(rows.names[i], "R", i) + " has the coefficient " +
               numberText(coefs[k]) + " for column " +
               columnName(model, static_cast<std::size_t>(cols[k])) + kLimitText;
      }
    }
  }
  return std::nullopt;
}

// Objective 0's terms, stored and as its weight scales them.
std::optional<std::string> refusedInQuadratic(const xprs_impl::StoredModel& model,
                                              const std::vector<ObjectiveGroup>& groups) {
  double weight = 0.0;
  for (const ObjectiveGroup& group : groups) {
    weight += std::abs(group.quadraticWeight);
  }
  for (const auto& term : model.quadObjective) {
    const double handed = weight * term.coef;
    if (withinInfinity(term.coef) && (weight == 0.0 || withinInfinity(handed))) {
      continue;
    }
    const double shown = withinInfinity(term.coef) ? handed : term.coef;
    return "The quadratic objective has the coefficient " + numberText(shown) + " for columns " +
           columnName(model, static_cast<std::size_t>(term.col1)) + " and " +
           columnName(model, static_cast<std::size_t>(term.col2)) + kLimitText;
  }
  return std::nullopt;
}

// The stored row whose big-M form holds translated row i: a stored row keeps its index, and the
// lower sides of indicator rows with two finite sides follow the stored rows in their order.
std::size_t storedRowOf(const xprs_impl::StoredModel& stored, std::size_t i) {
  const std::size_t nrows = stored.rows.size();
  if (i < nrows) {
    return i;
  }
  std::size_t side = nrows;
  for (const auto& entry : stored.rows.indicators) {
    const auto row = static_cast<std::size_t>(entry.first);
    const Bounds bounds = rowBounds(stored.rows.view(row));
    if (withinInfinity(bounds.lower) && withinInfinity(bounds.upper) && side++ == i) {
      return row;
    }
  }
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
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      if (withinInfinity(elements[k])) {
        continue;
      }
      const std::size_t row = storedRowOf(stored, static_cast<std::size_t>(rows[k]));
      return "The big-M form of indicator row " + nameOr(stored.rows.names[row], "R", row) +
             " needs the coefficient " + numberText(elements[k]) + " for column " +
             columnName(stored, static_cast<std::size_t>(j)) + kLimitText;
    }
  }
  return std::nullopt;
}

bool withinInfinity(double value) {
  return std::abs(value) < kInfinity;
}

std::optional<std::string> refusedCoefficient(const xprs_impl::StoredModel& model,
                                              const std::vector<ObjectiveGroup>& groups) {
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

std::string objectiveBeyondInfinityText(double value) {
  return "The objective value " + numberText(value) +
         " of the solution found is beyond 1e20, the optimiser's infinity; the solution is not "
         "reported.";
}

}  // namespace xprs_engine
