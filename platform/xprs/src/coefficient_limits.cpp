// The optimiser's limit on coefficients and the texts that name a coefficient beyond it.

#include "coefficient_limits.h"

#include <charconv>
#include <cmath>

namespace xprs_impl {
namespace {

// The bound is exclusive, so a magnitude of exactly 1e20 is refused. kCoefficientLimitText quotes
// the same number, so the two must change together.
constexpr double kCoefficientLimit = 1e20;

// An unnamed objective reads as its bare digits, such as "2", because the kind passed to nameOr is
// empty. An index at or past the stored objectives is never looked up and also reads as its
// digits.
std::string objectiveName(const StoredModel& model, std::size_t k) {
  return k < model.objectives.size() ? nameOr(model.objectives[k].name, "", k) : std::to_string(k);
}

}  // namespace

const char* const kCoefficientLimitText = "; coefficients must be smaller than 1e20 in magnitude.";

// NaN fails because every comparison with it is false. Either infinity fails because its absolute
// value is infinite.
bool withinInfinity(double value) {
  return std::abs(value) < kCoefficientLimit;
}

// std::to_chars with no format writes the shortest text that parses back to value, choosing fixed
// or scientific by length, so 2.5e20 gives "2.5e+20". The 32-byte buffer exceeds the longest such
// text for a double.
std::string numberText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string nameOr(std::string_view name, const char* kind, std::size_t index) {
  return name.empty() ? kind + std::to_string(index) : std::string(name);
}

// An index at or past columns.size() is not looked up, so a column still being added reads as
// C<col>. rowName does the same with R.
std::string columnName(const StoredModel& model, std::size_t col) {
  return nameOr(col < model.columns.size() ? model.columns.names[col] : "", "C", col);
}

std::string rowName(const StoredModel& model, std::size_t row) {
  return nameOr(row < model.rows.size() ? model.rows.names[row] : "", "R", row);
}

// Objective 0 is worded as the column's own objective coefficient and names no objective. Any
// other k names the objective before the column.
std::string objectiveCoefficientText(const StoredModel& model, std::size_t k, std::size_t col,
                                     double value) {
  if (k == 0) {
    return "Column " + columnName(model, col) + " has the objective coefficient " +
           numberText(value) + kCoefficientLimitText;
  }
  return "Objective " + objectiveName(model, k) + " has the coefficient " + numberText(value) +
         " for column " + columnName(model, col) + kCoefficientLimitText;
}

std::string rowCoefficientText(const StoredModel& model, std::size_t row, std::size_t col,
                               double value) {
  return "Row " + rowName(model, row) + " has the coefficient " + numberText(value) +
         " for column " + columnName(model, col) + kCoefficientLimitText;
}

std::string quadraticObjectiveText(const StoredModel& model, std::size_t col1, std::size_t col2,
                                   double value) {
  return "The quadratic objective has the coefficient " + numberText(value) + " for columns " +
         columnName(model, col1) + " and " + columnName(model, col2) + kCoefficientLimitText;
}

std::string quadraticRowText(const StoredModel& model, std::size_t row, std::size_t col1,
                             std::size_t col2, double value) {
  return "Row " + rowName(model, row) + " has the quadratic coefficient " + numberText(value) +
         " for columns " + columnName(model, col1) + " and " + columnName(model, col2) +
         kCoefficientLimitText;
}

}  // namespace xprs_impl
