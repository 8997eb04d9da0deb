/*
 * Checks a model before it goes to a solver and throws ModelError at the first inconsistency it
 * finds, with a message naming the column, row, objective term or set at fault. checkModel runs
 * the columns, then the rows, the objective and the sets, so the first failure in that order is
 * the one reported. Each message is built by a lambda that runs only when its check fails. The row
 * checks confirm the lengths and starts of the row arrays before any entry is found through those
 * starts.
 */
#include "model_check.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

namespace {

// Row i, with its name where it has one.
std::string rowText(const kelRec& model, std::size_t i) {
  std::string text = "Row " + std::to_string(i);
  // The bounds test lets the text be built even where the name list is shorter than the rows, as
  // when the name count itself has failed; such a row reads as "Row 3" with no name.
  const std::string_view name = i < model.rowNames.size() ? model.rowNames[i] : "";
  return name.empty() ? text : text + " (" + std::string(name) + ")";
}

// The message is built only for a failure: the checks run once per entry of the model.
template <typename Message>
void require(bool condition, const Message& message) {
  if (!condition) {
    throw ModelError(message());
  }
}

// where() names the item that holds the reference.
template <typename Where>
void requireColumn(int column, std::size_t columnCount, const Where& where) {
  // A negative column fails here too, so a bad index is never converted to a size.
  require(column >= 0 && static_cast<std::size_t>(column) < columnCount, [&] {
    return where() + " refers to column " + std::to_string(column) + "; the model has " +
           std::to_string(columnCount) + " columns.";
  });
}

template <typename Where>
void requireNumbers(const std::vector<double>& values, const Where& where) {
  for (double value : values) {
    require(!std::isnan(value), [&] { return where() + " holds a NaN."; });
  }
}

// A fixed text as a message or a place.
auto text(const char* words) {
  return [words] { return std::string(words); };
}

bool isKnownSense(kelRec::RowSense sense) {
  switch (sense) {
    case kelRec::RowSense::kLessEqual:
    case kelRec::RowSense::kGreaterEqual:
    case kelRec::RowSense::kEqual:
    case kelRec::RowSense::kRanged:
    case kelRec::RowSense::kFree:
      return true;
  }
  // Reached only by a sense value outside the listed enumerators, such as one cast from a bad
  // integer.
  return false;
}

bool isKnownType(kelRec::ColumnType type) {
  switch (type) {
    case kelRec::ColumnType::kContinuous:
    case kelRec::ColumnType::kInteger:
    case kelRec::ColumnType::kBinary:
    case kelRec::ColumnType::kSemiContinuous:
    case kelRec::ColumnType::kSemiInteger:
      return true;
  }
  return false;
}

void checkColumns(const kelRec& model) {
  for (std::size_t j = 0; j < model.columns.size(); ++j) {
    const kelRec::Column& column = model.columns[j];
    const auto where = [j] { return "Column " + std::to_string(j); };
    require(isKnownType(column.type), [&] { return where() + " has an unknown type."; });
    require(!std::isnan(column.lower) && !std::isnan(column.upper),
            [&] { return where() + " has a NaN bound."; });
  }
}

void checkRow(const kelRec& model, std::size_t i) {
  const kelRec::Row& row = model.rows[i];
  const auto where = [&] { return rowText(model, i); };
  require(isKnownSense(row.sense), [&] { return where() + " has an unknown sense."; });
  require(!std::isnan(row.rhs), [&] { return where() + " has a NaN right-hand side."; });
  // A NaN range also fails, since any comparison with NaN is false; other senses ignore the range.
  require(row.sense != kelRec::RowSense::kRanged || row.range >= 0.0,
          [&] { return where() + " has a negative or NaN range."; });
}

// The names and starts are checked before any row's are read through them.
void checkRowArrays(const kelRec& model) {
  require(model.rowNames.size() == model.rows.size(), [&] {
    return "The rows have " + std::to_string(model.rowNames.size()) + " names; the model has " +
           std::to_string(model.rows.size()) + " rows.";
  });
  const kelRec::RowEntries& entries = model.rowEntries;
  require(entries.columns.size() == entries.values.size(), [&] {
    return "The rows' entries have " + std::to_string(entries.columns.size()) + " columns but " +
           std::to_string(entries.values.size()) + " coefficients.";
  });
  require(entries.starts.size() == model.rows.size() + 1, [&] {
    return "The rows' entries have " + std::to_string(entries.starts.size()) +
           " starts; the model has " + std::to_string(model.rows.size()) +
           " rows (one start per row and one for the end).";
  });
  // front() and back() are safe only because the size check above guarantees at least one start.
  require(entries.starts.front() == 0, text("The rows' entries do not start at 0."));
  require(entries.starts.back() == entries.columns.size(), [&] {
    return "The rows' entries end at " + std::to_string(entries.starts.back()) + "; there are " +
           std::to_string(entries.columns.size()) + ".";
  });
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    // Equal neighbouring starts are allowed, so a row may have no entries.
    require(entries.starts[i] <= entries.starts[i + 1],
            [&] { return rowText(model, i) + " ends before it starts."; });
  }
}

void checkRows(const kelRec& model) {
  checkRowArrays(model);
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    checkRow(model, i);
  }
  const kelRec::RowEntries& entries = model.rowEntries;
  const auto rowOf = [&](std::size_t k) {
    const auto after = std::upper_bound(entries.starts.begin(), entries.starts.end(), k);
    // The row of entry k is the last start not above k. Example: starts {0,2,2,5} and k=2 give
    // upper_bound at index 3 (value 5), so row 2; the empty row 1 is passed over.
    const auto i = static_cast<std::size_t>(after - entries.starts.begin()) - 1;
    return rowText(model, i);
  };
  for (std::size_t k = 0; k < entries.columns.size(); ++k) {
    // By this point every start is known to be in order, so rowOf always lands on a real row.
    requireColumn(entries.columns[k], model.columns.size(), [&] { return rowOf(k); });
    require(!std::isnan(entries.values[k]), [&] { return rowOf(k) + " holds a NaN."; });
  }
}

void checkObjective(const kelRec& model) {
  const std::size_t n = model.columns.size();
  // An empty objective is accepted; otherwise it needs one coefficient per column.
  require(model.objective.empty() || model.objective.size() == n, [&] {
    return "The objective has " + std::to_string(model.objective.size()) +
           " coefficients; the model has " + std::to_string(n) + " columns.";
  });
  requireNumbers(model.objective, text("The objective"));
  require(!std::isnan(model.objectiveConstant), text("The objective constant is a NaN."));
  for (const kelRec::QuadraticTerm& term : model.quadraticObjective) {
    requireColumn(term.first, n, text("A quadratic objective term"));
    requireColumn(term.second, n, text("A quadratic objective term"));
    require(!std::isnan(term.value), text("A quadratic objective term is a NaN."));
  }
}

void checkSets(const kelRec& model) {
  for (std::size_t s = 0; s < model.sets.size(); ++s) {
    const kelRec::Sos& set = model.sets[s];
    const auto where = [s] { return "Set " + std::to_string(s); };
    // Only types 1 and 2 pass; any other integer is reported with its value.
    require(set.type == 1 || set.type == 2, [&] {
      return where() + " has type " + std::to_string(set.type) + "; sets are of type 1 or 2.";
    });
    require(set.columns.size() == set.weights.size(), [&] {
      return where() + " has " + std::to_string(set.columns.size()) + " members but " +
             std::to_string(set.weights.size()) + " weights.";
    });
    for (int column : set.columns) {
      // Members are not checked for duplicates, only that each index names an existing column.
      requireColumn(column, model.columns.size(), where);
    }
    requireNumbers(set.weights, where);
  }
}

}  // namespace

// The steps are independent of each other's results; their order only decides which fault is
// reported when a model has several.
void checkModel(const kelRec& model) {
  checkColumns(model);
  checkRows(model);
  checkObjective(model);
  checkSets(model);
}

}  // namespace tovi
