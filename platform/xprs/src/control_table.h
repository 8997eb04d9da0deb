#pragma once

// The controls the library has: their numbers, value types, owners and defaults.

#include <optional>
#include <string>

namespace xprs_impl {

enum class ControlType { Int, Double, String };

// The object whose calls reach a control, by the control's number.
enum class ControlOwner { Problem, Pool, Enumerator };

// No value: the library has no control of that number.
std::optional<ControlType> controlType(int control);

constexpr ControlOwner controlOwner(int control) {
  if (control >= 6200 && control <= 6598)
    return ControlOwner::Pool;
  if (control >= 6600 && control <= 6698)
    return ControlOwner::Enumerator;
  return ControlOwner::Problem;
}

// Defaults of the controls of each type.
int defaultIntControl(int control);
double defaultDblControl(int control);
std::string defaultStrControl(int control);

// Fails the call unless control is one of owner's controls and, when a type is given, of that type.
void requireControl(ControlOwner owner, int control, std::optional<ControlType> type = {});

}  // namespace xprs_impl
