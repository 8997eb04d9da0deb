#pragma once

// Columns that no value fits and rows that no activity meets: a column whose lower bound lies above
// its upper one, a row that asks for an infinite activity or whose lower bound lies above its upper
// one, a row without terms whose bounds exclude 0. Such a model is infeasible before any search
// starts; Clp and Cbc stop the process on an assertion over some of them, so they never see it.

#include <vector>

#include "column_model.h"

namespace xprs_engine {

struct EmptyDomains {
  std::vector<int> cols;
  std::vector<int> rows;  // rows of the stored model

  bool any() const { return !cols.empty() || !rows.empty(); }
};

// An indicator row that can never hold only forces its indicator to the value that leaves the row
// inactive: such rows are freed and their indicator columns fixed here. What is left empty then
// is returned.
EmptyDomains settleEmptyDomains(ColumnModel& model, const xprs_impl::StoredModel& stored);

}  // namespace xprs_engine
