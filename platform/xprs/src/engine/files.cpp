// The model as an MPS file and the last basis as an MPS basis file, written by COIN-OR.

#include <ClpSimplex.hpp>
#include <CoinFinite.hpp>
#include <CoinMpsIO.hpp>
#include <CoinSort.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "basis_codes.h"
#include "column_model.h"
#include "engine.h"

namespace xprs_engine {
namespace {

// The stored rows and columns as they are, without the engine's reformulations.
struct StoredData {
  // Column-ordered and empty until assignColumnOrdered fills it from the rows.
  CoinPackedMatrix matrix{true, 0, 0};
  std::vector<double> colLower, colUpper, objective;
  std::vector<char> rowSense;
  std::vector<double> rhs, range;
  std::vector<char> integrality;
  std::vector<std::string> colNames, rowNames;
};

// An unnamed column 3 becomes "C3" and an unnamed row 0 becomes "R0"; indices start at zero.
std::string nameOr(std::string_view name, char prefix, std::size_t index) {
  return name.empty() ? prefix + std::to_string(index) : std::string(name);
}

StoredData storedData(const xprs_impl::StoredModel& model) {
  StoredData data;
  const auto& columns = model.columns;
  const std::size_t ncols = columns.size();
  std::vector<RowSpan> rows;
  for (std::size_t j = 0; j < ncols; ++j) {
    data.colLower.push_back(coinValue(columns.lb[j]));
    data.colUpper.push_back(coinValue(columns.ub[j]));
    // Only 'I' and 'B' columns are written as integer; any other type is written as continuous
    // with its stored bounds.
    data.integrality.push_back(columns.type[j] == 'I' || columns.type[j] == 'B' ? 1 : 0);
    data.colNames.push_back(nameOr(columns.names[j], 'C', j));
  }
  // Only the first objective is written; resize pads a shorter coefficient list with zeros up to
  // ncols.
  data.objective = model.objectives.front().coefs;
  data.objective.resize(ncols, 0.0);
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    const xprs_impl::RowView row = model.rows.view(i);
    // Each row's columns and coefficients are gathered here and turned into column order by
    // assignColumnOrdered below.
    rows.push_back({row.cols.data(), row.coefs.data(), row.cols.size()});
    data.rowSense.push_back(row.type);
    data.rhs.push_back(coinValue(row.rhs));
    // A range is written only for 'R' rows; every other row gets zero.
    data.range.push_back(row.type == 'R' ? row.range : 0.0);
    data.rowNames.push_back(nameOr(model.rows.names[i], 'R', i));
  }
  assignColumnOrdered(data.matrix, static_cast<int>(ncols), rows);
  return data;
}

CoinPackedMatrix quadraticOf(const xprs_impl::StoredModel& model) {
  std::vector<int> rows, cols;
  std::vector<double> values;
  for (const auto& term : model.quadObjective) {
    // The smaller index goes to the row and the larger to the column, so a term lands in the upper
    // triangle whichever order col1 and col2 come in.
    rows.push_back(std::min(term.col1, term.col2));
    cols.push_back(std::max(term.col1, term.col2));
    values.push_back(term.coef);
  }
  CoinPackedMatrix matrix(true, rows.data(), cols.data(), values.data(),
                          static_cast<CoinBigIndex>(values.size()));
  // Square over all columns, so columns without quadratic terms still lie inside it.
  matrix.setDimensions(static_cast<int>(model.columns.size()),
                       static_cast<int>(model.columns.size()));
  return matrix;
}

// CoinMpsIO writes no objective sense; a maximisation gets its OBJSENSE section after NAME.
void markMaximisation(const std::string& filename) {
  std::ifstream in(filename);
  std::stringstream text;
  std::string line;
  bool marked = false;
  while (std::getline(in, line)) {
    text << line << '\n';
    // rfind at position 0 tests whether the line starts with "NAME"; only the first such line is
    // marked, and a file without one is rewritten unchanged.
    if (!marked && line.rfind("NAME", 0) == 0) {
      text << "OBJSENSE\n    MAX\n";
      marked = true;
    }
  }
  in.close();
  // The whole text is held in memory before the file is truncated, since the same file is both
  // read and rewritten.
  std::ofstream out(filename, std::ios::trunc);
  out << text.str();
  xprs_impl::require(static_cast<bool>(out), "Cannot write file.");
}

// The overload that takes C texts; the one taking strings leaks inside CoinUtils.
std::vector<const char*> textsOf(const std::vector<std::string>& names) {
  std::vector<const char*> texts;
  for (const auto& name : names) {
    // The pointers stay valid only while names lives. In writeProblemFile the vector returned by
    // textsOf lasts until setMpsData returns.
    texts.push_back(name.c_str());
  }
  return texts;
}

void requireWritable(const std::string& filename) {
  // Append mode creates a missing file but leaves an existing one as it is when only the check
  // runs.
  std::ofstream probe(filename, std::ios::app);
  xprs_impl::require(static_cast<bool>(probe), "Cannot open file for writing.");
}

}  // namespace

void writeProblemFile(const xo_prob_struct& prob, const std::string& filename) {
  // The check comes first, so an unwritable path fails before any data is built.
  requireWritable(filename);
  const xprs_impl::StoredModel& model = prob.model;
  const StoredData data = storedData(model);
  CoinMpsIO mps;
  mps.messageHandler()->setLogLevel(0);
  // COIN_DBL_MAX is the infinity CoinMpsIO is told to use for these bounds.
  mps.setMpsData(data.matrix, COIN_DBL_MAX, data.colLower.data(), data.colUpper.data(),
                 data.objective.data(), data.integrality.data(), data.rowSense.data(),
                 data.rhs.data(), data.range.data(), textsOf(data.colNames).data(),
                 textsOf(data.rowNames).data());
  mps.setProblemName(prob.name.empty() ? "PROBLEM" : prob.name.c_str());
  // The objective row's right-hand side is the constant negated, which is what column -1 holds.
  mps.setObjectiveOffset(model.objectives.front().negatedConstant);
  std::vector<CoinSosSet> sets;
  for (const auto& set : model.sets) {
    // Type '2' is written as SOS2 and every other set as SOS1.
    sets.emplace_back(static_cast<int>(set.cols.size()), set.cols.data(), set.weights.data(),
                      set.type == '2' ? 2 : 1);
  }
  CoinPackedMatrix quadratic = quadraticOf(model);
  const int failed =
      mps.writeMps(filename.c_str(), 0, 1, 2, model.quadObjective.empty() ? nullptr : &quadratic,
                   static_cast<int>(sets.size()), sets.data());
  xprs_impl::require(failed == 0, "Cannot write file.");
  if (model.sense == XPRS_OBJ_MAXIMIZE) {
    markMaximisation(filename);
  }
}

void writeBasisFile(const xo_prob_struct& prob, const std::string& filename) {
  requireWritable(filename);
  const StoredData data = storedData(prob.model);
  std::vector<double> rowLower, rowUpper;
  for (std::size_t i = 0; i < prob.model.rows.size(); ++i) {
    // ClpSimplex takes row bounds rather than sense, right-hand side and range, so each row is
    // turned into its lower and upper bound.
    const Bounds bounds = rowBounds(prob.model.rows.view(i));
    rowLower.push_back(bounds.lower);
    rowUpper.push_back(bounds.upper);
  }
  ClpSimplex simplex;
  simplex.messageHandler()->setLogLevel(0);
  simplex.loadProblem(data.matrix, data.colLower.data(), data.colUpper.data(),
                      data.objective.data(), rowLower.data(), rowUpper.data());
  // The names are copied so that the basis file names rows and columns as the MPS file does.
  simplex.copyNames(data.rowNames, data.colNames);
  // Without a basis from the last optimisation the slack basis is written.
  const auto& results = prob.results;
  if (results.colBasis && results.rowBasis) {
    for (std::size_t j = 0; j < results.colBasis->size(); ++j) {
      // columnStatus and rowStatus turn the stored codes into Clp's statuses; the loops run over
      // the stored bases' own lengths.
      simplex.setColumnStatus(static_cast<int>(j), columnStatus((*results.colBasis)[j]));
    }
    for (std::size_t i = 0; i < results.rowBasis->size(); ++i) {
      simplex.setRowStatus(static_cast<int>(i), rowStatus((*results.rowBasis)[i]));
    }
  }
  // false asks Clp to write the statuses without values.
  xprs_impl::require(simplex.writeBasis(filename.c_str(), false, 0) == 0, "Cannot write file.");
}

}  // namespace xprs_engine
