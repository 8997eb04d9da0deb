#pragma once

// Each row's activity at a point, and the magnitude of the terms it sums, which bounds the
// rounding error the activity carries: what a check of a point against its rows reads.

#include <CoinPackedMatrix.hpp>

#include <cmath>
#include <cstddef>
#include <vector>

namespace xprs_engine {

struct RowSums {
  std::vector<double> activity;
  std::vector<double> magnitude;
};

// The matrix is held by columns.
inline RowSums rowSumsAt(const CoinPackedMatrix& matrix, const double* x) {
  const auto rows = static_cast<std::size_t>(matrix.getNumRows());
  RowSums sums{std::vector<double>(rows, 0.0), std::vector<double>(rows, 0.0)};
  for (int j = 0; j < matrix.getNumCols(); ++j) {
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + matrix.getVectorLengths()[j]; ++k) {
      const auto row = static_cast<std::size_t>(matrix.getIndices()[k]);
      const double term = matrix.getElements()[k] * x[j];
      sums.activity[row] += term;
      sums.magnitude[row] += std::abs(term);
    }
  }
  return sums;
}

}  // namespace xprs_engine
