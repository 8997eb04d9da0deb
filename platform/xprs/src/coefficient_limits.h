#pragma once

// The coefficients the optimiser takes: of the objectives, the rows and the quadratic terms, each
// below its infinity (1e20) in magnitude. The model-building calls refuse any other, and the
// engine refuses those its translation makes; both say whose coefficient it is with these texts.

#include <cstddef>
#include <string>
#include <string_view>

#include "stored_model.h"

namespace xprs_impl {

// Finite and below the optimiser's infinity in magnitude.
bool withinInfinity(double value);

// The shortest text that reads back as value.
std::string numberText(double value);

// name, or kind followed by the index where there is no name.
std::string nameOr(std::string_view name, const char* kind, std::size_t index);

// A column or row by its name, else as C<index> or R<index>; also one that a call is adding.
std::string columnName(const StoredModel& model, std::size_t col);
std::string rowName(const StoredModel& model, std::size_t row);

// Why a coefficient is refused; the objective k's, row's or quadratic term's that is col's.
std::string objectiveCoefficientText(const StoredModel& model, std::size_t k, std::size_t col,
                                     double value);
std::string rowCoefficientText(const StoredModel& model, std::size_t row, std::size_t col,
                               double value);
std::string quadraticObjectiveText(const StoredModel& model, std::size_t col1, std::size_t col2,
                                   double value);
std::string quadraticRowText(const StoredModel& model, std::size_t row, std::size_t col1,
                             std::size_t col2, double value);
// The part that follows what the coefficient is.
extern const char* const kCoefficientLimitText;

}  // namespace xprs_impl
