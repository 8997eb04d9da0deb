#pragma once

#include <cstdint>
#include <string>

#include "ezo/math/array/matrix.h"
#include "ezo/math/array/vector.h"
#include "ezo/math/symbol/symbol.h"
#include "ezo/types.h"

namespace ezo::attr {

// What a container needs to know about its value type: the type code it reports and the value an
// empty handle reads. Only the value types listed here can be held in containers.
template <typename T>
struct ContainerValue;

template <>
struct ContainerValue<double> {
  static constexpr std::uint8_t code = kDoubleType;
  static double empty() { return 0.0; }
};

template <>
struct ContainerValue<int> {
  static constexpr std::uint8_t code = kIntType;
  static int empty() { return 0; }
};

template <>
struct ContainerValue<std::string> {
  static constexpr std::uint8_t code = kStringType;
  static std::string empty() { return {}; }
};

template <>
struct ContainerValue<math::Vector<double>> {
  static constexpr std::uint8_t code = kVectorType;
  static math::Vector<double> empty() { return {}; }
};

template <>
struct ContainerValue<math::Matrix<double>> {
  static constexpr std::uint8_t code = kMatrixType;
  static math::Matrix<double> empty() { return {}; }
};

// An empty symbol container reads the numeric scalar 0.
template <>
struct ContainerValue<math::Symbol<double>> {
  static constexpr std::uint8_t code = kSymbolType;
  static math::Symbol<double> empty() { return math::Symbol<double>::makeNumeric(0.0); }
};

template <typename T>
inline constexpr std::uint8_t containerTypeCode = ContainerValue<T>::code;

}  // namespace ezo::attr
