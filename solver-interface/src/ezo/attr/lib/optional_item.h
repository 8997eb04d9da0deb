#pragma once

#include <optional>

#include "ezo/attr/abstract_item.h"

namespace ezo::attr::lib {

// A plain holder of at most one value. The position argument of reads and writes is ignored.
template <typename T>
class OptionalItem : public AbstractItem<T> {
 public:
  OptionalItem() = default;

  bool isSettable() const override { return true; }
  bool isResettable() const override { return true; }
  bool canAddValues(int n) const override { return n == 0 || (n == 1 && !value_.has_value()); }
  int valueCount() const override { return value_.has_value() ? 1 : 0; }
  void reset() override { value_.reset(); }

  // Throws std::bad_optional_access while no value is held.
  T get(Index /*i*/) const override { return value_.value(); }
  // Points into this item: the next set, reset or destruction invalidates it.
  View<const T> view(Index /*i*/) const override {
    return View<const T>::borrowed(&value_.value());
  }
  void set(const T& value, Index /*i*/) override { value_ = value; }

 private:
  std::optional<T> value_;
};

}  // namespace ezo::attr::lib
