/*
 * Forwards each dictionary query to the shared dictionary the handle holds, or, for an empty
 * handle, answers as a dictionary with no ids: size 0, no name or id, and false from has.
 */
#include "ezo/attr/container_dict.h"

namespace ezo::attr {

ContainerDict::~ContainerDict() = default;

int ContainerDict::size() const {
  return dict_ ? dict_->size() : 0;
}

idx::List ContainerDict::ids() const {
  return dict_ ? dict_->ids() : idx::List();
}

std::optional<std::string> ContainerDict::name(int id) const {
  return dict_ ? dict_->name(id) : std::nullopt;
}

std::optional<int> ContainerDict::id(std::string_view name) const {
  return dict_ ? dict_->id(name) : std::nullopt;
}

bool ContainerDict::has(int id) const {
  // The && short-circuits, so an empty handle never dereferences dict_.
  return dict_ && dict_->has(id);
}

bool ContainerDict::has(std::string_view name) const {
  return dict_ && dict_->has(name);
}

BaseContainer ContainerDict::container(int id) const {
  return dict_ ? dict_->container(id) : BaseContainer();
}

BaseContainer ContainerDict::container(std::string_view name) const {
  return dict_ ? dict_->container(name) : BaseContainer();
}

}  // namespace ezo::attr
