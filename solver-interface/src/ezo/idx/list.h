#pragma once

#include <concepts>
#include <memory>
#include <utility>

#include "ezo/idx/abstract_list.h"

namespace ezo::idx {

// Value handle of a shared list; copies share the list. A handle always holds a list (the shared
// empty list when there is nothing else to hold), except one whose list was moved out of it,
// which may only be destroyed or assigned to.
class List : public AbstractList {
 public:
  class EmptyList;

  // The shared empty list.
  List();
  // Holds list; a null pointer gives the shared empty list.
  List(std::shared_ptr<AbstractList> list);  // NOLINT(google-explicit-constructor)
  // So that a shared pointer to a concrete list converts implicitly, as in a return statement.
  template <std::derived_from<AbstractList> Concrete>
  List(std::shared_ptr<Concrete> list)  // NOLINT(google-explicit-constructor)
      : List(std::shared_ptr<AbstractList>(std::move(list))) {}
  List(const List&) = default;
  List(List&&) noexcept = default;
  List& operator=(const List&) = default;
  List& operator=(List&&) noexcept = default;
  ~List() override;

  unsigned char kind() const override { return list_->kind(); }
  Index size() const override { return list_->size(); }
  Index first() const override { return list_->first(); }
  Index last() const override { return list_->last(); }
  Index min() const override { return list_->min(); }
  Index max() const override { return list_->max(); }
  Index at(Index i) const override { return list_->at(i); }
  bool contains(Index value) const override { return list_->contains(value); }
  void copyTo(std::span<int> out) const override { list_->copyTo(out); }
  View<const std::vector<int>> vector() const override { return list_->vector(); }
  void mapInPlace(std::span<int> positions) const override { list_->mapInPlace(positions); }

  const std::shared_ptr<AbstractList>& list() const noexcept { return list_; }

 private:
  std::shared_ptr<AbstractList> list_;
};

// Contiguous and empty: kind 1, size 0, at(i) 0 for every i.
class List::EmptyList : public AbstractList {
 public:
  // The one process-wide instance, created on first use.
  static const std::shared_ptr<EmptyList>& instance();

  unsigned char kind() const override { return kContiguous; }
  Index size() const override { return 0; }
  Index at(Index) const override { return 0; }
};

}  // namespace ezo::idx
