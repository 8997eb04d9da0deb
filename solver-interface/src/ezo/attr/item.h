#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "ezo/attr/abstract_item.h"

namespace ezo::attr {

// Type-erased shared handle of an item; the tag tells which AbstractItem<T> it holds. A handle
// may carry a tag without an item (an option with a type but no live item): it then answers
// like an empty handle and only keeps the tag.
class BaseItem : public AbstractBaseItem {
 public:
  BaseItem() = default;
  // The tag is the code of the item's declared value type.
  template <typename I>
  requires std::derived_from<I, AbstractItem<typename I::value_type>> BaseItem(
      std::shared_ptr<I> item)  // NOLINT: implicit like the shared pointer
      : item_(std::move(item)), tag_(kItemTypeCode<typename I::value_type>) {}
  explicit BaseItem(std::uint8_t tag) : tag_(tag) {}

  std::uint8_t type() const override { return item_ ? item_->type() : std::uint8_t{kNoType}; }
  bool hasDefault() const override { return item_ && item_->hasDefault(); }
  bool isSettable() const override { return item_ && item_->isSettable(); }
  bool isResettable() const override { return item_ && item_->isResettable(); }
  bool canAddValues(int n) const override { return item_ && item_->canAddValues(n); }
  int valueCount() const override { return item_ ? item_->valueCount() : 0; }
  void reset() override {
    if (item_) {
      item_->reset();
    }
  }

  std::uint8_t tag() const noexcept { return tag_; }
  const std::shared_ptr<AbstractBaseItem>& item() const noexcept { return item_; }
  explicit operator bool() const noexcept { return item_ != nullptr; }

 private:
  std::shared_ptr<AbstractBaseItem> item_;
  std::uint8_t tag_ = kNoType;
};

// Typed shared handle of an item. An empty handle answers false, 0 or nothing and ignores writes;
// only its default throws.
template <typename T>
class Item : public AbstractItem<T> {
 public:
  Item() = default;
  template <std::derived_from<AbstractItem<T>> I>
  Item(std::shared_ptr<I> item)  // NOLINT: implicit like the shared pointer
      : item_(std::move(item)) {}
  // Shares the item of a type-erased handle whose tag is that of T; any other handle gives an
  // empty item, never a conversion.
  explicit Item(const BaseItem& base)
      : item_(base.tag() == kItemTypeCode<T>
                  ? std::static_pointer_cast<AbstractItem<T>>(base.item())
                  : nullptr) {}

  bool hasDefault() const override { return item_ && item_->hasDefault(); }
  bool isSettable() const override { return item_ && item_->isSettable(); }
  bool isResettable() const override { return item_ && item_->isResettable(); }
  bool canAddValues(int n) const override { return item_ ? item_->canAddValues(n) : n == 0; }
  int valueCount() const override { return item_ ? item_->valueCount() : 0; }
  void reset() override {
    if (item_) {
      item_->reset();
    }
  }
  std::optional<T> clampValue(const T& value) const override {
    return item_ ? item_->clampValue(value) : std::nullopt;
  }
  T getDefault() const override {
    if (!item_) {
      throw makeDefaultNotSupportedException();
    }
    return item_->getDefault();
  }
  T get(Index i) const override { return item_ ? item_->get(i) : T{}; }
  View<const T> view(Index i) const override { return item_ ? item_->view(i) : View<const T>(); }
  void set(const T& value, Index i) override {
    if (item_) {
      item_->set(value, i);
    }
  }

  const std::shared_ptr<AbstractItem<T>>& item() const noexcept { return item_; }
  explicit operator bool() const noexcept { return item_ != nullptr; }

 private:
  std::shared_ptr<AbstractItem<T>> item_;
};

}  // namespace ezo::attr
