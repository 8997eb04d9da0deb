#pragma once

#include <span>
#include <vector>

#include "ezo/types.h"
#include "ezo/view.h"

namespace ezo::idx {

// What a list promises about the order of its indices.
enum ListKind : unsigned char {
  kUnordered = 0,
  kContiguous = 1,  // start, start + 1, ..., start + size - 1
  kAscending = 2,   // each index is at least the one before it
};

namespace detail {
// base + offset as 32-bit two's complement arithmetic: exact whenever the sum is an Index, and
// without signed overflow when it is not (for example the last of an empty run at INT_MIN).
constexpr Index offsetIndex(Index base, Index offset) noexcept {
  return static_cast<Index>(static_cast<unsigned>(base) + static_cast<unsigned>(offset));
}
// The last index start + count - 1 of a run, computed as offsetIndex does.
constexpr Index runLast(Index start, Index count) noexcept {
  return static_cast<Index>(static_cast<unsigned>(start) + static_cast<unsigned>(count) - 1U);
}
}  // namespace detail

// An ordered list of model positions. The host-side library calls these operations by their
// slot order, so the order of the virtual functions below must not change.
class AbstractList {
 public:
  virtual ~AbstractList();

  virtual unsigned char kind() const = 0;
  virtual Index size() const = 0;
  virtual Index first() const;
  virtual Index last() const;
  virtual Index min() const;
  virtual Index max() const;
  virtual Index at(Index i) const = 0;
  virtual bool contains(Index value) const;
  // Writes the indices into out, which must hold at least size() elements.
  virtual void copyTo(std::span<int> out) const;
  virtual View<const std::vector<int>> vector() const;
  // Replaces every element p of positions by at(p).
  virtual void mapInPlace(std::span<int> positions) const;
};

}  // namespace ezo::idx
