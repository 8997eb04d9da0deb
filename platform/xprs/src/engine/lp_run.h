#pragma once

// An LP run as the clp program runs one, and the proof of the verdict it gives.

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "column_model.h"
#include "lp_certificate.h"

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

// The model Clp holds, as the proofs read it; rows named as the caller numbers them. Valid while
// both live.
LinearView linearView(const ClpSimplex& simplex, const ColumnModel& model);

// Why the point of the run does not satisfy the model Clp holds (the translated rows and bounds as
// given, unscaled), if it does not. A row's tolerance is relative to its bound and to the
// magnitude of the terms its activity sums.
std::optional<std::string> lpPointFailure(const ClpSimplex& simplex, const ColumnModel& model);

// The bounds of a direction's entries from the bounds of the values they move: 0 towards a finite
// bound, step towards an infinite one (lower first, upper second).
std::pair<std::vector<double>, std::vector<double>> recessionBounds(const double* lower,
                                                                    const double* upper, int count,
                                                                    double step);

// After a run: the verdict it gives (optimal, infeasible, unbounded) stands where its proof holds
// in the model Clp was given (lp_certificate.h). Where it does not, the model is solved again from
// the slack basis in other ways (costs brought to 1 where they are far from it; presolve the other
// way; scaling off; both; the dual and the primal simplex without presolve, which leave Clp's rays;
// tighter tolerances), and then without its objective, which tells infeasible (proved by Clp's ray
// or by the rows made elastic) from feasible; from a point that satisfies the rows, the directions
// the model allows tell unbounded from bounded, and a bounded model is solved from that point. The
// simplex is left with the run whose verdict proves, or one that a limit or an interrupt stopped
// (the iterations of every run add up, within the caller's limit). Returns why no verdict proves
// where none does, in the engine's words.
std::optional<std::string> proveVerdict(ClpSimplex& simplex, const ColumnModel& model,
                                        ClpSolve::SolveType method, bool presolve);

}  // namespace xprs_engine
