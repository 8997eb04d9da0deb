#pragma once

// The size of the factorisation Clp's barrier computes for a convex QP, predicted before Clp
// orders it: the KKT system [Q + D, A'; A, -D] under an approximate minimum degree ordering
// (Eigen's, which sets dense rows aside as Clp's does), its factor's entries counted column by
// column on the elimination tree. The count stops past a given number of entries, so that a
// factor far beyond the budget costs no more than one within it; the figures are doubles, which
// do not overflow where Clp's count of a factor does.

#include <CoinPackedMatrix.hpp>

namespace xprs_engine {

struct FactorSize {
  double entries = 0.0;
  // Multiply-adds of one factorisation; infinite where the count stopped.
  double operations = 0.0;
  bool complete = true;  // false: the count stopped past the most entries asked for
};

FactorSize predictFactorSize(const CoinPackedMatrix& matrix, const CoinPackedMatrix& quadraticUpper,
                             double mostEntries);

}  // namespace xprs_engine
