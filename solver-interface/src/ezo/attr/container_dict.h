#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ezo/attr/abstract_container_dict.h"
#include "ezo/attr/container.h"
#include "ezo/idx/list.h"

namespace ezo::attr {

// Copyable handle that shares a container dictionary. Every operation goes to the held
// dictionary; an empty handle answers as a dictionary without ids and never throws.
class ContainerDict : public AbstractContainerDict {
 public:
  ContainerDict() = default;
  template <std::derived_from<AbstractContainerDict> D>
  ContainerDict(std::shared_ptr<D> dict)  // NOLINT(google-explicit-constructor)
      : dict_(std::move(dict)) {}
  ContainerDict(const ContainerDict&) = default;
  ContainerDict(ContainerDict&&) noexcept = default;
  ContainerDict& operator=(const ContainerDict&) = default;
  ContainerDict& operator=(ContainerDict&&) noexcept = default;
  ~ContainerDict() override;

  int size() const override;
  // An empty handle gives the shared empty list.
  idx::List ids() const override;
  std::optional<std::string> name(int id) const override;
  std::optional<int> id(std::string_view name) const override;
  bool has(int id) const override;
  bool has(std::string_view name) const override;
  // An empty handle gives the absent variant.
  BaseContainer container(int id) const override;
  BaseContainer container(std::string_view name) const override;

  const std::shared_ptr<AbstractContainerDict>& shared() const noexcept { return dict_; }
  explicit operator bool() const noexcept { return dict_ != nullptr; }

 private:
  std::shared_ptr<AbstractContainerDict> dict_;
};

// The container of id as a typed handle: empty when the id is absent or holds another value
// type, so that a missing or mismatched container reads as nothing given. Values are never
// converted.
template <typename T>
Container<T> typedContainer(const AbstractContainerDict& dict, int id) {
  return Container<T>(dict.container(id));
}

}  // namespace ezo::attr
