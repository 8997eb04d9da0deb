#pragma once

// A MIP search's verdict as the engine reports it. Cbc's preprocessing and its root LP call some
// feasible models infeasible, some unbounded ones infeasible and some bounded ones unbounded, and
// a point mapped back from the preprocessed model can fail the model's check. So a search that
// ends infeasible or unbounded has its verdict confirmed without preprocessing: by the LP
// relaxation's certified verdict (infeasible proves the MIP infeasible; unbounded proves the MIP
// unbounded once an integer point is found), else by a search without preprocessing. A search
// whose answer fails the check is run again without preprocessing. An infeasible or unbounded
// outcome carries no point.

#include <functional>

#include "progress.h"
#include "settings.h"
#include "solvers.h"

namespace xprs_engine {

// One branch and bound of model with settings, its events told through progress.
using MipSearch = std::function<Solved(const ColumnModel&, const Settings&, Progress&)>;
// The certified verdict of model's LP relaxation (solveLp), the model left as it is.
using LpRelaxation = std::function<Solved(ColumnModel&, const Settings&, Progress&)>;

// What a MIP run confirms its verdicts with: the search, the relaxation, and the run's events,
// which the steps that only confirm (the relaxation, a search for any integer point) do not tell
// the caller of but for check-time calls and the stop poll.
struct MipRun {
  MipSearch search;
  LpRelaxation relaxation;
  RunEvents& events;
  Listeners listeners;
};

// The search of model with settings (presolve on runs Cbc's preprocessing), its verdict confirmed;
// model is left as it is. The nodes and iterations of every step add up; the steps share the time,
// node and iteration limits.
Solved solveMipConfirmed(const MipRun& run, ColumnModel& model, const Settings& settings,
                         Progress& progress);

}  // namespace xprs_engine
