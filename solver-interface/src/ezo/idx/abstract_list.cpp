/*
 * Gives AbstractList default operations built only on kind(), size() and at(), so a concrete list
 * needs to supply just those three. The kind decides the strategy. Contiguous and ascending lists
 * answer min, max and membership from their ends or by binary search. Unordered lists scan every
 * element.
 */
#include "ezo/idx/abstract_list.h"

#include <algorithm>
#include <climits>

namespace ezo::idx {

AbstractList::~AbstractList() = default;

Index AbstractList::first() const {
  return at(0);
}

Index AbstractList::last() const {
  return at(size() - 1);
}

Index AbstractList::min() const {
  switch (kind()) {
    case kUnordered: {
      // An empty unordered list gives INT_MAX here and INT_MIN from max().
      Index smallest = INT_MAX;
      for (Index i = 0, n = size(); i < n; ++i) {
        smallest = std::min(smallest, at(i));
      }
      return smallest;
    }
    case kContiguous:
    case kAscending:
      return first();
    default:
      // A kind outside the three known values gives 0.
      return 0;
  }
}

Index AbstractList::max() const {
  switch (kind()) {
    case kUnordered: {
      Index largest = INT_MIN;
      for (Index i = 0, n = size(); i < n; ++i) {
        largest = std::max(largest, at(i));
      }
      return largest;
    }
    case kContiguous:
    case kAscending:
      return last();
    default:
      return 0;
  }
}

bool AbstractList::contains(Index value) const {
  switch (kind()) {
    case kContiguous:
      return size() >= 1 && first() <= value && value <= last();
    case kAscending: {
      if (size() < 1 || value < min() || value > max()) {
        return false;
      }
      // Lower-bound search for the first element not less than value: for [2, 4, 4, 7] and value 4
      // it ends at position 1, where at(1) is 4.
      Index low = 0;
      Index high = size();
      while (low < high) {
        Index mid = low + (high - low) / 2;
        if (at(mid) < value) {
          low = mid + 1;
        } else {
          high = mid;
        }
      }
      return low < size() && at(low) == value;
    }
    case kUnordered:
      for (Index i = 0, n = size(); i < n; ++i) {
        if (at(i) == value) {
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

void AbstractList::copyTo(std::span<int> out) const {
  for (Index i = 0, n = size(); i < n; ++i) {
    out[static_cast<std::size_t>(i)] = at(i);
  }
}

View<const std::vector<int>> AbstractList::vector() const {
  auto* values = new std::vector<int>(static_cast<std::size_t>(std::max(size(), 0)));
  View<const std::vector<int>> view(values, true);
  copyTo(*values);
  return view;
}

// For the list [5, 9, 12], positions {2, 0} become {12, 5}.
void AbstractList::mapInPlace(std::span<int> positions) const {
  for (int& position : positions) {
    position = at(position);
  }
}

}  // namespace ezo::idx
