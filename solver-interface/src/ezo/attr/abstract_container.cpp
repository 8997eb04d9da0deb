/*
 * Holds the out-of-line errors and checks behind the container templates: the base reset, which
 * always throws, the four not-supported throws, and three checks that throw a comparison-message
 * exception when a size or an index disagrees.
 */
#include "ezo/attr/abstract_container.h"

#include <string>

#include "ezo/attr/exception.h"
#include "ezo/exception.h"

namespace ezo::attr {

void AbstractBaseContainer::reset() {
  detail::throwResetNotSupported();
}

namespace detail {

void throwResetNotSupported() {
  throw Exception("Attribute does not support to reset.", kResetNotSupported);
}

void throwAddItemsNotSupported() {
  throw Exception("Attribute does not support to add items.", kAddItemsNotSupported);
}

void throwDefaultNotSupported() {
  throw makeDefaultNotSupportedException();
}

void throwSetNotSupported() {
  throw makeSetNotSupportedException();
}

void checkSpanSize(std::size_t spanSize, Index expected) {
  // A negative expected count fails before the cast, so -1 never becomes a huge size_t that a span
  // size could be compared against.
  if (expected < 0 || spanSize != static_cast<std::size_t>(expected)) {
    throw makeCheckEqualException(compareCheckMessage(
        "values.size()", static_cast<unsigned long>(spanSize), "equal to", expected, {}));
  }
}

void checkSourceItemCount(Index sourceCount, Index listSize) {
  if (sourceCount != listSize) {
    throw makeCheckEqualException(
        compareCheckMessage("container.itemCount()", sourceCount, "equal to", listSize, {}));
  }
}

void checkItemIndex(Index i, Index count) {
  if (i < 0) {
    throw makeCheckGreaterEqualException(compareCheckMessage("i", i, "greater or equal to", 0, {}));
  }
  // Checked only after the lower bound, so i = -1 reports the greater-or-equal failure even when
  // count is 0.
  if (i >= count) {
    throw CheckException(compareCheckMessage("i", i, "less than", count, {}), kCheckLess);
  }
}

}  // namespace detail
}  // namespace ezo::attr
