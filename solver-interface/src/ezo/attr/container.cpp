/*
 * Forwards BaseContainer's type-free questions to the shared container it holds; an empty handle
 * answers type kNoType, false and zero counts, and its reset does nothing.
 */
#include "ezo/attr/container.h"

namespace ezo::attr {

// The held container's own type, not the tag.
std::uint8_t BaseContainer::type() const {
  return container_ ? container_->type() : std::uint8_t{kNoType};
}

bool BaseContainer::hasDefault() const {
  return container_ && container_->hasDefault();
}

bool BaseContainer::isSettable() const {
  return container_ && container_->isSettable();
}

bool BaseContainer::isResettable() const {
  return container_ && container_->isResettable();
}

// An empty handle refuses every n, 0 included.
bool BaseContainer::canAddValues(int n) const {
  return container_ && container_->canAddValues(n);
}

bool BaseContainer::canAddItems(int n) const {
  return container_ && container_->canAddItems(n);
}

int BaseContainer::itemCount() const {
  return container_ ? container_->itemCount() : 0;
}

int BaseContainer::valueCount() const {
  return container_ ? container_->valueCount() : 0;
}

// Unlike AbstractBaseContainer::reset, an empty handle does not throw here; a held container
// decides for itself whether to throw.
void BaseContainer::reset() {
  if (container_) {
    container_->reset();
  }
}

}  // namespace ezo::attr
