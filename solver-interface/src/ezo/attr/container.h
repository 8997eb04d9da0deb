/*
 * Provides the two shared handles that container dictionaries and callers pass around:
 * BaseContainer hides the value type but keeps its code as a tag, and Container<T> is the typed
 * handle that reads and writes go through. A Container<T> is built from a typed shared pointer or
 * from a BaseContainer, and takes the container only when the tag matches T. Both handles share
 * ownership, so copies point to the same container and a write through one is seen through all. An
 * empty handle answers as a container without items: reads give empty values or views, and writes
 * and item additions do nothing.
 */
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ezo/attr/abstract_container.h"

namespace ezo::attr {

// Type-erased shared handle of a container together with the code of its value type, as
// container dictionaries hand it out. An empty handle has no container and tag 0.
class BaseContainer : public AbstractBaseContainer {
 public:
  // Empty: no container and tag kNoType, so a Container<T> built from it stays empty as well.
  BaseContainer() = default;
  // Records the code of the container's value type; the container is not asked for it again.
  template <typename C>
  requires std::derived_from<C, AbstractContainer<typename C::value_type>> BaseContainer(
      std::shared_ptr<C> container)  // NOLINT(google-explicit-constructor)
      : container_(std::move(container)),
        tag_(container_ ? containerTypeCode<typename C::value_type> : std::uint8_t{kNoType}) {}
  BaseContainer(const BaseContainer&) = default;
  BaseContainer(BaseContainer&&) noexcept = default;
  BaseContainer& operator=(const BaseContainer&) = default;
  BaseContainer& operator=(BaseContainer&&) noexcept = default;
  ~BaseContainer() override = default;

  std::uint8_t type() const override;
  bool hasDefault() const override;
  bool isSettable() const override;
  bool isResettable() const override;
  bool canAddValues(int n) const override;
  bool canAddItems(int n) const override;
  int itemCount() const override;
  int valueCount() const override;
  void reset() override;

  // The value type code recorded at construction; Container<T> compares it with
  // containerTypeCode<T> before its static_pointer_cast, so the cast only happens on a match.
  std::uint8_t tag() const noexcept { return tag_; }
  const std::shared_ptr<AbstractBaseContainer>& shared() const noexcept { return container_; }
  explicit operator bool() const noexcept { return container_ != nullptr; }

 private:
  std::shared_ptr<AbstractBaseContainer> container_;
  // Stays kNoType unless the templated constructor is given a non-null pointer.
  std::uint8_t tag_ = kNoType;
};

// Typed shared handle of a container. Every operation goes to the held container; an empty
// handle behaves as a container without items.
template <typename T>
class Container : public AbstractContainer<T> {
 public:
  using AbstractContainer<T>::set;

  Container() = default;
  template <typename C>
  requires std::derived_from<C, AbstractContainer<T>> Container(
      std::shared_ptr<C> container)  // NOLINT(google-explicit-constructor)
      : container_(std::move(container)) {}
  // Shares the handle's container when its tag is the code of T; otherwise stays empty, so that a
  // container of the wrong value type reads like an absent one.
  Container(const BaseContainer& base)  // NOLINT(google-explicit-constructor)
      : container_(base.tag() == containerTypeCode<T>
                       ? std::static_pointer_cast<AbstractContainer<T>>(base.shared())
                       : nullptr) {}
  Container(const Container&) = default;
  Container(Container&&) noexcept = default;
  Container& operator=(const Container&) = default;
  Container& operator=(Container&&) noexcept = default;
  ~Container() override = default;

  bool hasDefault() const override { return container_ && container_->hasDefault(); }
  bool isSettable() const override { return container_ && container_->isSettable(); }
  bool isResettable() const override { return container_ && container_->isResettable(); }
  // An empty handle accepts only n == 0, as an item without values does; an empty BaseContainer
  // refuses even 0.
  bool canAddValues(int n) const override {
    return container_ ? container_->canAddValues(n) : n == 0;
  }
  bool canAddItems(int n) const override {
    return container_ ? container_->canAddItems(n) : n == 0;
  }
  int itemCount() const override { return container_ ? container_->itemCount() : 0; }
  int valueCount() const override { return container_ ? container_->valueCount() : 0; }
  void reset() override {
    if (container_) {
      container_->reset();
    }
  }

  // An empty handle clamps every value to nullopt, so no value counts as storable.
  std::optional<T> clampValue(const T& value) const override {
    return container_ ? container_->clampValue(value) : std::nullopt;
  }
  // An empty handle throws the default-not-supported error instead of returning a value.
  T getDefault() const override {
    if (!container_) {
      detail::throwDefaultNotSupported();
    }
    return container_->getDefault();
  }
  // An empty handle returns ContainerValue<T>::empty() for any i and pos, with no range check.
  T get(Index i, Index pos) const override {
    return container_ ? container_->get(i, pos) : ContainerValue<T>::empty();
  }
  View<const T> view(Index i, Index pos) const override {
    return container_ ? container_->view(i, pos) : View<const T>();
  }
  // An empty handle leaves the caller's values untouched and makes no size check.
  void get(const idx::List& list, std::span<T> values, Index pos) const override {
    if (container_) {
      container_->get(list, values, pos);
    }
  }
  void get(std::span<T> values, Index pos) const override {
    if (container_) {
      container_->get(values, pos);
    }
  }
  // An empty handle returns a default-constructed View rather than building a vector.
  View<const std::vector<T>> viewAll(Index pos) const override {
    return container_ ? container_->viewAll(pos) : View<const std::vector<T>>();
  }
  // Writes to an empty handle are dropped silently; the not-supported error of the base set is not
  // thrown.
  void set(Index i, const T& value, Index pos) override {
    if (container_) {
      container_->set(i, value, pos);
    }
  }
  void set(const idx::List& list, std::span<const T> values, Index pos) override {
    if (container_) {
      container_->set(list, values, pos);
    }
  }
  void set(const idx::List& list, const T& value, Index pos) override {
    if (container_) {
      container_->set(list, value, pos);
    }
  }
  void set(std::span<const T> values, Index pos) override {
    if (container_) {
      container_->set(values, pos);
    }
  }
  void set(const T& value, Index pos) override {
    if (container_) {
      container_->set(value, pos);
    }
  }
  // Also silent on an empty handle, where the base itemAdd would throw.
  void itemAdd(Index n, const T& value) override {
    if (container_) {
      container_->itemAdd(n, value);
    }
  }

  // The held pointer, null for an empty handle; keeping a copy of it keeps the container alive
  // beyond this handle.
  const std::shared_ptr<AbstractContainer<T>>& shared() const noexcept { return container_; }
  explicit operator bool() const noexcept { return container_ != nullptr; }

 private:
  std::shared_ptr<AbstractContainer<T>> container_;
};

}  // namespace ezo::attr
