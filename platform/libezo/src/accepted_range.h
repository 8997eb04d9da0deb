#pragma once

#include <functional>
#include <optional>

namespace tovi {

// The least and the greatest value an option takes.
template <typename T>
struct AcceptedRange {
  T lower;
  T upper;
};

// The range of values that accepts takes around known, a value it takes, found by bisection
// between known and the ends of the type (the infinities for double): a solver tells whether it
// takes a value, not what it takes. The values taken must form one range. Empty when known is
// not taken.
std::optional<AcceptedRange<int>> acceptedRange(const std::function<bool(int)>& accepts, int known);
std::optional<AcceptedRange<double>> acceptedRange(const std::function<bool(double)>& accepts,
                                                   double known);

}  // namespace tovi
