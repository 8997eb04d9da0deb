/*
 * Implements the bounded option metadata declared in range_info.h for int and double. The
 * constructor fills absent bounds with the type's extremes, then rejects a reversed range or a
 * default outside it. YAML reading replaces one bound at a time and keeps lo <= up by moving the
 * other bound. It then hands any held default to setDefault again. Properties "lo" and "up" are
 * handled here, and every other tag goes to Info<T>.
 */
#include "ezo/attr/lib/range_info.h"

#include <cmath>

#include "ezo/attr/lib/info_yaml.h"
#include "ezo/exception.h"
#include "ezo/yaml/emitter.h"
#include "ezo/yaml/parser.h"

namespace ezo::attr::lib {

namespace {

// Resolved at compile time: for int there is no NaN, so the result is always false and std::isnan
// is never instantiated for integers.
template <typename T>
bool isNaN(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::isnan(value);
  } else {
    return false;
  }
}

// Comparisons written so that a NaN operand fails them.
template <typename T>
void requireLessOrEqual(const char* name, T value, T bound) {
  // For value 5 and bound 3 with name "lower_bound", the message reads 'lower_bound' (which is 5)
  // must be less or equal to 3.
  if (!(value <= bound)) {
    throw CheckException(compareCheckMessage(name, value, "less or equal to", bound, {}),
                         kCheckLessOrEqual);
  }
}

template <typename T>
void requireGreaterOrEqual(const char* name, T value, T bound) {
  if (!(value >= bound)) {
    throw CheckException(compareCheckMessage(name, value, "greater or equal to", bound, {}),
                         kCheckGreaterOrEqual);
  }
}

}  // namespace

template <typename T>
RangeInfo<T>::RangeInfo(std::string name, std::optional<int> nMax, bool sSet, std::optional<T> def,
                        std::optional<T> lo, std::optional<T> up, std::optional<int> ref,
                        View<const AbstractDoc> doc)
    : Info<T>(std::move(name), nMax, sSet, std::move(def), ref, std::move(doc)),
      lo_(lo.value_or(detail::lowestBound<T>())),
      up_(up.value_or(detail::highestBound<T>())) {
  // Checked after the extremes are substituted, so a single given bound is compared against the
  // opposite extreme, which it can only fail when it is NaN.
  requireLessOrEqual("lower_bound", lo_, up_);
  if (this->def_) {
    requireGreaterOrEqual("default_value", *this->def_, lo_);
    requireLessOrEqual("default_value", *this->def_, up_);
  }
}

template <typename T>
std::string RangeInfo<T>::typeName() const {
  return this->typeNameWith("ezo::attr::lib::RangeInfo<");
}

template <typename T>
bool RangeInfo<T>::hasProp(Tag tag) const {
  return tag == "lo" || tag == "up" || Info<T>::isBaseProp(tag);
}

template <typename T>
bool RangeInfo<T>::isPropDefault(Tag tag) const {
  if (tag == "lo") {
    // Only the stored value is compared, so a bound set explicitly to the type's extreme also
    // reports as default.
    return lo_ == detail::lowestBound<T>();
  }
  if (tag == "up") {
    return up_ == detail::highestBound<T>();
  }
  return Info<T>::isPropDefault(tag);
}

template <typename T>
bool RangeInfo<T>::onlyDoc() const {
  return Info<T>::onlyDoc() && isPropDefault("lo") && isPropDefault("up");
}

template <typename T>
void RangeInfo<T>::propTo(Tag tag, yaml::Emitter& emitter) const {
  if (tag == "lo") {
    detail::writeValue(emitter, lo_);
  } else if (tag == "up") {
    detail::writeValue(emitter, up_);
  } else {
    this->basePropTo(tag, emitter);
  }
}

template <typename T>
void RangeInfo<T>::propsTo(yaml::Emitter& emitter) const {
  Info<T>::propsTo(emitter);
  // Called after the base properties, with "lo" before "up".
  this->emitPair("lo", emitter);
  this->emitPair("up", emitter);
}

template <typename T>
void RangeInfo<T>::propFrom(Tag tag, yaml::Parser& parser) {
  if (tag == "lo" || tag == "up") {
    readBound(tag, parser);
  } else {
    this->basePropFrom(tag, parser);
  }
}

template <typename T>
void RangeInfo<T>::readBound(Tag tag, yaml::Parser& parser) {
  T value{};
  detail::readValue(parser, value);
  // A NaN bound would make every clamp meaningless; refuse it as the constructor does.
  if (isNaN(value)) {
    detail::throwValueNotSupported(parser, tag, detail::valueText(value));
  }
  // Moving the other bound keeps lo <= up: with up 10, reading lo 20 leaves [20, 20]; with lo 0,
  // reading up -5 leaves [-5, -5].
  if (tag == "lo") {
    lo_ = value;
    if (lo_ > up_) {
      up_ = lo_;
    }
  } else {
    up_ = value;
    if (up_ < lo_) {
      lo_ = up_;
    }
  }
  // After the bounds change, the held default is passed to setDefault again, so it goes through
  // the same handling as a newly set default.
  if (this->def_) {
    this->setDefault(*this->def_);
  }
}

// Only these two types are instantiated here, matching the extern template declarations in the
// header.
template class RangeInfo<int>;
template class RangeInfo<double>;

}  // namespace ezo::attr::lib
