#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "ezo/attr/abstract_container.h"
#include "ezo/exception.h"

namespace ezo::attr::lib {

// Holds one value per item in memory. The values are absent until the first write, which
// zero-fills every item it does not write.
template <typename T, typename Storage = std::vector<T>>
class OptionalContainer : public AbstractContainer<T> {
  static_assert(std::is_same_v<Storage, std::vector<T>>, "values are kept in one vector");

 public:
  using AbstractContainer<T>::get;
  using AbstractContainer<T>::set;

  OptionalContainer() = default;

  bool hasDefault() const override { return true; }
  bool isSettable() const override { return true; }
  bool isResettable() const override { return true; }
  // One value position at most, and only while there is none yet.
  bool canAddValues(int n) const override { return n == 0 || (n == 1 && !values_); }
  bool canAddItems(int n) const override { return count_ <= INT_MAX - std::max(n, 0); }
  int itemCount() const override { return count_; }
  int valueCount() const override { return values_ ? 1 : 0; }
  // Drops the values; the items stay.
  void reset() override { values_.reset(); }

  T getDefault() const override { return T{}; }
  // The value position is not used: every item holds one value.
  T get(Index i, Index) const override { return stored(i); }
  View<const T> view(Index i, Index) const override { return View<const T>::borrowed(&stored(i)); }
  View<const Storage> viewAll(Index) const override {
    return View<const Storage>::borrowed(&values_.value());
  }
  void set(Index i, const T& value, Index) override {
    attr::detail::checkItemIndex(i, count_);
    if (!values_) {
      values_.emplace(static_cast<std::size_t>(count_), T{});
    }
    (*values_)[static_cast<std::size_t>(i)] = value;
  }
  // Values added before the first write are not kept: that write zero-fills every item.
  void itemAdd(Index n, const T& value) override {
    const Index added = std::max(n, 0);
    if (added > INT_MAX - count_) {
      throw CheckException(
          compareCheckMessage("n", added, "less or equal to", INT_MAX - count_, {}),
          kCheckLessOrEqual);
    }
    // Grow the values first: if that fails, the item count still matches the stored values.
    if (values_) {
      values_->resize(static_cast<std::size_t>(count_ + added), value);
    }
    count_ += added;
  }

 private:
  const T& stored(Index i) const {
    const Storage& values = values_.value();
    attr::detail::checkItemIndex(i, count_);
    return values[static_cast<std::size_t>(i)];
  }

  std::optional<Storage> values_;
  Index count_ = 0;
};

}  // namespace ezo::attr::lib
