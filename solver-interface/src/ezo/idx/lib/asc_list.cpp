#include "ezo/idx/lib/asc_list.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "ezo/exception.h"

namespace ezo::idx::lib {

namespace {

// Refuses growth that an AscList of int indices and an int count cannot hold: a run whose end,
// or a total count, would pass INT_MAX.
void checkGrowth(Index count, const Range& range) {
  const std::int64_t end = std::int64_t{range.start} + range.count - 1;
  if (end > INT_MAX) {
    throw CheckException(compareCheckMessage("indices.last()", static_cast<unsigned long>(end),
                                             "less or equal to", INT_MAX, {}),
                         kCheckLessOrEqual);
  }
  const std::int64_t total = std::int64_t{count} + range.count;
  if (total > INT_MAX) {
    throw CheckException(
        compareCheckMessage("size() + indices.size()", static_cast<unsigned long>(total),
                            "less or equal to", INT_MAX, {}),
        kCheckLessOrEqual);
  }
}

}  // namespace

Index AscList::last() const {
  return compact() ? detail::runLast(start(), count) : stored.values.back();
}

Index AscList::at(Index i) const {
  return compact() ? detail::offsetIndex(start(), i) : stored.values[static_cast<std::size_t>(i)];
}

void AscList::add(const Range& range) {
  if (range.size() < 1) {
    return;
  }
  checkGrowth(count, range);
  if (count == 0) {
    stored.values.assign(1, range.start);
    count = range.count;
    return;
  }
  if (compact() && std::int64_t{range.start} == std::int64_t{start()} + count) {
    count += range.count;
    return;
  }
  const Index currentMax = max();
  if (range.start < currentMax) {
    throw CheckException(compareCheckMessage("indices.first()", range.start, "greater or equal to",
                                             currentMax, "max()"),
                         kCheckGreaterOrEqual);
  }
  // The storage is reserved before anything changes, so a failed allocation leaves the list as
  // it was.
  const auto total = static_cast<std::size_t>(count) + static_cast<std::size_t>(range.count);
  if (compact()) {
    std::vector<int> values;
    values.reserve(total);
    for (Index i = 0; i < count; ++i) {
      values.push_back(detail::offsetIndex(start(), i));
    }
    stored.values.swap(values);
  } else {
    stored.values.reserve(total);
  }
  for (Index i = 0; i < range.count; ++i) {
    stored.values.push_back(range.start + i);
  }
  count += range.count;
}

}  // namespace ezo::idx::lib
