#pragma once

#include <cstddef>
#include <span>

#include "ezo/attr/abstract_container.h"
#include "ezo/idx/lib/range.h"

namespace ezo::attr::lib {

// A container whose source is read and written by contiguous ranges only. A contiguous list and
// an all-items request become a single range request; other lists one request per element.
template <typename T>
class AbstractRangeOnlyContainer : public AbstractContainer<T> {
 public:
  using AbstractContainer<T>::get;
  using AbstractContainer<T>::set;

  T get(Index i, Index pos) const override {
    T value{};
    get(idx::lib::Range(i, 1), std::span<T>(&value, 1), pos);
    return value;
  }
  void get(const idx::List& list, std::span<T> values, Index pos) const override {
    attr::detail::checkSpanSize(values.size(), list.size());
    if (list.kind() == idx::kContiguous) {
      get(idx::lib::Range(list.first(), list.size()), values, pos);
      return;
    }
    for (Index k = 0; k < list.size() && static_cast<std::size_t>(k) < values.size(); ++k) {
      get(idx::lib::Range(list.at(k), 1), values.subspan(static_cast<std::size_t>(k), 1), pos);
    }
  }
  void get(std::span<T> values, Index pos) const override {
    const idx::lib::Range all(0, this->itemCount());
    attr::detail::checkSpanSize(values.size(), all.count);
    get(all, values, pos);
  }
  void set(Index i, const T& value, Index pos) override {
    set(idx::lib::Range(i, 1), std::span<const T>(&value, 1), pos);
  }
  void set(const idx::List& list, std::span<const T> values, Index pos) override {
    attr::detail::checkSpanSize(values.size(), list.size());
    if (list.kind() == idx::kContiguous) {
      set(idx::lib::Range(list.first(), list.size()), values, pos);
      return;
    }
    for (Index k = 0; k < list.size() && static_cast<std::size_t>(k) < values.size(); ++k) {
      set(idx::lib::Range(list.at(k), 1), values.subspan(static_cast<std::size_t>(k), 1), pos);
    }
  }
  void set(std::span<const T> values, Index pos) override {
    const idx::lib::Range all(0, this->itemCount());
    attr::detail::checkSpanSize(values.size(), all.count);
    set(all, values, pos);
  }

  // Values of the items of range; values holds exactly range.count elements.
  virtual void get(const idx::lib::Range& range, std::span<T> values, Index pos) const = 0;
  // Stores the values of the items of range; values holds exactly range.count elements.
  virtual void set(const idx::lib::Range& range, std::span<const T> values, Index pos);
};

template <typename T>
void AbstractRangeOnlyContainer<T>::set(const idx::lib::Range&, std::span<const T>, Index) {
  attr::detail::throwSetNotSupported();
}

}  // namespace ezo::attr::lib
