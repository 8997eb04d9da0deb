#pragma once

// Several objectives are solved in priority order, highest first; objectives of one priority are
// blended by their weights. Each later solve holds the earlier blends within their tolerances.

#include <vector>

#include "column_model.h"

namespace xprs_engine {

struct ObjectiveGroup {
  std::vector<double> coefs;     // minimised: sense times the weighted sum
  double constant = 0.0;         // the same for the constant terms
  double quadraticWeight = 0.0;  // weight of objective 0, which alone carries the quadratic part
  double absTol = 0.0;
  double relTol = 0.0;
};

std::vector<ObjectiveGroup> objectiveGroups(const xprs_impl::StoredModel& model);

// Makes group the objective that model minimises; a group not needed again hands its
// coefficients over instead of leaving a copy beside the solver's.
void useObjective(ColumnModel& model, const xprs_impl::StoredModel& stored,
                  const ObjectiveGroup& group);
void useObjective(ColumnModel& model, const xprs_impl::StoredModel& stored, ObjectiveGroup&& group);

// Adds the row that keeps group's objective within its tolerances of the value it reached at x.
void holdObjective(ColumnModel& model, const ObjectiveGroup& group, const std::vector<double>& x);

}  // namespace xprs_engine
