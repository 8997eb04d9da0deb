// Writes a random multi-dimensional knapsack MIP as MPS for the end-to-end benchmarks: choose
// among 90 items (binary columns) under 6 capacity rows, maximising the profit. Weights are drawn
// from 1 to 1000, each capacity is a quarter of its row's total weight and each item's profit is
// its mean weight plus up to 500 more, the correlated form whose searches take many nodes. The
// seed is the file's: one seed gives one file.
//
// Usage: knapsack_mip <seed> <file.mps>

#include <CoinFinite.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 90;
constexpr int kRows = 6;
constexpr double kTightness = 0.25;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: %s <seed> <file.mps>\n", argv[0]);
    return 1;
  }
  std::mt19937 random(static_cast<unsigned>(std::stoul(argv[1])));
  std::uniform_int_distribution<int> weight(1, 1000);
  std::uniform_real_distribution<double> extra(0.0, 500.0);
  // Row by row: one entry per item in each row.
  std::vector<int> starts, indices;
  std::vector<double> values, rowUpper;
  std::vector<double> meanWeight(kItems, 0.0);
  for (int i = 0; i < kRows; ++i) {
    starts.push_back(static_cast<int>(indices.size()));
    double total = 0.0;
    for (int j = 0; j < kItems; ++j) {
      const double w = weight(random);
      indices.push_back(j);
      values.push_back(w);
      total += w;
      meanWeight[static_cast<std::size_t>(j)] += w / kRows;
    }
    rowUpper.push_back(std::floor(kTightness * total));
  }
  starts.push_back(static_cast<int>(indices.size()));
  std::vector<double> objective;
  for (int j = 0; j < kItems; ++j) {
    // MPS minimises: the negated profit, a whole number as the items' profits usually are.
    objective.push_back(-std::round(meanWeight[static_cast<std::size_t>(j)] + extra(random)));
  }
  const std::vector<double> colLower(kItems, 0.0), colUpper(kItems, 1.0);
  const std::vector<double> rowLower(kRows, -COIN_DBL_MAX);
  const std::vector<char> integer(kItems, 1);
  const CoinPackedMatrix matrix(false, kItems, kRows, static_cast<CoinBigIndex>(values.size()),
                                values.data(), indices.data(), starts.data(), nullptr);
  CoinMpsIO writer;
  writer.setMpsData(matrix, COIN_DBL_MAX, colLower.data(), colUpper.data(), objective.data(),
                    integer.data(), rowLower.data(), rowUpper.data(), nullptr, nullptr);
  writer.setProblemName("knapsack");
  return writer.writeMps(argv[2]) == 0 ? 0 : 1;
}
