#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "ezo/attr/abstract_item.h"
#include "ezo/attr/item.h"

namespace ezo::attr::view {

// An item seen through a stateless value transform (see transform::NumCast for its members).
// IT is an Item<Transform::InnerType> handle held by value; an empty handle answers as such
// handles do, passed through the transform.
template <typename IT, typename Transform>
class TransformItem : public AbstractItem<typename Transform::OuterType> {
 public:
  using Inner = typename Transform::InnerType;
  using Outer = typename Transform::OuterType;
  static_assert(std::is_same_v<typename IT::value_type, Inner>, "the transform reads IT's values");

  explicit TransformItem(IT item) : item_(std::move(item)) {}

  bool hasDefault() const override { return item_.hasDefault(); }
  bool isSettable() const override { return item_.isSettable(); }
  bool isResettable() const override { return item_.isResettable(); }
  bool canAddValues(int n) const override { return item_.canAddValues(n); }
  int valueCount() const override { return item_.valueCount(); }
  void reset() override { item_.reset(); }

  std::optional<Outer> clampValue(const Outer& value) const override {
    return Transform::clamp(value);
  }
  Outer getDefault() const override { return Transform::read(item_.getDefault()); }
  Outer get(Index i) const override { return Transform::read(item_.get(i)); }
  // The value exists only after the transform, so the view always owns a copy.
  View<const Outer> view(Index i) const override { return View<const Outer>::owning(get(i)); }
  // The value is converted before the inner item is touched, so a refused value changes nothing.
  void set(const Outer& value, Index i) override { item_.set(Transform::write(value), i); }

 private:
  IT item_;
};

}  // namespace ezo::attr::view
