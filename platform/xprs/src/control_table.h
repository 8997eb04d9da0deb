#pragma once

// The controls the library has: their numbers, names, value types, owners, defaults and ranges.

#include <optional>
#include <string>

namespace xprs_impl {

enum class ControlType { Int, Double, String };

// Controls the engine reads that the link does not use.
inline constexpr int kMipTolControl = 7009;
inline constexpr int kSolTimeLimitControl = 7159;
inline constexpr int kMaxTimeControl = 8020;
inline constexpr int kOutputLogControl = 8035;
inline constexpr int kCheckConvexityControl = 8251;

// The object whose calls reach a control, by the control's number.
enum class ControlOwner { Problem, Pool, Enumerator };

// No value: the library has no control of that number.
std::optional<ControlType> controlType(int control);

constexpr ControlOwner controlOwner(int control) {
  if (control >= 6200 && control <= 6598) {
    return ControlOwner::Pool;
  }
  if (control >= 6600 && control <= 6698) {
    return ControlOwner::Enumerator;
  }
  return ControlOwner::Problem;
}

// The control's name, without regard to case the one users set it by; empty for a number the
// library does not have.
std::string controlName(int control);

// Defaults of the controls of each type.
int defaultIntControl(int control);
double defaultDblControl(int control);
std::string defaultStrControl(int control);

// The values a numeric control takes, both ends included; an end of the type's range (or an
// infinity) where the control has no bound.
template <typename T>
struct ControlRange {
  T lower;
  T upper;
};
ControlRange<int> intControlRange(int control);
ControlRange<double> dblControlRange(int control);

// Fails the call unless control is one of owner's controls and, when a type is given, of that type.
void requireControl(ControlOwner owner, int control, std::optional<ControlType> type = {});

// Fails the call unless value lies in the control's range (a NaN lies in none).
void requireInRange(int control, int value);
void requireInRange(int control, double value);

}  // namespace xprs_impl
