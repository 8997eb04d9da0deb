#pragma once

#include <optional>
#include <utility>

#include "ezo/attr/abstract_container.h"

namespace ezo::attr::view {

// One item seen as a container of exactly one item. The item index is not used: every index
// reads and writes the one item, and the value position selects the item's value.
template <typename IT>
class SingleItemContainer : public AbstractContainer<typename IT::value_type> {
  using T = typename IT::value_type;

 public:
  using AbstractContainer<T>::get;
  using AbstractContainer<T>::set;

  explicit SingleItemContainer(IT item) : item_(std::move(item)) {}

  bool hasDefault() const override { return item_.hasDefault(); }
  bool isSettable() const override { return item_.isSettable(); }
  bool isResettable() const override { return item_.isResettable(); }
  bool canAddValues(int n) const override { return item_.canAddValues(n); }
  bool canAddItems(int n) const override { return n == 0; }
  int itemCount() const override { return 1; }
  int valueCount() const override { return item_.valueCount(); }
  void reset() override { item_.reset(); }

  std::optional<T> clampValue(const T& value) const override { return item_.clampValue(value); }
  T getDefault() const override { return item_.getDefault(); }
  T get(Index, Index pos) const override { return item_.get(pos); }
  View<const T> view(Index, Index pos) const override { return item_.view(pos); }
  void set(Index, const T& value, Index pos) override { item_.set(value, pos); }

 private:
  IT item_;
};

}  // namespace ezo::attr::view
