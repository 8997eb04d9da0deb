/*
 * Decides whether a symbol fits a parameter kind, and counts the operands that a call takes, with
 * a variadic last argument repeated a given number of times.
 */
#include "ezo/math/function.h"

#include <limits>

#include "ezo/exception.h"
#include "ezo/math/symbol/symbol.h"

namespace ezo::math::fn {

Abstract<double>::~Abstract() = default;

bool parameterFits(std::uint8_t parameterKind, const Symbol<double>& symbol) {
  switch (parameterKind) {
    case kNoParameter:
      return false;
    case kNumericScalar:
      return symbol.kind() == kScalarNumeric;
    case kNumericVector:
      return symbol.kind() == kVectorNumeric;
    case kNumericMatrix:
      return symbol.kind() == kMatrixNumeric;
    case kFunctionSymbol:
      return symbol.kind() == kFunction;
    default:
      return true;
  }
}

Size operandCount(const Abstract<double>& function, Size repeatCount) {
  const Size arguments = function.argumentKinds().size();
  const Size parameters = function.parameterKinds().size();
  if (!function.isVariadic()) {
    return arguments + parameters;
  }
  // Without at least one argument kind, the expression arguments - 1 below would go under zero.
  if (arguments == 0) {
    throw CheckException(
        compareCheckMessage("argumentKinds().size()", arguments, "greater than", 0, {}),
        kCheckGreater);
  }
  // The repeated argument gives way to repeatCount copies: 3 argument kinds, 2 parameters and a
  // repeat count of 4 give 2 + 2 + 4 = 8 operands.
  const Size fixed = arguments - 1 + parameters;
  // limit is the largest repeat count whose sum with fixed still fits into Size.
  const Size limit = std::numeric_limits<Size>::max() - fixed;
  if (repeatCount > limit) {
    throw CheckException(
        compareCheckMessage("repeatCount", repeatCount, "less or equal to", limit, {}),
        kCheckLessOrEqual);
  }
  return fixed + repeatCount;
}

}  // namespace ezo::math::fn
