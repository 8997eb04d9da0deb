#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ezo/attr/exception.h"
#include "ezo/types.h"
#include "ezo/view.h"

namespace ezo::attr {

// Type code an item of value type T reports; only these four value types make items.
template <typename T>
inline constexpr std::uint8_t kItemTypeCode = kNoType;
template <>
inline constexpr std::uint8_t kItemTypeCode<double> = kDoubleType;
template <>
inline constexpr std::uint8_t kItemTypeCode<int> = kIntType;
template <>
inline constexpr std::uint8_t kItemTypeCode<unsigned long> = kUInt64Type;
template <>
inline constexpr std::uint8_t kItemTypeCode<std::string> = kStringType;

// Type-free side of an item. The order of the virtual operations is shared with the host-side
// library and must not change.
class AbstractBaseItem {
 public:
  virtual ~AbstractBaseItem() = default;

  virtual std::uint8_t type() const = 0;
  virtual bool hasDefault() const { return false; }
  virtual bool isSettable() const { return false; }
  virtual bool isResettable() const { return false; }
  // Whether n more values fit; an item that takes no values accepts only n == 0.
  virtual bool canAddValues(int n) const { return n == 0; }
  // Number of values held; 0 means no value.
  virtual int valueCount() const = 0;
  virtual void reset() {
    throw Exception("Attribute does not support to reset.", kResetNotSupported);
  }
};

// One readable and possibly settable attribute with values of type T.
template <typename T>
class AbstractItem : public AbstractBaseItem {
 public:
  static_assert(kItemTypeCode<T> != kNoType, "items hold double, int, unsigned long or string");
  using value_type = T;

  std::uint8_t type() const override { return kItemTypeCode<T>; }

  // The value as it would be stored; empty when it cannot be stored.
  virtual std::optional<T> clampValue(const T& value) const { return value; }
  virtual T getDefault() const { throw makeDefaultNotSupportedException(); }
  virtual T get(Index i) const = 0;
  virtual View<const T> view(Index i) const { return View<const T>::owning(get(i)); }
  virtual void set(const T& /*value*/, Index /*i*/) { throw makeSetNotSupportedException(); }
};

}  // namespace ezo::attr
