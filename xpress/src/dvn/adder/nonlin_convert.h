#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ezo/math/symbol/expression_view.h"

// The conversion of the host's nonlinear expressions into the optimiser's parsed formulas. Only
// the nonlinear adders use it; it lives in a file of its own to keep the adder file focused.

namespace dvn {

class Data;

// y = a.x + c for an auxiliary column y that stands for an embedded linear function.
struct AuxiliaryLinear {
  std::vector<int> columns;  // columns of the variables, in the order of the stored entries
  std::vector<double> coefficients;
  double constant = 0.0;
};

// The two halves of a token list and the linear functions that its formulas embed. Until
// addAuxiliaryColumns gives them their columns, the column token of the k-th auxiliary function
// holds the placeholder -(k + 1); the columns of variables are never negative.
struct FormulaTokens {
  std::vector<int> types;
  std::vector<double> values;
  std::vector<AuxiliaryLinear> auxiliaries;
  int maxColumn = -1;  // the largest column of a variable any formula names

  std::size_t size() const { return types.size(); }
  void reserve(std::size_t tokens);
};

// Appends the postfix formula of one expression, ending in the end token, to tokens. The
// expression is read and checked in full, nothing else is touched: variables must belong to
// variableSpace, every function call must have a token and as many operands before
// it as it takes and its token can take. Returns how many values the formula leaves: 1 for a
// formula that forms one value, 0 for an empty one. Throws ezo::opt::SupportException or
// ezo::CheckException; tokens appended before the failure stay.
std::size_t nonlinConvert(std::uint64_t variableSpace, FormulaTokens* tokens,
                          ezo::math::ExpressionView<double> expression);

// Throws "Input expression contains unsupported variable." when a formula names a column the
// problem does not have; called under the problem state's mutex before the first optimiser call.
void requireFormulaColumns(const Data& data, const FormulaTokens& tokens);

// Under the problem state's mutex: adds one free column per auxiliary function (one add-columns
// call) and the rows that define them, a.x - y = -c (one add-rows call, recorded as linear rows),
// then writes the new columns into the placeholder tokens.
void addAuxiliaryColumns(Data& data, FormulaTokens* tokens);

}  // namespace dvn
