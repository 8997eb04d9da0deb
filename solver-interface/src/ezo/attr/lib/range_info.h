#pragma once

#include <climits>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "ezo/attr/lib/info.h"

namespace ezo::attr::lib {

namespace detail {
// The bound stored for an absent side: the extreme of T, so that it never clamps.
template <typename T>
constexpr T lowestBound() {
  if constexpr (std::numeric_limits<T>::has_infinity) {
    return -std::numeric_limits<T>::infinity();
  } else {
    return std::numeric_limits<T>::min();
  }
}
template <typename T>
constexpr T highestBound() {
  if constexpr (std::numeric_limits<T>::has_infinity) {
    return std::numeric_limits<T>::infinity();
  } else {
    return std::numeric_limits<T>::max();
  }
}
}  // namespace detail

// Option metadata with a lower and an upper bound; values are clamped into [lo, up].
// T is int or double.
template <typename T>
class RangeInfo : public Info<T> {
 public:
  // Non-explicit so that catalogue rows can be written as braced lists. Throws
  // CheckException when lo > up or a default lies outside [lo, up] (NaN fails every check).
  RangeInfo(std::string name, std::optional<int> nMax, bool sSet, std::optional<T> def,
            std::optional<T> lo, std::optional<T> up, std::optional<int> ref,
            View<const AbstractDoc> doc);
  ~RangeInfo() override = default;

  std::optional<T> clampValue(const T& value) const override {
    const T m = up_ < value ? up_ : value;
    return lo_ < m ? m : lo_;
  }

  std::string typeName() const override;
  bool hasProp(Tag tag) const override;
  bool isPropDefault(Tag tag) const override;
  bool onlyDoc() const override;
  void propTo(Tag tag, yaml::Emitter& emitter) const override;
  void propsTo(yaml::Emitter& emitter) const override;
  void propFrom(Tag tag, yaml::Parser& parser) override;

  T lo() const noexcept { return lo_; }
  T up() const noexcept { return up_; }

 private:
  void readBound(Tag tag, yaml::Parser& parser);

  T lo_;
  T up_;
};

extern template class RangeInfo<int>;
extern template class RangeInfo<double>;

}  // namespace ezo::attr::lib
