#pragma once

// Models for the engine: MPS files read with CoinUtils and handed to the stand-in through its C
// calls, as a caller would load them.

#include <CoinFinite.hpp>
#include <CoinLpIO.hpp>
#include <CoinMpsIO.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "stand_in_fixture.h"

namespace engine_test {

// Optimisation types a run reports.
inline constexpr int kLinear = 0;
inline constexpr int kMip = 1;

inline std::string dataFile(const std::string& name) {
  return std::string(DVN_TEST_DATA_DIR) + "/engine/" + name;
}

inline std::string sampleFile(const std::string& name) {
  return "/usr/share/coin/Data/Sample/" + name;
}

inline std::string lastErrorOf(XPRSprob prob) {
  char text[XPRS_LASTERROR_SIZE] = {};
  XPRSgetlasterror(prob, text);
  return text;
}

inline bool hasSection(const std::string& path, const std::string& section) {
  std::ifstream in(path);
  std::string line;
  // What follows ENDATA is not part of the model.
  while (std::getline(in, line) && line.rfind("ENDATA", 0) != 0) {
    if (line.rfind(section, 0) == 0)
      return true;
  }
  return false;
}

inline double storedValue(double value) {
  if (value >= COIN_DBL_MAX)
    return 1e20;
  return value <= -COIN_DBL_MAX ? -1e20 : value;
}

// Columns, rows and integer marks of a model read by CoinMpsIO or CoinLpIO, which share these
// calls.
template <typename Reader>
void loadColumnsAndRows(XPRSprob prob, const Reader& reader) {
  const int ncols = reader.getNumCols();
  const int nrows = reader.getNumRows();
  // Gap-free copies: the reader's matrices may keep spare room between vectors.
  CoinPackedMatrix byRow(*reader.getMatrixByRow());
  byRow.removeGaps();
  std::vector<double> lb, ub;
  for (int j = 0; j < ncols; ++j) {
    lb.push_back(storedValue(reader.getColLower()[j]));
    ub.push_back(storedValue(reader.getColUpper()[j]));
  }
  // Columns first, then the rows with their entries.
  EXPECT_EQ(XPRSaddcols64(prob, ncols, 0, reader.getObjCoefficients(), nullptr, nullptr, nullptr,
                          lb.data(), ub.data()),
            0)
      << lastErrorOf(prob);
  std::vector<char> sense(reader.getRowSense(), reader.getRowSense() + nrows);
  std::vector<double> rhs, range(reader.getRowRange(), reader.getRowRange() + nrows);
  for (int i = 0; i < nrows; ++i)
    rhs.push_back(storedValue(reader.getRightHandSide()[i]));
  std::vector<xprs_int64_t> rowStarts(byRow.getVectorStarts(), byRow.getVectorStarts() + nrows);
  EXPECT_EQ(XPRSaddrows64(prob, nrows, byRow.getNumElements(), sense.data(), rhs.data(),
                          range.data(), rowStarts.data(), byRow.getIndices(), byRow.getElements()),
            0);
  for (int j = 0; j < ncols; ++j) {
    if (reader.isInteger(j)) {
      EXPECT_EQ(XPRSchgcoltype(prob, 1, &j, "I"), 0);
    }
  }
}

// Loads the LP file at path, a minimisation without quadratic terms or sets, into prob.
inline void loadLp(XPRSprob prob, const std::string& path) {
  CoinLpIO lp;
  lp.messageHandler()->setLogLevel(0);
  lp.readLp(path.c_str());
  ASSERT_FALSE(lp.wasMaximization()) << path;
  loadColumnsAndRows(prob, lp);
}

// Loads the MPS file at path into prob: columns, rows, integer marks, sets, quadratic objective and
// objective constant. Returns the column names.
inline std::vector<std::string> loadMps(XPRSprob prob, const std::string& path) {
  CoinMpsIO mps;
  mps.messageHandler()->setLogLevel(0);
  int nsets = 0;
  CoinSet** sets = nullptr;
  EXPECT_EQ(mps.readMps(path.c_str(), "", nsets, sets), 0) << path;
  const int ncols = mps.getNumCols();
  loadColumnsAndRows(prob, mps);
  // The objective row's right-hand side is the constant negated, as column -1 takes it.
  const int constantColumn = -1;
  const double negatedConstant = mps.objectiveOffset();
  EXPECT_EQ(XPRSchgobjn(prob, 0, 1, &constantColumn, &negatedConstant), 0);
  // Entries of both triangles add up, as the peer programs read them.
  std::map<std::pair<int, int>, double> quadratic;
  if (hasSection(path, "QUADOBJ")) {
    CoinBigIndex* qStart = nullptr;
    int* qRows = nullptr;
    double* qValues = nullptr;
    EXPECT_EQ(mps.readQuadraticMps(nullptr, qStart, qRows, qValues, 0), 0);
    for (int j = 0; j < ncols; ++j) {
      for (CoinBigIndex k = qStart[j]; k < qStart[j + 1]; ++k)
        quadratic[{std::min(qRows[k], j), std::max(qRows[k], j)}] += qValues[k];
    }
    delete[] qStart;
    delete[] qRows;
    delete[] qValues;
  }
  std::vector<int> col1, col2;
  std::vector<double> coefs;
  for (const auto& [pair, coef] : quadratic) {
    col1.push_back(pair.first);
    col2.push_back(pair.second);
    coefs.push_back(coef);
  }
  if (!coefs.empty()) {
    EXPECT_EQ(XPRSchgmqobj64(prob, static_cast<xprs_int64_t>(coefs.size()), col1.data(),
                             col2.data(), coefs.data()),
              0);
  }
  for (int s = 0; s < nsets; ++s) {
    const CoinSet& set = *sets[s];
    const char type = set.setType() == 2 ? '2' : '1';
    const xprs_int64_t starts[] = {0, set.numberEntries()};
    EXPECT_EQ(
        XPRSaddsets64(prob, 1, set.numberEntries(), &type, starts, set.which(), set.weights()), 0);
    delete sets[s];
  }
  delete[] sets;
  std::vector<std::string> names;
  for (int j = 0; j < ncols; ++j)
    names.emplace_back(mps.columnName(j));
  return names;
}

// An LP or an MPS file, by its extension.
inline void load(XPRSprob prob, const std::string& path) {
  if (path.ends_with(".lp")) {
    loadLp(prob, path);
  } else {
    loadMps(prob, path);
  }
}

// A fresh library with one new problem.
inline XPRSprob freshProblem() {
  xprs_test::reset();
  EXPECT_EQ(XPRSinit(nullptr), 0);
  XPRSprob prob = nullptr;
  EXPECT_EQ(XPRScreateprob(&prob), 0);
  return prob;
}

// Texts and types the problem's message callback is given.
using Messages = std::vector<std::pair<std::string, int>>;

inline void recordMessages(XPRSprob prob, Messages& messages) {
  auto record = [](XPRSprob, void* data, const char* msg, int len, int type) {
    static_cast<Messages*>(data)->emplace_back(std::string(msg, static_cast<std::size_t>(len)),
                                               type);
  };
  EXPECT_EQ(XPRSaddcbmessage(prob, record, &messages, 0), 0);
}

struct Outcome {
  int returnCode = 0;
  int stop = -1;
  int sol = -1;
  int type = -1;
  double objective = 0.0;
};

inline Outcome optimise(XPRSprob prob) {
  Outcome outcome;
  outcome.returnCode = XPRSoptimize(prob, "", &outcome.stop, &outcome.sol);
  EXPECT_EQ(XPRSgetintattrib(prob, XPRS_ATTR_OPTIMIZATIONTYPE, &outcome.type), 0);
  EXPECT_EQ(XPRSgetdblattrib(prob, XPRS_ATTR_OBJECTIVE, &outcome.objective), 0);
  return outcome;
}

inline std::vector<double> solution(XPRSprob prob, int ncols) {
  std::vector<double> x(static_cast<std::size_t>(ncols));
  int status = 0;
  EXPECT_EQ(XPRSgetsolution(prob, &status, x.data(), 0, ncols - 1), 0);
  EXPECT_NE(status, 0);
  return x;
}

inline bool near(double expected, double actual) {
  return std::abs(expected - actual) <= 1e-6 * std::max(1.0, std::abs(expected));
}

}  // namespace engine_test
