// The texts of a model and its solve: statuses by name, the report, the legend, the summary and
// the full solution.
#include "report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "printable_text.h"
#include "tovi/number_text.h"

namespace host {

namespace {

// The summary cuts a model name longer than this with "...".
constexpr std::size_t kShownName = 60;

template <typename T>
std::string numberAt(const std::vector<T>& values, std::size_t i) {
  // Where the solver gave fewer values than there are columns or rows, the missing ones show as
  // "-".
  return i < values.size() ? tovi::numberText(values[i]) : "-";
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

std::string nameOr(std::string_view name, const char* kind, std::size_t i) {
  // An empty name becomes the kind and index, for example "C7" or "R0".
  return name.empty() ? kind + std::to_string(i) : std::string(name);
}

void writeStatuses(const kelRec& model, std::ostream& out) {
  const kelRec::Results& results = model.results;
  out << "Solve status: "
      << (results.solveStatus ? solveStatusText(*results.solveStatus) : std::string("none"))
      << '\n';
  out << "Solution status: " << solutionStatusText(results.solutionStatus) << '\n';
  // The objective line needs both a solution and a value; without either, the statuses end the
  // text.
  if (results.hasSolution && results.objectiveValue) {
    out << "Objective value: " << tovi::numberText(*results.objectiveValue) << '\n';
  }
}

using StatusTexts = std::vector<std::pair<int, const char*>>;

// The solve statuses the link hands to the host, as the host names them.
const StatusTexts& solveStatusTexts() {
  static const StatusTexts texts = {
      {0, "solution"},         {1, "infeasible"},     {2, "locally infeasible"},
      {3, "unbounded"},        {5, "solution limit"}, {6, "iteration limit"},
      {7, "time limit"},       {8, "node limit"},     {9, "work limit"},
      {11, "numerical error"}, {13, "unknown"},       {14, "interrupted"},
      {17, "no solution"}};
  return texts;
}

// The solution statuses of a solution the link has.
const StatusTexts& solutionStatusTexts() {
  static const StatusTexts texts = {{0, "optimal"}, {1, "locally optimal"}, {6, "feasible"}};
  return texts;
}

// The solve statuses of a model that was not solved: numerical errors, unknown, no solution.
constexpr std::array<int, 3> kNotSolvedStatuses = {11, 13, 17};

// "11, 13 and 17"
std::string notSolvedNumbers() {
  std::string numbers;
  for (std::size_t k = 0; k < kNotSolvedStatuses.size(); ++k) {
    const bool last = k + 1 == kNotSolvedStatuses.size();
    // Traced: k=0 gives "11", k=1 appends ", 13", k=2 appends " and 17".
    numbers += (k == 0 ? "" : last ? " and " : ", ") + std::to_string(kNotSolvedStatuses[k]);
  }
  return numbers;
}

std::string textOf(const StatusTexts& texts, int status) {
  for (const auto& [code, text] : texts) {
    if (code == status) {
      // For example, 7 gives "time limit (7)"; a code not in the table gives "unknown (n)", just
      // as 13 does through its own entry.
      return std::string(text) + " (" + std::to_string(status) + ")";
    }
  }
  return "unknown (" + std::to_string(status) + ")";
}

// Stands for a space where a line must not break: between a status's number and its text.
constexpr char kUnbreakable = '\x1f';

// "0 solution, 1 infeasible, ..."
std::string legendOf(const StatusTexts& texts) {
  std::string legend;
  for (const auto& [code, text] : texts) {
    // Joining the number to the text and replacing the inner spaces turns "2 locally infeasible"
    // into one word for wrapped(), so a line can break only at the ", " between entries.
    std::string entry = std::to_string(code) + kUnbreakable + text;
    std::replace(entry.begin(), entry.end(), ' ', kUnbreakable);
    legend += (legend.empty() ? "" : ", ") + entry;
  }
  return legend;
}

// The text's lines broken at spaces to at most width characters where the words allow.
std::string wrapped(const std::string& text, std::size_t width) {
  std::string result;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::size_t length = 0;
    for (std::string word; words >> word;) {
      // A word longer than width still goes whole onto its own line, so such a line exceeds width.
      if (length > 0 && length + 1 + word.size() > width) {
        result += '\n';
        length = 0;
      } else if (length > 0) {
        result += ' ';
        ++length;
      }
      result += word;
      length += word.size();
    }
    // Each input line ends its output with a newline, an empty one too, so the legend's two
    // paragraphs stay apart.
    result += '\n';
  }
  // This runs only after wrapping, so each entry was measured as one word, its hidden spaces
  // included.
  std::replace(result.begin(), result.end(), kUnbreakable, ' ');
  return result;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return {};
  }
  // Once first is found, find_last_not_of finds a character as well, so the length is at least
  // one.
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::string solveStatusText(int status) {
  return textOf(solveStatusTexts(), status);
}

bool notSolved(const kelRec::Results& results) {
  // Without a solve status this gives false, whatever else the results hold.
  return results.solveStatus && std::find(kNotSolvedStatuses.begin(), kNotSolvedStatuses.end(),
                                          *results.solveStatus) != kNotSolvedStatuses.end();
}

std::string solutionStatusText(std::optional<int> status) {
  return status ? textOf(solutionStatusTexts(), *status) : "none";
}

std::string notSolvedText(const kelRec::Results& results) {
  // The reason is escaped with no limit, so a long solver message is shown whole.
  const std::string reason = trimmed(results.lastSolverMessage);
  if (!reason.empty()) {
    // The solver's text, shown as file names are.
    return "The model was not solved: " + printable(reason);
  }
  const std::string status =
      results.solveStatus ? solveStatusText(*results.solveStatus) : std::string("none");
  return "The model was not solved (solve status " + status + "); the solver's log gave no reason.";
}

std::string statusLegend(std::size_t width) {
  return wrapped("\"Solve status: <text> (<n>)\", the outcome: " + legendOf(solveStatusTexts()) +
                     "; " + notSolvedNumbers() +
                     " mean that the model was not solved.\n\"Solution status: <text> "
                     "(<n>)\", the solution's kind: " +
                     legendOf(solutionStatusTexts()) + "; none without a solution.",
                 width);
}

std::string modelSummary(const kelRec& model) {
  std::size_t nonZeros = 0;
  for (const kelRec::Row& row : model.rows) {
    nonZeros += row.columns.size();
  }
  return "Model " + printable(model.name, kShownName) + " has " + std::to_string(model.rowCount()) +
         " rows, " + std::to_string(model.columnCount()) + " columns and " +
         std::to_string(nonZeros) + " non-zeros";
}

std::string totalTime(double seconds) {
  char text[64];
  // For example, 3.14159 gives "Total time: 3.14 seconds".
  std::snprintf(text, sizeof text, "Total time: %.2f seconds", seconds);
  return text;
}

void printReport(const kelRec& model, std::ostream& out, std::size_t shownValues) {
  const std::vector<double>& primal = model.results.primal;
  std::size_t nonZeros = 0;
  // Both bounds hold, so a primal vector longer or shorter than the column count is never read
  // past either end.
  for (std::size_t j = 0; j < primal.size() && j < model.columnCount(); ++j) {
    // nonZeros counts every non-zero value, but only those whose count before this one is below
    // shownValues are printed. With kAllValues the count never reaches the bound, so all are
    // printed.
    if (primal[j] != 0.0 && nonZeros++ < shownValues) {
      // Names come from the file: on the terminal they are shown escaped.
      out << printable(nameOr(model.columnName(j), "C", j)) << " = " << tovi::numberText(primal[j])
          << '\n';
    }
  }
  // For example, 25 non-zeros with 20 shown gives "... 5 more non-zero values".
  if (nonZeros > shownValues) {
    out << "... " << nonZeros - shownValues
        << " more non-zero values: --all-values prints them all, --solution <file> writes every "
           "value to a file.\n";
  }
  writeStatuses(model, out);
}

void writeSolution(const kelRec& model, std::ostream& out) {
  writeStatuses(model, out);
  const kelRec::Results& results = model.results;
  out << "\nColumns: name, primal value, reduced cost, basis status\n";
  for (std::size_t j = 0; j < model.columnCount(); ++j) {
    // Each line carries the name, primal value, reduced cost and basis text, in the order of the
    // heading above.
    out << nameOr(model.columnName(j), "C", j) << ' ' << numberAt(results.primal, j) << ' '
        << numberAt(results.reducedCosts, j) << ' ' << basisAt(results.columnBasis, j) << '\n';
  }
  out << "\nRows: name, dual value, basis status\n";
  for (std::size_t i = 0; i < model.rowCount(); ++i) {
    out << nameOr(model.rowName(i), "R", i) << ' ' << numberAt(results.duals, i) << ' '
        << basisAt(results.rowBasis, i) << '\n';
  }
}

}  // namespace host
