// Writes a random linear model as MPS for the end-to-end benchmarks: a packing problem (maximise a
// positive objective over rows a'x <= b with positive entries and 0 <= x <= 1), so that it is
// feasible (x = 0) and bounded whatever the draw. The seed is fixed: one size gives one file.
//
// Usage: random_lp <non-zeros> <file.mps>

#include <CoinFinite.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kEntriesPerRow = 20;
constexpr int kColumnsPerRow = 2;  // twice as many columns as rows, as in the load benchmark
constexpr unsigned kSeed = 7;
// A row's columns lie in a window that moves along with the row: a banded matrix, which the
// simplex method factorises cheaply, as it does many real models.
constexpr int kWindow = 50;
constexpr double kFill = 0.8;

struct RandomLp {
  int rows = 0;
  int cols = 0;
  std::vector<int> starts, indices;
  std::vector<double> values;
  std::vector<double> colLower, colUpper, objective, rowLower, rowUpper;
};

RandomLp makeLp(long nonZeros) {
  RandomLp lp;
  lp.rows = static_cast<int>(nonZeros / kEntriesPerRow);
  lp.cols = lp.rows * kColumnsPerRow;
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> offset(0, kWindow - 1);
  std::uniform_real_distribution<double> coefficient(0.1, 1.0);
  std::uniform_real_distribution<double> cost(1.0, 10.0);
  for (int i = 0; i < lp.rows; ++i) {
    lp.starts.push_back(static_cast<int>(lp.indices.size()));
    const auto first = lp.indices.end() - lp.indices.begin();
    while (lp.indices.size() - static_cast<std::size_t>(first) < kEntriesPerRow) {
      const int col = (i * kColumnsPerRow + offset(random)) % lp.cols;
      // Each column at most once in a row.
      if (std::find(lp.indices.begin() + first, lp.indices.end(), col) != lp.indices.end())
        continue;
      lp.indices.push_back(col);
      lp.values.push_back(coefficient(random));
    }
    lp.rowLower.push_back(-COIN_DBL_MAX);
    // Most of the row's entries at their upper bound fit: a part of the rows binds.
    lp.rowUpper.push_back(kEntriesPerRow * 0.55 * kFill);
  }
  lp.starts.push_back(static_cast<int>(lp.indices.size()));
  lp.colLower.assign(static_cast<std::size_t>(lp.cols), 0.0);
  lp.colUpper.assign(static_cast<std::size_t>(lp.cols), 1.0);
  for (int j = 0; j < lp.cols; ++j)
    lp.objective.push_back(-cost(random));  // MPS minimises: the negated profit
  return lp;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: %s <non-zeros> <file.mps>\n", argv[0]);
    return 1;
  }
  const RandomLp lp = makeLp(std::stol(argv[1]));
  const CoinPackedMatrix matrix(false, lp.cols, lp.rows,
                                static_cast<CoinBigIndex>(lp.values.size()), lp.values.data(),
                                lp.indices.data(), lp.starts.data(), nullptr);
  CoinMpsIO writer;
  writer.setMpsData(matrix, COIN_DBL_MAX, lp.colLower.data(), lp.colUpper.data(),
                    lp.objective.data(), nullptr, lp.rowLower.data(), lp.rowUpper.data(), nullptr,
                    nullptr);
  writer.setProblemName("random_lp");
  return writer.writeMps(argv[2]) == 0 ? 0 : 1;
}
