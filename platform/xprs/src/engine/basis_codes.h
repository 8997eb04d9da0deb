#pragma once

// The optimiser's basis codes against Clp's statuses. Clp describes a row by its activity; the
// optimiser by its slack, so a row at its upper bound has its slack at the slack's lower bound.

#include <ClpSimplex.hpp>

#include "xprs.h"

namespace xprs_engine {

inline int columnCode(ClpSimplex::Status status) {
  switch (status) {
    case ClpSimplex::basic:
      return XPRS_BASIS_BASIC;
    case ClpSimplex::atUpperBound:
      return XPRS_BASIS_UPPER;
    case ClpSimplex::atLowerBound:
    case ClpSimplex::isFixed:
      return XPRS_BASIS_LOWER;
    default:
      return XPRS_BASIS_FREE;
  }
}

inline int rowCode(ClpSimplex::Status status) {
  switch (status) {
    case ClpSimplex::basic:
      return XPRS_BASIS_BASIC;
    case ClpSimplex::atUpperBound:
    case ClpSimplex::isFixed:
      return XPRS_BASIS_LOWER;
    case ClpSimplex::atLowerBound:
      return XPRS_BASIS_UPPER;
    default:
      return XPRS_BASIS_FREE;
  }
}

inline ClpSimplex::Status columnStatus(int code) {
  switch (code) {
    case XPRS_BASIS_BASIC:
      return ClpSimplex::basic;
    case XPRS_BASIS_UPPER:
      return ClpSimplex::atUpperBound;
    case XPRS_BASIS_LOWER:
      return ClpSimplex::atLowerBound;
    default:
      return ClpSimplex::superBasic;
  }
}

inline ClpSimplex::Status rowStatus(int code) {
  switch (code) {
    case XPRS_BASIS_BASIC:
      return ClpSimplex::basic;
    case XPRS_BASIS_UPPER:
      return ClpSimplex::atLowerBound;
    case XPRS_BASIS_LOWER:
      return ClpSimplex::atUpperBound;
    default:
      return ClpSimplex::superBasic;
  }
}

}  // namespace xprs_engine
