/*
 * Items that read and write optimiser controls and attributes through weak references to the
 * problem, the solution pool or the enumerator, together with one bit of an integer control, the
 * problem name and the solution status reported to the host. Each item locks its target on every
 * call. Once the target has expired, it reports no value, gets a zero or empty value and ignores
 * set. Control and Attrib are templates, and only the combinations instantiated explicitly below
 * are defined.
 */
#include "dvn/xpress/control_items.h"

#include <cstdint>
#include <type_traits>
#include <utility>

#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_enum.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/exception.h"

namespace dvn {

namespace {

// Optimiser attributes read by the solution status.
constexpr int kSolStatusAttrib = 1053;
constexpr int kOptimizeTypeUsedAttrib = 1268;
// Values of the solution status attribute and of the optimisation type.
constexpr int kSolStatusOptimal = 1;
constexpr int kSolStatusFeasible = 2;
// A nonlinear optimisation, whose optimum is a local one.
constexpr int kOptimizeTypeLocal = 2;
// What the host is told for an optimum, a local optimum and a feasible solution.
constexpr int kHostSolutionOptimal = 0;
constexpr int kHostSolutionLocallyOptimal = 1;
constexpr int kHostSolutionFeasible = 6;

// The BitControl constructor checks that a bit index is below this, so every shift in get and set
// stays within the 32-bit control value.
constexpr int kControlBits = 32;

// Only a problem target resets controls to their default, and only a problem target has string
// controls.
template <typename Target>
constexpr bool kIsProblem = std::is_same_v<Target, XpressProbInterface>;

}  // namespace

template <typename Target, typename T>
Control<Target, T>::Control(std::weak_ptr<Target> target, int number)
    : target_(std::move(target)), number_(number) {}

template <typename Target, typename T>
Control<Target, T>::~Control() = default;

template <typename Target, typename T>
bool Control<Target, T>::isResettable() const {
  // Pool and enumerator controls report that they cannot be reset, and reset does nothing for
  // them.
  return kIsProblem<Target>;
}

template <typename Target, typename T>
int Control<Target, T>::valueCount() const {
  // One value while the target lives; an expired target makes the host see no value at all.
  return target_.expired() ? 0 : 1;
}

template <typename Target, typename T>
void Control<Target, T>::reset() {
  if constexpr (kIsProblem<Target>) {
    if (const auto target = target_.lock()) {
      // Restores the library default of this one control; an expired target is skipped silently.
      target->setDefaultControl(number_);
    }
  }
}

template <typename Target, typename T>
T Control<Target, T>::get(ezo::Index /*i*/) const {
  const auto target = target_.lock();
  // An expired target gives T{}: 0, 0.0 or an empty string.
  if (!target) {
    return T{};
  }
  if constexpr (std::is_same_v<T, int>) {
    return target->getIntControl(number_);
  } else if constexpr (std::is_same_v<T, double>) {
    return target->getDblControl(number_);
  } else {
    // Makes a string control on the pool or the enumerator fail to compile rather than call a
    // missing method.
    static_assert(kIsProblem<Target>, "only the problem has string controls");
    return target->getStrControl(number_);
  }
}

template <typename Target, typename T>
void Control<Target, T>::set(const T& value, ezo::Index /*i*/) {
  const auto target = target_.lock();
  if (!target) {
    return;
  }
  if constexpr (std::is_same_v<T, int>) {
    target->setIntControl(number_, value);
  } else if constexpr (std::is_same_v<T, double>) {
    target->setDblControl(number_, value);
  } else {
    static_assert(kIsProblem<Target>, "only the problem has string controls");
    target->setStrControl(number_, value.c_str());
  }
}

// Only these seven combinations are defined, so any other Control combination fails at link time.
template class Control<XpressProbInterface, int>;
template class Control<XpressProbInterface, double>;
template class Control<XpressProbInterface, std::string>;
template class Control<XpressSolPool, int>;
template class Control<XpressSolPool, double>;
template class Control<XpressSolEnum, int>;
template class Control<XpressSolEnum, double>;

template <typename Target, typename T>
Attrib<Target, T>::Attrib(std::weak_ptr<Target> target, int number)
    : target_(std::move(target)), number_(number) {}

template <typename Target, typename T>
Attrib<Target, T>::~Attrib() = default;

template <typename Target, typename T>
int Attrib<Target, T>::valueCount() const {
  return target_.expired() ? 0 : 1;
}

template <typename Target, typename T>
T Attrib<Target, T>::get(ezo::Index /*i*/) const {
  const auto target = target_.lock();
  if (!target) {
    return T{};
  }
  if constexpr (std::is_same_v<T, int>) {
    return target->getIntAttrib(number_);
  } else {
    return target->getDblAttrib(number_);
  }
}

template class Attrib<XpressProbInterface, int>;
template class Attrib<XpressProbInterface, double>;

BitControl::BitControl(std::weak_ptr<XpressProbInterface> target, int number, int bit)
    : target_(std::move(target)), number_(number), bit_(bit) {
  // The attribute set passes its B minus one here, so B from 1 to 32 becomes bit 0 to 31. Anything
  // outside that range throws at construction, before any shift.
  if (bit < 0 || bit >= kControlBits) {
    throw ezo::CheckException(ezo::compareCheckMessage("bit", bit, "less than", kControlBits, {}),
                              ezo::kCheckLess);
  }
}

BitControl::~BitControl() = default;

int BitControl::valueCount() const {
  return target_.expired() ? 0 : 1;
}

int BitControl::get(ezo::Index /*i*/) const {
  const auto target = target_.lock();
  if (!target) {
    return 0;
  }
  // Shifted as unsigned: the sign bit of the control is an ordinary bit here.
  const auto bits = static_cast<std::uint32_t>(target->getIntControl(number_));
  // Worked example: a control value of 5 (binary 101) gives 1 for bit 2 and 0 for bit 1.
  return static_cast<int>((bits >> bit_) & 1U);
}

void BitControl::set(const int& value, ezo::Index /*i*/) {
  const auto target = target_.lock();
  if (!target) {
    return;
  }
  // This is a read-modify-write that keeps the other bits, and any nonzero value sets the bit. For
  // example, control 5 with bit 1 and value 1 becomes 7, and with value 0 it stays 5.
  const std::uint32_t mask = std::uint32_t{1} << bit_;
  auto bits = static_cast<std::uint32_t>(target->getIntControl(number_));
  bits = value != 0 ? (bits | mask) : (bits & ~mask);
  target->setIntControl(number_, static_cast<int>(bits));
}

ModelName::ModelName(std::weak_ptr<XpressProbInterface> target) : target_(std::move(target)) {}

ModelName::~ModelName() = default;

std::string ModelName::get(ezo::Index /*i*/) const {
  const auto target = target_.lock();
  return target ? target->getProbName() : std::string();
}

void ModelName::set(const std::string& value, ezo::Index /*i*/) {
  if (const auto target = target_.lock()) {
    target->setProbName(value.c_str());
  }
}

SolutionStatus::SolutionStatus(std::weak_ptr<XpressProbInterface> target)
    : target_(std::move(target)) {}

SolutionStatus::~SolutionStatus() = default;

int SolutionStatus::valueCount() const {
  const auto target = target_.lock();
  if (!target) {
    return 0;
  }
  const int status = target->getIntAttrib(kSolStatusAttrib);
  // Only an optimal or a feasible status counts as a value; every other status reports none.
  return status == kSolStatusOptimal || status == kSolStatusFeasible ? 1 : 0;
}

int SolutionStatus::get(ezo::Index /*i*/) const {
  const auto target = target_.lock();
  if (!target) {
    return 0;
  }
  switch (target->getIntAttrib(kSolStatusAttrib)) {
    case kSolStatusOptimal:
      // An optimum from the local optimisation type is reported to the host as only locally
      // optimal.
      return target->getIntAttrib(kOptimizeTypeUsedAttrib) == kOptimizeTypeLocal
                 ? kHostSolutionLocallyOptimal
                 : kHostSolutionOptimal;
    case kSolStatusFeasible:
      return kHostSolutionFeasible;
    default:
      return 0;  // no value: valueCount is 0
  }
}

}  // namespace dvn
