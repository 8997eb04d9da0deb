#pragma once

#include <optional>

#include "ezo/exception.h"

namespace ezo::attr::transform {

// Presents values of type Inner as values of type Outer through range-tested conversions.
// A transform of an item view supplies read (inner to outer, for values and the default),
// write (outer to inner, for set) and clamp (clampValue of the view).
template <typename Inner, typename Outer>
struct NumCast {
  using InnerType = Inner;
  using OuterType = Outer;

  static Outer read(const Inner& value) { return numCast<Outer>(value); }
  static Inner write(const Outer& value) { return numCast<Inner>(value); }
  // Values are not narrowed here: a value that does not fit is refused only when it is set.
  static std::optional<Outer> clamp(const Outer& value) { return value; }
};

}  // namespace ezo::attr::transform
