#pragma once

#include "ezo/idx/abstract_list.h"

namespace ezo::idx::lib {

// The contiguous run start, start + 1, ..., start + count - 1 in constant space.
class Range : public AbstractList {
 public:
  // Throws CheckException (code 8) when count is negative.
  Range(Index start, Index count);

  unsigned char kind() const override { return kContiguous; }
  Index size() const override { return count; }
  Index first() const override { return start; }
  // Exact for every run that ends at or below INT_MAX; the empty run at INT_MIN gives INT_MAX.
  Index last() const override { return detail::runLast(start, count); }
  Index at(Index i) const override { return detail::offsetIndex(start, i); }
  void mapInPlace(std::span<int> positions) const override;

  // Public so that the owners of index sets can move and resize a range in place.
  Index start;
  Index count;
};

}  // namespace ezo::idx::lib
