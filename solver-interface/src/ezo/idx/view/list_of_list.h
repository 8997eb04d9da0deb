#pragma once

#include <algorithm>
#include <utility>

#include "ezo/idx/abstract_list.h"

namespace ezo::idx::view {

// A list seen through a list of positions: element k is base.at(positions.at(k)).
template <typename Base, typename Positions>
class ListOfList : public AbstractList {
 public:
  ListOfList(Base base, Positions positions)
      : base(std::move(base)), positions(std::move(positions)) {}

  unsigned char kind() const override { return composedKind(base.kind(), positions.kind()); }
  Index size() const override { return positions.size(); }
  Index at(Index i) const override { return base.at(positions.at(i)); }
  bool contains(Index value) const override { return size() >= 1 && AbstractList::contains(value); }
  // Maps only the first size() elements: whatever follows in out is not a position of base.
  void copyTo(std::span<int> out) const override {
    positions.copyTo(out);
    const auto n = static_cast<std::size_t>(size());
    base.mapInPlace(out.first(std::min(n, out.size())));
  }
  void mapInPlace(std::span<int> elements) const override {
    positions.mapInPlace(elements);
    base.mapInPlace(elements);
  }

  Base base;
  Positions positions;

 private:
  // Order survives only where both lists promise one; unknown kinds promise nothing.
  static unsigned char composedKind(unsigned char baseKind, unsigned char positionsKind) {
    const bool baseOrdered = baseKind == kContiguous || baseKind == kAscending;
    const bool positionsOrdered = positionsKind == kContiguous || positionsKind == kAscending;
    if (!baseOrdered || !positionsOrdered) {
      return kUnordered;
    }
    return baseKind == kContiguous && positionsKind == kContiguous ? kContiguous : kAscending;
  }
};

}  // namespace ezo::idx::view
