#include "ezo/idx/lib/asc_list.h"

#include "ezo/exception.h"

namespace ezo::idx::lib {

Index AscList::last() const {
  return compact() ? start() + count - 1 : stored.values.back();
}

Index AscList::at(Index i) const {
  return compact() ? start() + i : stored.values[static_cast<std::size_t>(i)];
}

void AscList::add(const Range& range) {
  if (range.size() < 1) {
    return;
  }
  if (count == 0) {
    stored.values.assign(1, range.start);
    count = range.count;
    return;
  }
  if (compact() && range.start == start() + count) {
    count += range.count;
    return;
  }
  const Index currentMax = max();
  if (range.start < currentMax) {
    throw CheckException(compareCheckMessage("indices.first()", range.start, "greater or equal to",
                                             currentMax, "max()"),
                         kCheckGreaterOrEqual);
  }
  if (compact()) {
    const Index base = start();
    stored.values.resize(static_cast<std::size_t>(count));
    for (Index i = 0; i < count; ++i) {
      stored.values[static_cast<std::size_t>(i)] = base + i;
    }
  }
  stored.values.reserve(stored.values.size() + static_cast<std::size_t>(range.count));
  for (Index i = 0; i < range.count; ++i) {
    stored.values.push_back(range.start + i);
  }
  count += range.count;
}

}  // namespace ezo::idx::lib
