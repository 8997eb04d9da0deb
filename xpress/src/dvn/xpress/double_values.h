#pragma once

#include <limits>
#include <optional>

#include "ezo/attr/item.h"
#include "ezo/attr/view/transform_item.h"

namespace dvn::transform {

// The optimiser's infinity convention on double values: magnitudes of 1e20 or more read as
// infinities, and values passed in are clamped into [-1e20, 1e20].
struct DoubleValues {
  using InnerType = double;
  using OuterType = double;

  static constexpr double kInfinity = 1e20;

  static double read(const double& value) {
    if (value >= kInfinity) {
      return std::numeric_limits<double>::infinity();
    }
    if (value <= -kInfinity) {
      return -std::numeric_limits<double>::infinity();
    }
    return value;
  }
  static double write(const double& value) { return value; }
  // NaN compares false both ways and passes unchanged.
  static std::optional<double> clamp(const double& value) {
    if (value > kInfinity) {
      return kInfinity;
    }
    if (value < -kInfinity) {
      return -kInfinity;
    }
    return value;
  }
};

}  // namespace dvn::transform

namespace dvn {

// A double item presented with the optimiser's infinity convention.
using DoubleValuesItem =
    ezo::attr::view::TransformItem<ezo::attr::Item<double>, transform::DoubleValues>;

}  // namespace dvn
