#pragma once

#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "ezo/attr/abstract_container.h"
#include "ezo/idx/list.h"
#include "ezo/idx/view/list_of_list.h"

namespace ezo::attr::view {

// A container seen through a list of positions: item k of the view is item positions.at(k) of
// the viewed container. Positions may name an underlying item more than once. An item index
// outside the positions list raises CheckException before anything is read or written.
template <typename CT>
class ListOfContainer : public AbstractContainer<typename CT::value_type> {
  using T = typename CT::value_type;

 public:
  using AbstractContainer<T>::get;
  using AbstractContainer<T>::set;

  ListOfContainer(CT container, idx::List positions)
      : container_(std::move(container)), positions_(std::move(positions)) {}

  bool hasDefault() const override { return container_.hasDefault(); }
  bool isSettable() const override { return container_.isSettable(); }
  bool isResettable() const override { return false; }
  bool canAddValues(int n) const override { return container_.canAddValues(n); }
  bool canAddItems(int n) const override { return n == 0; }
  int itemCount() const override { return positions_.size(); }
  int valueCount() const override { return container_.valueCount(); }

  std::optional<T> clampValue(const T& value) const override {
    return container_.clampValue(value);
  }
  T getDefault() const override { return container_.getDefault(); }
  T get(Index i, Index pos) const override {
    const Index position = positionOf(i);
    return container_.get(position, pos);
  }
  View<const T> view(Index i, Index pos) const override {
    const Index position = positionOf(i);
    return container_.view(position, pos);
  }
  void get(const idx::List& list, std::span<T> values, Index pos) const override {
    if (container_) {
      container_.get(composed(list), values, pos);
    }
  }
  void get(std::span<T> values, Index pos) const override {
    container_.get(positions_, values, pos);
  }
  void set(Index i, const T& value, Index pos) override {
    const Index position = positionOf(i);
    container_.set(position, value, pos);
  }
  void set(const idx::List& list, std::span<const T> values, Index pos) override {
    if (container_) {
      container_.set(composed(list), values, pos);
    }
  }
  void set(std::span<const T> values, Index pos) override {
    container_.set(positions_, values, pos);
  }

 private:
  // Item i of the view: position i of the positions list, which is looked up only after i is
  // found inside it (CheckException otherwise), even when the container handle is empty.
  Index positionOf(Index i) const {
    attr::detail::checkItemIndex(i, positions_.size());
    return positions_.at(i);
  }

  // The caller's list mapped through the positions: element k is positions.at(list.at(k)). Every
  // item index of the list is checked against the positions first, so that nothing is read or
  // written when one lies outside.
  idx::List composed(const idx::List& list) const {
    const Index itemCount = positions_.size();
    for (Index k = 0, n = list.size(); k < n; ++k) {
      attr::detail::checkItemIndex(list.at(k), itemCount);
    }
    return idx::List(
        std::make_shared<idx::view::ListOfList<idx::List, idx::List>>(positions_, list));
  }

  CT container_;
  idx::List positions_;
};

}  // namespace ezo::attr::view
