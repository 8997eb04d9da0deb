#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ezo/types.h"

namespace ezo::math {

template <typename T>
class Symbol;

namespace fn {

// What a parameter of a function accepts.
enum ParameterKind : std::uint8_t {
  kNoParameter = 0,     // never accepted
  kNumericScalar = 1,   // a Numeric symbol of kind 3
  kNumericVector = 2,   // kind 4
  kNumericMatrix = 3,   // kind 5
  kFunctionSymbol = 4,  // kind 7
};

template <typename T>
class Abstract;

// A function that Function and FunctionCall symbols point to. The objects belong to whoever built
// the expression and outlive its symbols. The host-side library calls these operations by their
// slot order, so the order of the virtual functions below must not change.
template <>
class Abstract<double> {
 public:
  virtual ~Abstract();

  // The function's tag, such as "ezo:function:linear".
  virtual std::string_view name() const = 0;
  virtual std::int32_t resultShape() const = 0;
  // One shape code per argument.
  virtual std::span<const std::int32_t> argumentKinds() const = 0;
  // One ParameterKind per parameter; the parameters follow the arguments in a call.
  virtual std::span<const std::uint8_t> parameterKinds() const = 0;
  // The last argument kind repeats; a call then has its repeat count of that argument.
  virtual bool isVariadic() const = 0;
  // Two slots the host uses; the link never calls them.
  virtual std::int64_t reservedFirst() const = 0;
  virtual std::int64_t reservedSecond() const = 0;
  // Nested calls of the same function among the operands are spliced into the operand list.
  virtual bool isFlattening() const = 0;
  virtual Symbol<double> evaluate(std::span<const Symbol<double>> operands) const = 0;
  // Rewrites the end of an expression under construction before a call of this function with
  // the given repeat count is appended; true when it rewrote.
  virtual bool simplifyCall(std::vector<Symbol<double>>* expression, Size count) const = 0;
  // The operands of a call of this function that ends an Expression or ExpressionView symbol.
  virtual std::optional<std::vector<Symbol<double>>> matchCall(
      const Symbol<double>& symbol) const = 0;
};

// Whether a symbol may stand for a parameter of the given kind.
bool parameterFits(std::uint8_t parameterKind, const Symbol<double>& symbol);

// Arguments plus parameters of a call with this repeat count. Throws CheckException for a
// variadic function without argument kinds and for a count that does not fit into Size.
Size operandCount(const Abstract<double>& function, Size repeatCount);

}  // namespace fn
}  // namespace ezo::math
