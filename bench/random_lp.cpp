// Writes a random linear model as MPS for the end-to-end benchmarks, of one of two kinds; the seed
// is fixed: one kind and size give one file.
// - packing (the default): maximise a positive objective over rows a'x <= b with positive entries
//   and 0 <= x <= 1, so that it is feasible (x = 0) and bounded whatever the draw;
// - transport: ship from sources of a given supply (rows <=) to sinks of a given demand (equality
//   rows) at random unit costs; supply exceeds demand, so that it is feasible and bounded;
// - ranged transport: as many sources as sinks, each shipping to a few of them, its own sink
//   among them, with a supply between 0.7 and 1.3 times that sink's demand (ranged rows), so that
//   it is feasible (each source serves its own sink) and bounded;
// - ranged: the packing LP with a lower bound of a quarter of the upper one on a third of its rows
//   drawn at random (RANGES), so that ranged rows lie scattered among the others; x = 0.5 meets
//   every row, so that it stays feasible;
// - tall: a packing LP of 200 columns and rows of 3 entries each (a third as many rows as
//   non-zeros), a model read mostly as rows.
//
// Usage: random_lp [--ranged | --transport | --ranged-transport | --tall] <non-zeros> <file.mps>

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

RandomLp makeLp(long nonZeros, bool ranged) {
  RandomLp lp;
  lp.rows = static_cast<int>(nonZeros / kEntriesPerRow);
  lp.cols = lp.rows * kColumnsPerRow;
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> offset(0, kWindow - 1);
  std::uniform_real_distribution<double> coefficient(0.1, 1.0);
  std::uniform_real_distribution<double> cost(1.0, 10.0);
  std::bernoulli_distribution rangedRow(1.0 / 3);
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
    // Most of the row's entries at their upper bound fit: a part of the rows binds.
    const double upper = kEntriesPerRow * 0.55 * kFill;
    lp.rowLower.push_back(ranged && rangedRow(random) ? 0.25 * upper : -COIN_DBL_MAX);
    lp.rowUpper.push_back(upper);
  }
  lp.starts.push_back(static_cast<int>(lp.indices.size()));
  lp.colLower.assign(static_cast<std::size_t>(lp.cols), 0.0);
  lp.colUpper.assign(static_cast<std::size_t>(lp.cols), 1.0);
  for (int j = 0; j < lp.cols; ++j)
    lp.objective.push_back(-cost(random));  // MPS minimises: the negated profit
  return lp;
}

constexpr int kTallColumns = 200;
constexpr int kTallEntriesPerRow = 3;

// Each row's entries in distinct columns drawn from all of them; a bound between a quarter and
// the whole of the row's entries at their upper bounds, so that many rows bind.
RandomLp makeTallLp(long nonZeros) {
  RandomLp lp;
  lp.rows = static_cast<int>(nonZeros / kTallEntriesPerRow);
  lp.cols = kTallColumns;
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> column(0, kTallColumns - 1);
  std::uniform_real_distribution<double> coefficient(0.1, 1.0);
  std::uniform_real_distribution<double> share(0.25, 1.0);
  std::uniform_real_distribution<double> cost(1.0, 10.0);
  for (int i = 0; i < lp.rows; ++i) {
    lp.starts.push_back(static_cast<int>(lp.indices.size()));
    const auto first = lp.indices.end() - lp.indices.begin();
    double full = 0.0;
    while (lp.indices.size() - static_cast<std::size_t>(first) < kTallEntriesPerRow) {
      const int col = column(random);
      if (std::find(lp.indices.begin() + first, lp.indices.end(), col) != lp.indices.end())
        continue;
      lp.indices.push_back(col);
      lp.values.push_back(coefficient(random));
      full += lp.values.back();
    }
    lp.rowLower.push_back(-COIN_DBL_MAX);
    lp.rowUpper.push_back(share(random) * full);
  }
  lp.starts.push_back(static_cast<int>(lp.indices.size()));
  lp.colLower.assign(static_cast<std::size_t>(lp.cols), 0.0);
  lp.colUpper.assign(static_cast<std::size_t>(lp.cols), 1.0);
  for (int j = 0; j < lp.cols; ++j)
    lp.objective.push_back(-cost(random));
  return lp;
}

constexpr int kSources = 100;

// A column that ships from a source to a sink: an entry in each one's row.
void addShipment(RandomLp& lp, int sinkRow, int sourceRow, double cost) {
  lp.starts.push_back(static_cast<int>(lp.indices.size()));
  lp.indices.push_back(sinkRow);
  lp.values.push_back(1.0);
  lp.indices.push_back(sourceRow);
  lp.values.push_back(1.0);
  lp.objective.push_back(cost);
}

// Shipments are not negative and not bounded above.
void endShipments(RandomLp& lp) {
  lp.starts.push_back(static_cast<int>(lp.indices.size()));
  lp.colLower.assign(static_cast<std::size_t>(lp.cols), 0.0);
  lp.colUpper.assign(static_cast<std::size_t>(lp.cols), COIN_DBL_MAX);
}

// Column i * sinks + j ships from source i to sink j: an entry in source i's row and one in sink
// j's row, two non-zeros a column.
RandomLp makeTransport(long nonZeros) {
  RandomLp lp;
  const int sinks = static_cast<int>(nonZeros / (2 * kSources));
  lp.rows = kSources + sinks;
  lp.cols = kSources * sinks;
  std::mt19937 random(kSeed);
  std::uniform_real_distribution<double> demand(10.0, 100.0);
  std::uniform_real_distribution<double> cost(1.0, 50.0);
  double totalDemand = 0.0;
  for (int j = 0; j < sinks; ++j) {
    const double d = demand(random);
    totalDemand += d;
    lp.rowLower.push_back(d);
    lp.rowUpper.push_back(d);
  }
  // Rows of the sinks first, then those of the sources, each with a tenth more than its share.
  for (int i = 0; i < kSources; ++i) {
    lp.rowLower.push_back(-COIN_DBL_MAX);
    lp.rowUpper.push_back(1.1 * totalDemand / kSources);
  }
  for (int i = 0; i < kSources; ++i) {
    for (int j = 0; j < sinks; ++j) {
      addShipment(lp, j, sinks + i, cost(random));
    }
  }
  endShipments(lp);
  return lp;
}

constexpr int kSinksPerSource = 40;

// Column k ships from source k / kSinksPerSource to one of its sinks; sources and sinks are
// numbered alike, the sinks' rows first.
RandomLp makeRangedTransport(long nonZeros) {
  RandomLp lp;
  const int sources = static_cast<int>(nonZeros / (2 * kSinksPerSource));
  lp.rows = 2 * sources;
  lp.cols = sources * kSinksPerSource;
  std::mt19937 random(kSeed);
  std::uniform_real_distribution<double> demand(10.0, 100.0);
  std::uniform_real_distribution<double> cost(1.0, 50.0);
  std::uniform_int_distribution<int> sink(0, sources - 1);
  for (int j = 0; j < sources; ++j) {
    const double d = demand(random);
    lp.rowLower.push_back(d);
    lp.rowUpper.push_back(d);
  }
  for (int i = 0; i < sources; ++i) {
    lp.rowLower.push_back(0.7 * lp.rowLower[static_cast<std::size_t>(i)]);
    lp.rowUpper.push_back(1.3 * lp.rowLower[static_cast<std::size_t>(i)]);
  }
  for (int i = 0; i < sources; ++i) {
    std::vector<int> sinks{i};
    while (sinks.size() < kSinksPerSource) {
      const int j = sink(random);
      if (std::find(sinks.begin(), sinks.end(), j) == sinks.end())
        sinks.push_back(j);
    }
    std::sort(sinks.begin(), sinks.end());
    for (const int j : sinks) {
      addShipment(lp, j, sources + i, cost(random));
    }
  }
  endShipments(lp);
  return lp;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 4 ? argv[1] : "";
  const bool transport = kind == "--transport";
  const bool ranged = kind == "--ranged-transport";
  const bool tall = kind == "--tall";
  const bool rangedPacking = kind == "--ranged";
  if (argc != 3 && !transport && !ranged && !tall && !rangedPacking) {
    std::fprintf(stderr,
                 "Usage: %s [--ranged | --transport | --ranged-transport | --tall] <non-zeros> "
                 "<file.mps>\n",
                 argv[0]);
    return 1;
  }
  const int first = argc == 4 ? 2 : 1;
  const long nonZeros = std::stol(argv[first]);
  const RandomLp lp = ranged      ? makeRangedTransport(nonZeros)
                      : transport ? makeTransport(nonZeros)
                      : tall      ? makeTallLp(nonZeros)
                                  : makeLp(nonZeros, rangedPacking);
  // Packing rows are stored row by row, transport columns column by column.
  const bool columnOrdered = transport || ranged;
  const CoinPackedMatrix matrix(columnOrdered, columnOrdered ? lp.rows : lp.cols,
                                columnOrdered ? lp.cols : lp.rows,
                                static_cast<CoinBigIndex>(lp.values.size()), lp.values.data(),
                                lp.indices.data(), lp.starts.data(), nullptr);
  CoinMpsIO writer;
  writer.setMpsData(matrix, COIN_DBL_MAX, lp.colLower.data(), lp.colUpper.data(),
                    lp.objective.data(), nullptr, lp.rowLower.data(), lp.rowUpper.data(), nullptr,
                    nullptr);
  writer.setProblemName(ranged          ? "ranged_transport"
                        : transport     ? "transport"
                        : tall          ? "tall_lp"
                        : rangedPacking ? "ranged_lp"
                                        : "random_lp");
  return writer.writeMps(argv[first + 1]) == 0 ? 0 : 1;
}
