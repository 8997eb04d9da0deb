#pragma once

// An LP run as the clp program runs one, and the check of the point it calls optimal.

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>

#include <optional>
#include <string>

#include "column_model.h"

namespace xprs_engine {

// The settings the clp program gives the model where they differ from the library's defaults,
// for a run of the given method.
void setAsClpProgram(ClpSimplex& simplex, ClpSolve::SolveType method);

// The options the clp program's -solve (automatic), -dualSimplex or -primalSimplex hands Clp's
// initialSolve, with presolve on or off.
ClpSolve clpProgramOptions(ClpSolve::SolveType method, bool presolve);

// The clp program's -solve solves the dual of a model of at least 50,000 rows and no more than a
// fifth as many columns, as long as it has few ranges, and takes the primal solution back from it.
// Returns false, having run nothing, where it would not; the run's limits and handlers carry over.
bool solveDualised(ClpSimplex& simplex, ClpSolve options);

// Why the point of the run does not satisfy the model Clp holds (the translated rows and bounds as
// given, unscaled), if it does not. A row's tolerance is relative to its bound and to the
// magnitude of the terms its activity sums.
std::optional<std::string> lpPointFailure(const ClpSimplex& simplex, const ColumnModel& model);

// After a run that called its point optimal: while the point fails the check, solves again from
// the slack basis in other ways (scaling off; presolve the other way; both), until a point passes
// or a run ends otherwise than optimal. Returns why the last point fails where every way ends so.
// The iterations of every run add up.
std::optional<std::string> confirmOptimum(ClpSimplex& simplex, const ColumnModel& model,
                                          ClpSolve::SolveType method, bool presolve);

}  // namespace xprs_engine
