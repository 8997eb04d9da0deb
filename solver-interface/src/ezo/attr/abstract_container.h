#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ezo/attr/container_value.h"
#include "ezo/idx/lib/range.h"
#include "ezo/idx/list.h"
#include "ezo/types.h"
#include "ezo/view.h"

namespace ezo::attr {

// Type-free questions about a container. The order of the virtual operations is shared with the
// host-side library and must not change.
class AbstractBaseContainer {
 public:
  virtual ~AbstractBaseContainer() = default;

  virtual std::uint8_t type() const = 0;
  virtual bool hasDefault() const = 0;
  virtual bool isSettable() const = 0;
  virtual bool isResettable() const = 0;
  virtual bool canAddValues(int n) const = 0;
  virtual bool canAddItems(int n) const = 0;
  virtual int itemCount() const = 0;
  // Value positions per item; 0 when no values are present or available.
  virtual int valueCount() const = 0;
  virtual void reset();

 protected:
  AbstractBaseContainer() = default;
  AbstractBaseContainer(const AbstractBaseContainer&) = default;
  AbstractBaseContainer(AbstractBaseContainer&&) = default;
  AbstractBaseContainer& operator=(const AbstractBaseContainer&) = default;
  AbstractBaseContainer& operator=(AbstractBaseContainer&&) = default;
};

namespace detail {
[[noreturn]] void throwResetNotSupported();
[[noreturn]] void throwAddItemsNotSupported();
[[noreturn]] void throwDefaultNotSupported();
[[noreturn]] void throwSetNotSupported();
// Throws the "values.size()" equality check unless the span holds exactly `expected` values.
void checkSpanSize(std::size_t spanSize, Index expected);
// Throws the "container.itemCount()" equality check of the copy between containers.
void checkSourceItemCount(Index sourceCount, Index listSize);
// Throws a check failure unless 0 <= i < count.
void checkItemIndex(Index i, Index count);
}  // namespace detail

// Typed reads and writes of the values of a container, addressed by item index and value
// position. The order of the virtual operations is shared with the host-side library.
template <typename T>
class AbstractContainer : public AbstractBaseContainer {
 public:
  using value_type = T;

  ~AbstractContainer() override = default;

  std::uint8_t type() const override { return containerTypeCode<T>; }

  virtual std::optional<T> clampValue(const T& value) const { return value; }
  virtual T getDefault() const { detail::throwDefaultNotSupported(); }
  virtual T get(Index i, Index pos) const = 0;
  virtual View<const T> view(Index i, Index pos) const {
    return View<const T>::owning(get(i, pos));
  }
  virtual void get(const idx::List& list, std::span<T> values, Index pos) const;
  virtual void get(std::span<T> values, Index pos) const;
  virtual View<const std::vector<T>> viewAll(Index pos) const;
  virtual void set(Index i, const T& value, Index pos);
  virtual void set(const idx::List& list, std::span<const T> values, Index pos);
  virtual void set(const idx::List& list, const T& value, Index pos);
  virtual void set(std::span<const T> values, Index pos);
  virtual void set(const T& value, Index pos);
  virtual void itemAdd(Index n, const T& value);

  // Copies every value position of `container` into the listed items of this container.
  void set(const idx::List& list, const AbstractContainer<T>& container);
  // All values at position pos, one per item.
  std::vector<T> getAll(Index pos) const;

 protected:
  AbstractContainer() = default;
  AbstractContainer(const AbstractContainer&) = default;
  AbstractContainer(AbstractContainer&&) = default;
  AbstractContainer& operator=(const AbstractContainer&) = default;
  AbstractContainer& operator=(AbstractContainer&&) = default;

  // The range {0, item count}; its constructor rejects a negative count.
  idx::List allItems() const {
    return idx::List(std::make_shared<idx::lib::Range>(0, itemCount()));
  }
  std::vector<T> itemSizedVector() const {
    return std::vector<T>(static_cast<std::size_t>(std::max(itemCount(), 0)));
  }
};

template <typename T>
void AbstractContainer<T>::get(const idx::List& list, std::span<T> values, Index pos) const {
  detail::checkSpanSize(values.size(), list.size());
  // The list's size is asked again before every element; the span bound keeps a list that
  // changes during the walk from reaching past the caller's values.
  for (Index k = 0; k < list.size() && static_cast<std::size_t>(k) < values.size(); ++k) {
    values[static_cast<std::size_t>(k)] = get(list.at(k), pos);
  }
}

template <typename T>
void AbstractContainer<T>::get(std::span<T> values, Index pos) const {
  get(allItems(), values, pos);
}

template <typename T>
View<const std::vector<T>> AbstractContainer<T>::viewAll(Index pos) const {
  auto all = std::make_unique<std::vector<T>>(itemSizedVector());
  get(std::span<T>(*all), pos);
  return View<const std::vector<T>>(all.release(), true);
}

template <typename T>
void AbstractContainer<T>::set(Index, const T&, Index) {
  detail::throwSetNotSupported();
}

template <typename T>
void AbstractContainer<T>::set(const idx::List& list, std::span<const T> values, Index pos) {
  detail::checkSpanSize(values.size(), list.size());
  for (Index k = 0; k < list.size() && static_cast<std::size_t>(k) < values.size(); ++k) {
    set(list.at(k), values[static_cast<std::size_t>(k)], pos);
  }
}

template <typename T>
void AbstractContainer<T>::set(const idx::List& list, const T& value, Index pos) {
  const std::vector<T> copies(static_cast<std::size_t>(std::max(list.size(), 0)), value);
  set(list, std::span<const T>(copies), pos);
}

template <typename T>
void AbstractContainer<T>::set(std::span<const T> values, Index pos) {
  set(allItems(), values, pos);
}

template <typename T>
void AbstractContainer<T>::set(const T& value, Index pos) {
  const std::vector<T> copies(static_cast<std::size_t>(std::max(itemCount(), 0)), value);
  set(std::span<const T>(copies), pos);
}

template <typename T>
void AbstractContainer<T>::itemAdd(Index, const T&) {
  detail::throwAddItemsNotSupported();
}

template <typename T>
void AbstractContainer<T>::set(const idx::List& list, const AbstractContainer<T>& container) {
  if (container.valueCount() < 1) {
    return;
  }
  detail::checkSourceItemCount(container.itemCount(), list.size());
  for (Index pos = 0; pos < container.valueCount(); ++pos) {
    std::vector<T> values = container.itemSizedVector();
    container.get(std::span<T>(values), pos);
    set(list, std::span<const T>(values), pos);
  }
}

template <typename T>
std::vector<T> AbstractContainer<T>::getAll(Index pos) const {
  std::vector<T> values = itemSizedVector();
  get(std::span<T>(values), pos);
  return values;
}

}  // namespace ezo::attr
