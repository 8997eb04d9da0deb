#pragma once

#include <vector>

#include "ezo/idx/abstract_list.h"

namespace ezo::idx::lib {

// Indices in any order; always reports kind 0. first(), last() and at() of an empty list give 0.
class List : public AbstractList {
 public:
  List() = default;
  explicit List(std::vector<int> values) : values(std::move(values)) {}

  unsigned char kind() const override { return kUnordered; }
  Index size() const override { return static_cast<Index>(values.size()); }
  Index first() const override { return values.empty() ? 0 : values.front(); }
  Index last() const override { return values.empty() ? 0 : values.back(); }
  Index min() const override;
  Index max() const override;
  Index at(Index i) const override {
    return values.empty() ? 0 : values[static_cast<std::size_t>(i)];
  }
  bool contains(Index value) const override;
  // A view of the stored values, not a copy.
  View<const std::vector<int>> vector() const override { return View(&values, false); }
  void mapInPlace(std::span<int> positions) const override;

  std::vector<int> values;
};

}  // namespace ezo::idx::lib
