#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The host's model as the host-side library receives it through readyAPI, and the room for the
// results that callSolver hands back. Columns and rows are addressed by their position in the
// vectors below (or, once the library freed them after the load, by their position in the name
// tables); infinite bounds are IEEE infinities.
struct kelRec {
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();

  enum class ColumnType : std::uint8_t {
    kContinuous,
    kInteger,
    kBinary,          // an integer column whose bounds the library narrows to [0, 1]
    kSemiContinuous,  // 0, or between its bounds
    kSemiInteger,     // 0, or an integer between its bounds
  };

  // How a row's activity (the sum of its entries times the columns) is bounded.
  enum class RowSense : char {
    kLessEqual = 'L',     // activity <= rhs
    kGreaterEqual = 'G',  // activity >= rhs
    kEqual = 'E',         // activity == rhs
    kRanged = 'R',        // rhs <= activity <= rhs + range, range >= 0
    kFree = 'N',          // not bounded; not given to the solver
  };

  struct Column {
    std::string name;
    double lower = 0.0;
    double upper = kInfinity;
    ColumnType type = ColumnType::kContinuous;
  };

  // A row's bounds; its name is in rowNames, its entries in rowEntries.
  struct Row {
    RowSense sense = RowSense::kGreaterEqual;
    double rhs = 0.0;
    double range = 0.0;
  };

  // The rows' entries one row after the other, as model readers hold them: row i's entries are
  // k = starts[i] .. starts[i + 1] - 1, entry k being values[k] times column columns[k]; entries
  // keep their order. starts holds one more than there are rows, starts[0] being 0.
  struct RowEntries {
    std::vector<std::size_t> starts{0};
    std::vector<int> columns;
    std::vector<double> values;

    std::size_t lengthOf(std::size_t i) const { return starts[i + 1] - starts[i]; }
    std::span<const int> columnsOf(std::size_t i) const {
      return std::span<const int>(columns).subspan(starts[i], lengthOf(i));
    }
    std::span<const double> valuesOf(std::size_t i) const {
      return std::span<const double>(values).subspan(starts[i], lengthOf(i));
    }
  };

  // value * x[first] * x[second] in the objective; first may equal second.
  struct QuadraticTerm {
    int first = 0;
    int second = 0;
    double value = 0.0;
  };

  // A special ordered set of type 1 or 2 with one reference weight per member.
  struct Sos {
    int type = 1;
    std::vector<int> columns;
    std::vector<double> weights;
  };

  // A solver option by name; the library converts the text to the option's type.
  struct Option {
    std::string name;
    std::string value;
  };

  // The solver-independent limits and tolerances every solver understands.
  struct Limits {
    std::optional<double> timeLimit;  // seconds
    std::optional<unsigned long> iterationLimit;
    std::optional<unsigned long> nodeLimit;
    std::optional<unsigned long> threads;
    std::optional<double> relativeGap;
    std::optional<double> absoluteGap;
    std::optional<double> cutoff;
  };

  // Basis status codes of the results.
  enum BasisStatus : int {
    kBasisUnknown = 0,
    kAtLower = 1,
    kAtUpper = 2,
    kBasic = 3,
    kSuperBasic = 4,
  };

  // What the library hands back; vectors stay empty when the solver has no such values.
  struct Results {
    std::string message;  // why readyAPI or callSolver failed
    // The last line of the solver's own messages during the solve, its status lines aside: when
    // it did not solve the model, the reason it gave. Empty when its log said nothing then.
    std::string lastSolverMessage;
    std::optional<int> solveStatus;
    std::optional<int> solutionStatus;
    bool hasSolution = false;
    std::optional<double> objectiveValue;
    std::vector<double> primal;        // one per column
    std::vector<double> reducedCosts;  // one per column
    std::vector<int> columnBasis;      // one per column
    std::vector<double> duals;         // one per row; 0 for free rows
    std::vector<int> rowBasis;         // one per row; basic for free rows
  };

  std::string name;
  std::vector<Column> columns;
  std::vector<Row> rows;
  RowEntries rowEntries;
  std::string objectiveName;
  // One coefficient per column, or empty for a zero linear objective.
  std::vector<double> objective;
  double objectiveConstant = 0.0;
  bool maximise = false;
  std::vector<QuadraticTerm> quadraticObjective;
  std::vector<Sos> sets;
  std::vector<Option> options;
  Limits limits;

  // Names one after the other in a single block: name k is chars[ends[k - 1], ends[k]).
  struct NameTable {
    // The most characters the table holds: its ends take half the room of sizes.
    static constexpr std::size_t kMaxChars = std::numeric_limits<std::uint32_t>::max();

    std::string chars;
    std::vector<std::uint32_t> ends;

    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t k) const {
      const std::size_t begin = k == 0 ? 0 : ends[k - 1];
      return std::string_view(chars).substr(begin, ends[k] - begin);
    }
    // Whether the name fits beside those the table holds.
    bool fits(std::string_view name) const { return name.size() <= kMaxChars - chars.size(); }
    // Throws std::length_error for a name that does not fit.
    void append(std::string_view name) {
      if (!fits(name)) {
        throw std::length_error("More characters of names than a name table holds.");
      }
      chars += name;
      ends.push_back(static_cast<std::uint32_t>(chars.size()));
    }
  };

  // The rows' names, one per row (empty for a row without one), in one block rather than one
  // string per row: a model of many short rows holds little else per row.
  NameTable rowNames;

  // What becomes of the columns and rows once the solver has them. A host that solves a model
  // once and then reads only names, counts and the objective asks for them to be freed before the
  // solve starts, so that they do not sit beside the solver's copies: only their names stay, in
  // columnNames and rowNames. Such a model is not loaded again. Column names too long for the
  // table keep the model whole (kFreeAfterLoad stays).
  enum class LoadedData : std::uint8_t {
    kKept,
    kFreeAfterLoad,
    kFreed,  // set by the library when it freed them
  };
  LoadedData loadedData = LoadedData::kKept;
  NameTable columnNames;  // filled when the columns are freed

  // Counts and names whether or not the columns and rows were freed.
  bool freed() const { return loadedData == LoadedData::kFreed; }
  std::size_t columnCount() const { return freed() ? columnNames.size() : columns.size(); }
  std::size_t rowCount() const { return freed() ? rowNames.size() : rows.size(); }
  std::string_view columnName(std::size_t j) const {
    return freed() ? columnNames[j] : std::string_view(columns[j].name);
  }
  std::string_view rowName(std::size_t i) const { return rowNames[i]; }

  // Appends a row, its name and its entries, for hosts that build a model row by row.
  void addRow(Row row, std::string_view rowName, const std::vector<int>& entryColumns,
              const std::vector<double>& entryValues) {
    rowNames.append(rowName);
    rows.push_back(row);
    rowEntries.columns.insert(rowEntries.columns.end(), entryColumns.begin(), entryColumns.end());
    rowEntries.values.insert(rowEntries.values.end(), entryValues.begin(), entryValues.end());
    rowEntries.starts.push_back(rowEntries.columns.size());
  }

  Results results;
};
