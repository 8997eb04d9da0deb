/*
 * Scans the unordered stored values for the smallest and largest value and for membership, and
 * maps positions through at().
 */
#include "ezo/idx/lib/list.h"

#include <algorithm>
#include <climits>

namespace ezo::idx::lib {

Index List::min() const {
  // An empty list returns INT_MAX here, and INT_MIN from max(), because no stored value replaces
  // the starting bound.
  Index smallest = INT_MAX;
  for (int value : values) {
    smallest = std::min(smallest, value);
  }
  return smallest;
}

Index List::max() const {
  Index largest = INT_MIN;
  for (int value : values) {
    largest = std::max(largest, value);
  }
  return largest;
}

bool List::contains(Index value) const {
  return std::find(values.begin(), values.end(), value) != values.end();
}

void List::mapInPlace(std::span<int> positions) const {
  for (int& position : positions) {
    // Each position is overwritten by the stored value at that position; positions are not checked
    // against size().
    position = at(position);
  }
}

}  // namespace ezo::idx::lib
