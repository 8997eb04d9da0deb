/*
 * Builds a run whose count must not be negative, and maps positions into the run the same way at()
 * does.
 */
#include "ezo/idx/lib/range.h"

#include "ezo/exception.h"

namespace ezo::idx::lib {

Range::Range(Index start, Index count) : start(start), count(count) {
  // A zero count is allowed and gives the empty run; only a negative count throws.
  if (count < 0) {
    throw CheckException(compareCheckMessage("size", count, "greater or equal to", 0, {}),
                         kCheckGreaterOrEqual);
  }
}

void Range::mapInPlace(std::span<int> positions) const {
  for (int& position : positions) {
    position = detail::offsetIndex(start, position);
  }
}

}  // namespace ezo::idx::lib
