// The predicted size of the barrier's factorisation (factor_size.h).

#include "factor_size.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>

#include <algorithm>
#include <limits>
#include <vector>

namespace xprs_engine {
namespace {

using Pattern = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// The pattern of the KKT system, one entry of each off-diagonal pair and the whole diagonal.
Pattern kktPattern(const CoinPackedMatrix& matrix, const CoinPackedMatrix& quadraticUpper) {
  // Variables take indices 0 to ncols-1 and constraints the indices after them, so for 2 columns
  // and 1 row n is 3 and the row is index 2.
  const int ncols = matrix.getNumCols();
  const int n = ncols + matrix.getNumRows();
  std::vector<Eigen::Triplet<double, int>> entries;
  entries.reserve(
      static_cast<std::size_t>(n + matrix.getNumElements() + quadraticUpper.getNumElements()));
  for (int i = 0; i < n; ++i) {
    // The whole diagonal goes in so that every index has an entry, even a column with no terms.
    entries.emplace_back(i, i, 1.0);
  }
  const auto addColumns = [&entries](const CoinPackedMatrix& from, int rowShift) {
    for (int j = 0; j < from.getNumCols(); ++j) {
      const CoinBigIndex start = from.getVectorStarts()[j];
      for (CoinBigIndex k = start; k < start + from.getVectorLengths()[j]; ++k) {
        const int row = from.getIndices()[k] + rowShift;
        // Only Q's own diagonal terms are skipped here: A's rows are shifted to at least ncols,
        // past any column j.
        if (row != j) {
          entries.emplace_back(row, j, 1.0);
        }
      }
    }
  };
  // Q's upper terms and A below the variable block make up the lower-left half of the pattern, one
  // entry per symmetric pair; with A = [a b] on 2 columns, A adds (2,0) and (2,1).
  addColumns(quadraticUpper, 0);
  addColumns(matrix, ncols);
  Pattern pattern(n, n);
  // Duplicate triplets are summed, and only the positions count, so every value is 1.
  pattern.setFromTriplets(entries.begin(), entries.end());
  return pattern;
}

}  // namespace

FactorSize predictFactorSize(const CoinPackedMatrix& matrix, const CoinPackedMatrix& quadraticUpper,
                             double mostEntries) {
  const Pattern pattern = kktPattern(matrix, quadraticUpper);
  const int n = static_cast<int>(pattern.rows());
  Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> inverse;
  Eigen::AMDOrdering<int> ordering;
  ordering(pattern, inverse);
  const Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> order =
      inverse.inverse();  // old index to its place in the ordering
  // Each off-diagonal entry as (earlier, later) in the ordering, grouped by the later.
  std::vector<int> starts(static_cast<std::size_t>(n) + 1, 0);
  // Each entry is counted one place past the bucket of its later index, so that the running sum
  // leaves starts[k] at the first entry of bucket k; later indices 1, 2 and 2 give counts 0,0,1,2
  // and then starts 0,0,1,3.
  for (int j = 0; j < n; ++j) {
    for (Pattern::InnerIterator it(pattern, j); it; ++it) {
      if (it.row() != j) {
        ++starts[static_cast<std::size_t>(std::max(order.indices()[it.row()], order.indices()[j])) +
                 1];
      }
    }
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
    starts[k + 1] += starts[k];
  }
  std::vector<int> earlier(static_cast<std::size_t>(starts.back()));
  // Cursor per bucket, starting at its start and moved on as each earlier index is placed.
  std::vector<int> filled(starts.begin(), starts.end() - 1);
  for (int j = 0; j < n; ++j) {
    for (Pattern::InnerIterator it(pattern, j); it; ++it) {
      if (it.row() != j) {
        const int a = order.indices()[it.row()];
        const int b = order.indices()[j];
        earlier[static_cast<std::size_t>(filled[static_cast<std::size_t>(std::max(a, b))]++)] =
            std::min(a, b);
      }
    }
  }
  // The entries of each column of the factor: row k reaches every column on the tree's path from
  // each of its entries up to k.
  std::vector<int> parent(static_cast<std::size_t>(n), -1);
  std::vector<int> flag(static_cast<std::size_t>(n), -1);
  std::vector<double> below(static_cast<std::size_t>(n), 0.0);
  FactorSize size;
  // The diagonal's n entries are counted up front.
  size.entries = n;
  // Rows go in order, so every parent set is later than its child; flag[i] == k marks column i as
  // already reached in row k, so a shared path is walked and counted once.
  for (int k = 0; k < n; ++k) {
    flag[static_cast<std::size_t>(k)] = k;
    for (int at = starts[static_cast<std::size_t>(k)]; at < starts[static_cast<std::size_t>(k) + 1];
         ++at) {
      for (int i = earlier[static_cast<std::size_t>(at)]; flag[static_cast<std::size_t>(i)] != k;
           i = parent[static_cast<std::size_t>(i)]) {
        if (parent[static_cast<std::size_t>(i)] < 0) {
          // A column's parent is the first later row that reaches it.
          parent[static_cast<std::size_t>(i)] = k;
        }
        below[static_cast<std::size_t>(i)] += 1.0;
        flag[static_cast<std::size_t>(i)] = k;
        // The count stops as soon as it passes the limit, leaving entries just past it.
        if (++size.entries > mostEntries) {
          size.complete = false;
          size.operations = std::numeric_limits<double>::infinity();
          return size;
        }
      }
    }
  }
  for (const double count : below) {
    // A column with c entries below its diagonal adds c(c+2); one with 3 adds 15, one with none
    // adds nothing.
    size.operations += count * (count + 2.0);
  }
  return size;
}

}  // namespace xprs_engine
