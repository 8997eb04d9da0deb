#pragma once

#include <array>
#include <cstdint>

#include "ezo/math/function.h"
#include "ezo/math/symbol/symbol.h"

namespace ezo::math::fn {

template <typename T>
class Linear;

// The affine function f(x; a, c) = a.x + c. A call is written x (vector-shaped), a (numeric
// vector), c (numeric scalar), then the call symbol.
template <>
class Linear<double> : public Abstract<double> {
 public:
  static constexpr std::string_view kName = "ezo:function:linear";

  // The one shared instance; expressions point to it and names are compared with its name.
  static const Linear& instance();

  std::string_view name() const override { return kName; }
  std::int32_t resultShape() const override { return kScalarShape; }
  std::span<const std::int32_t> argumentKinds() const override { return kArgumentKinds; }
  std::span<const std::uint8_t> parameterKinds() const override { return kParameterKinds; }
  bool isVariadic() const override { return false; }
  std::int64_t reservedFirst() const override { return 0; }
  std::int64_t reservedSecond() const override { return -1; }
  bool isFlattening() const override { return false; }
  // a.x + c as a numeric scalar; operands hold x, a and c. An operand other than a numeric
  // vector counts as the empty vector for x and a; c must be a numeric scalar.
  Symbol<double> evaluate(std::span<const Symbol<double>> operands) const override;
  // Replaces a trailing [v, a, c] that selects one variable of v (a a sparse unit vector, c 0)
  // by that variable when count is 0.
  bool simplifyCall(std::vector<Symbol<double>>* expression, Size count) const override;
  // The operands x, a, c of a call of this function that ends symbol, when they fit.
  std::optional<std::vector<Symbol<double>>> matchCall(const Symbol<double>& symbol) const override;

 private:
  static constexpr std::array<std::int32_t, 1> kArgumentKinds{kVectorShape};
  static constexpr std::array<std::uint8_t, 2> kParameterKinds{kNumericVector, kNumericScalar};
};

}  // namespace ezo::math::fn
