#pragma once

// Whether a quadratic objective is convex for the sense it is optimised in: Q in 0.5 x'Qx must be
// positive semidefinite where it is minimised and negative semidefinite where it is maximised.

#include <vector>

#include <xprs_testapi.h>

namespace xprs_engine {

// terms name each unordered pair of columns once, as the stored objective does; sense is +1 where
// sense * Q is minimised (-1: maximised). Columns without terms play no part.
bool convexFor(const std::vector<xprs_test::QuadTerm>& terms, int sense);

}  // namespace xprs_engine
