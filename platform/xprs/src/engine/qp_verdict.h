#pragma once

// The infeasible and unbounded verdicts of a convex QP, each standing only with its proof in the
// model as given. A QP is feasible exactly where its linear rows and bounds are: the LP with those
// rows and bounds and no objective is solved and its verdict proved as an LP's (lp_run.h), so
// infeasible stands with Farkas multipliers. A feasible QP is unbounded exactly where a direction
// d the rows and bounds allow has Qd = 0 and c'd < 0 (with Q positive semidefinite, d'Qd = 0 only
// where Qd = 0): an LP over such directions finds one, and the point and the direction are both
// checked (lp_certificate.h). The LPs run in the engine's process, within the run's limits.

#include <ClpSimplex.hpp>

#include <optional>
#include <string>
#include <vector>

#include "column_model.h"
#include "solvers.h"

namespace xprs_engine {

struct QpVerdict {
  Found found = Found::None;  // Infeasible or Unbounded where proved, else None
  Stop stop = Stop::Normal;   // a limit or an interrupt that ended the search for a proof
  std::vector<double> point;  // for Unbounded: the feasible point the ray starts from
  // Why the verdict the methods gave does not prove, in the engine's words, where none does.
  std::optional<std::string> failure;
};

// The verdict that proves, where the quadratic methods reached no optimum of the QP in simplex
// (as loaded, with its limits and event handler): claimed is Clp's verdict, Infeasible, Unbounded
// or None. A feasible model without a ray has an optimum: no verdict then, and a failure only
// where Clp claimed one.
QpVerdict proveQpVerdict(const ClpSimplex& simplex, const ColumnModel& model, Found claimed);

}  // namespace xprs_engine
