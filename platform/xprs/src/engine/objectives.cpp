// Objectives by priority: blends of equal priorities, and the rows that hold earlier blends.

#include "objectives.h"

#include <CoinFinite.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace xprs_engine {
namespace {

// What an objective without its own controls uses.
constexpr double kDefaultWeight = 1.0;
constexpr double kDefaultAbsTol = 1e-6;
constexpr double kDefaultRelTol = 1e-6;

template <typename Map, typename Value>
Value controlOr(const Map& controls, int control, Value fallback) {
  auto it = controls.find(control);
  return it != controls.end() ? static_cast<Value>(it->second) : fallback;
}

double valueAt(const ObjectiveGroup& group, const std::vector<double>& x) {
  double value = 0.0;
  for (std::size_t j = 0; j < group.coefs.size(); ++j) {
    value += group.coefs[j] * x[j];
  }
  return value;
}

}  // namespace

std::vector<ObjectiveGroup> objectiveGroups(const xprs_impl::StoredModel& model) {
  // Higher priorities first.
  std::map<int, ObjectiveGroup, std::greater<>> groups;
  for (std::size_t k = 0; k < model.objectives.size(); ++k) {
    const auto& objective = model.objectives[k];
    const int priority = controlOr(objective.intControls, XPRS_OBJECTIVE_PRIORITY, 0);
    const double weight = controlOr(objective.dblControls, XPRS_OBJECTIVE_WEIGHT, kDefaultWeight);
    ObjectiveGroup& group = groups[priority];
    group.coefs.resize(model.columns.size(), 0.0);
    for (std::size_t j = 0; j < objective.coefs.size() && j < group.coefs.size(); ++j) {
      group.coefs[j] += model.sense * weight * objective.coefs[j];
    }
    group.constant -= model.sense * weight * objective.negatedConstant;
    if (k == 0) {
      group.quadraticWeight = model.sense * weight;
    }
    group.absTol = std::max(
        group.absTol, controlOr(objective.dblControls, XPRS_OBJECTIVE_ABSTOL, kDefaultAbsTol));
    group.relTol = std::max(
        group.relTol, controlOr(objective.dblControls, XPRS_OBJECTIVE_RELTOL, kDefaultRelTol));
  }
  std::vector<ObjectiveGroup> ordered;
  for (auto& [priority, group] : groups) {
    ordered.push_back(std::move(group));
  }
  return ordered;
}

namespace {

// All of group but its coefficients.
void useObjectiveTerms(ColumnModel& model, const xprs_impl::StoredModel& stored,
                       const ObjectiveGroup& group) {
  model.constant = group.constant;
  model.sense = stored.sense;
  model.quadratic = CoinPackedMatrix();
  if (stored.quadObjective.empty() || group.quadraticWeight == 0.0) {
    return;
  }
  // Stored terms name each unordered pair once with the first column not above the second: the
  // upper triangle of the symmetric Q in 0.5 x'Qx, which is what Clp takes. Each term goes into
  // its column's place: CoinPackedMatrix's constructor from triplets drops values below 1e-10,
  // which are whole terms of an objective given at a small scale.
  std::vector<int> count(static_cast<std::size_t>(model.ncols), 0);
  for (const auto& term : stored.quadObjective) {
    ++count[static_cast<std::size_t>(std::max(term.col1, term.col2))];
  }
  std::vector<CoinBigIndex> starts(static_cast<std::size_t>(model.ncols) + 1, 0);
  for (std::size_t j = 0; j < count.size(); ++j) {
    starts[j + 1] = starts[j] + count[j];
  }
  std::vector<int> rows(stored.quadObjective.size());
  std::vector<double> values(stored.quadObjective.size());
  std::vector<CoinBigIndex> next(starts.begin(), starts.end() - 1);
  for (const auto& term : stored.quadObjective) {
    const auto at =
        static_cast<std::size_t>(next[static_cast<std::size_t>(std::max(term.col1, term.col2))]++);
    rows[at] = std::min(term.col1, term.col2);
    values[at] = group.quadraticWeight * term.coef;
  }
  model.quadratic =
      CoinPackedMatrix(true, model.ncols, model.ncols, static_cast<CoinBigIndex>(values.size()),
                       values.data(), rows.data(), starts.data(), count.data());
}

}  // namespace

void useObjective(ColumnModel& model, const xprs_impl::StoredModel& stored,
                  const ObjectiveGroup& group) {
  model.objective = group.coefs;
  useObjectiveTerms(model, stored, group);
}

void useObjective(ColumnModel& model, const xprs_impl::StoredModel& stored,
                  ObjectiveGroup&& group) {
  model.objective = std::move(group.coefs);
  useObjectiveTerms(model, stored, group);
}

void holdObjective(ColumnModel& model, const ObjectiveGroup& group, const std::vector<double>& x) {
  const double reached = valueAt(group, x);
  const double slack = std::max(group.absTol, group.relTol * std::abs(reached + group.constant));
  std::vector<int> cols;
  std::vector<double> coefs;
  for (std::size_t j = 0; j < group.coefs.size(); ++j) {
    if (group.coefs[j] != 0.0) {
      cols.push_back(static_cast<int>(j));
      coefs.push_back(group.coefs[j]);
    }
  }
  model.addRow(cols, coefs, -COIN_DBL_MAX, reached + slack);
}

}  // namespace xprs_engine
