#include "report.h"

#include <cstdio>
#include <vector>

#include "printable_text.h"

namespace host {

namespace {

constexpr std::size_t kShownName = 60;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", value);
  return text;
}

template <typename T>
std::string numberAt(const std::vector<T>& values, std::size_t i) {
  return i < values.size() ? number(values[i]) : "-";
}

std::string basisAt(const std::vector<int>& statuses, std::size_t i) {
  if (i >= statuses.size()) {
    return "-";
  }
  switch (statuses[i]) {
    case kelRec::kAtLower:
      return "lower";
    case kelRec::kAtUpper:
      return "upper";
    case kelRec::kBasic:
      return "basic";
    case kelRec::kSuperBasic:
      return "superbasic";
    default:
      return "unknown";
  }
}

std::string nameOr(const std::string& name, const char* kind, std::size_t i) {
  return name.empty() ? kind + std::to_string(i) : name;
}

void writeStatuses(const kelRec& model, std::ostream& out) {
  const kelRec::Results& results = model.results;
  out << "Solve status: "
      << (results.solveStatus ? solveStatusText(*results.solveStatus) : std::string("none"))
      << '\n';
  out << "Solution status: " << solutionStatusText(results.solutionStatus) << '\n';
  if (results.hasSolution && results.objectiveValue) {
    out << "Objective value: " << number(*results.objectiveValue) << '\n';
  }
}

}  // namespace

std::string solveStatusText(int status) {
  static const std::vector<std::pair<int, const char*>> texts = {
      {0, "solution"},         {1, "infeasible"},     {2, "locally infeasible"},
      {3, "unbounded"},        {5, "solution limit"}, {6, "iteration limit"},
      {7, "time limit"},       {8, "node limit"},     {9, "work limit"},
      {11, "numerical error"}, {13, "unknown"},       {14, "interrupted"},
      {17, "no solution"}};
  for (const auto& [code, text] : texts) {
    if (code == status) {
      return std::string(text) + " (" + std::to_string(status) + ")";
    }
  }
  return "unknown (" + std::to_string(status) + ")";
}

bool notSolved(const kelRec::Results& results) {
  constexpr int kUnknown = 13;
  constexpr int kNoSolution = 17;
  return results.solveStatus == kUnknown || results.solveStatus == kNoSolution;
}

std::string solutionStatusText(std::optional<int> status) {
  if (!status) {
    return "none";
  }
  const char* text = *status == 0   ? "optimal"
                     : *status == 1 ? "locally optimal"
                     : *status == 6 ? "feasible"
                                    : "unknown";
  return std::string(text) + " (" + std::to_string(*status) + ")";
}

std::string modelSummary(const kelRec& model) {
  std::size_t nonZeros = 0;
  for (const kelRec::Row& row : model.rows) {
    nonZeros += row.columns.size();
  }
  return "Model " + printable(model.name, kShownName) + " has " +
         std::to_string(model.rows.size()) + " rows, " + std::to_string(model.columns.size()) +
         " columns and " + std::to_string(nonZeros) + " non-zeros";
}

std::string totalTime(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "Total time: %.2f seconds", seconds);
  return text;
}

void printReport(const kelRec& model, std::ostream& out) {
  writeStatuses(model, out);
  const std::vector<double>& primal = model.results.primal;
  for (std::size_t j = 0; j < primal.size() && j < model.columns.size(); ++j) {
    if (primal[j] != 0.0) {
      // Names come from the file: on the terminal they are shown escaped.
      out << printable(nameOr(model.columns[j].name, "C", j)) << " = " << number(primal[j]) << '\n';
    }
  }
}

void writeSolution(const kelRec& model, std::ostream& out) {
  writeStatuses(model, out);
  const kelRec::Results& results = model.results;
  out << "\nColumns: name, primal value, reduced cost, basis status\n";
  for (std::size_t j = 0; j < model.columns.size(); ++j) {
    out << nameOr(model.columns[j].name, "C", j) << ' ' << numberAt(results.primal, j) << ' '
        << numberAt(results.reducedCosts, j) << ' ' << basisAt(results.columnBasis, j) << '\n';
  }
  out << "\nRows: name, dual value, basis status\n";
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    out << nameOr(model.rows[i].name, "R", i) << ' ' << numberAt(results.duals, i) << ' '
        << basisAt(results.rowBasis, i) << '\n';
  }
}

}  // namespace host
