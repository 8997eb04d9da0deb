#pragma once

#include "dvn/xpress/xprs_api.h"

namespace dvn {

// The enumeration handler that solve gives the solution enumerator; context is the address of
// the enumerator's EnumContext. Once the pool holds *maxSolutions solutions it culls stored
// solutions (by objective, by diversity, or one by objective as a fallback) and raises the
// reject and cutoff flags as needed; after EnumContext::maxCullRounds rounds it stops the
// optimisation instead. Returns 1 when an optimiser call failed (or a message could not be
// sent), else 0; the flags are only ever set to 1, never cleared. Throws nothing.
int solEnumHandler(XPRSsolenum mse, XPRSprob prob, XPRSsolpool msp, void* context,
                   int* maxSolutions, const double* x, int ncols, double objective,
                   double* modifiedObjective, int* reject, int* updateCutoff);

}  // namespace dvn
