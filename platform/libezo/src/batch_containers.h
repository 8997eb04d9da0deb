#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ezo/attr/abstract_container_dict.h"
#include "ezo/attr/container.h"
#include "ezo/exception.h"
#include "ezo/math/array/matrix.h"
#include "ezo/math/array/vector.h"
#include "ezo/view.h"

// The containers, dictionaries, vectors and matrices in which the library hands a model to the
// solver's adders. They own copies of the host's values and are read-only.
namespace tovi::batch {

// One value per item at value position 0.
template <typename T>
class ValueContainer : public ezo::attr::AbstractContainer<T> {
 public:
  using ezo::attr::AbstractContainer<T>::get;

  explicit ValueContainer(std::vector<T> values) : values_(std::move(values)) {}

  bool hasDefault() const override { return false; }
  bool isSettable() const override { return false; }
  bool isResettable() const override { return false; }
  bool canAddValues(int n) const override { return n == 0; }
  bool canAddItems(int n) const override { return n == 0; }
  int itemCount() const override { return static_cast<int>(values_.size()); }
  int valueCount() const override { return 1; }

  // A read outside the items is the reader's fault; it gets an exception, not memory.
  T get(ezo::Index i, ezo::Index pos) const override {
    if (i < 0 || static_cast<std::size_t>(i) >= values_.size() || pos != 0) {
      throw ezo::CheckException("Container read outside its items.", ezo::kCheckLess);
    }
    return values_[static_cast<std::size_t>(i)];
  }

  // A read of every item is one copy, as from any host that keeps its values in an array. Other
  // shapes take the general path and its checks.
  void get(std::span<T> values, ezo::Index pos) const override {
    if (values.size() != values_.size() || pos != 0) {
      ezo::attr::AbstractContainer<T>::get(values, pos);
      return;
    }
    std::copy(values_.begin(), values_.end(), values.begin());
  }

  // The values themselves, lent for as long as the container lives.
  ezo::View<const std::vector<T>> viewAll(ezo::Index pos) const override {
    if (pos != 0) {
      return ezo::attr::AbstractContainer<T>::viewAll(pos);
    }
    return ezo::View<const std::vector<T>>::borrowed(&values_);
  }

 private:
  std::vector<T> values_;
};

template <typename T>
ezo::attr::BaseContainer valueContainer(std::vector<T> values) {
  return ezo::attr::BaseContainer(std::make_shared<ValueContainer<T>>(std::move(values)));
}

// Containers by id in increasing id order, without names. Base is the id space of the domain the
// dictionary describes.
template <typename Base = ezo::attr::AbstractContainerDict>
class ContainerMap : public Base {
 public:
  ContainerMap& put(int id, ezo::attr::BaseContainer container) {
    containers_[id] = std::move(container);
    return *this;
  }

  int size() const override { return static_cast<int>(containers_.size()); }
  ezo::idx::List ids() const override;
  std::optional<std::string> name(int) const override { return std::nullopt; }
  std::optional<int> id(std::string_view) const override { return std::nullopt; }
  bool has(int id) const override { return containers_.contains(id); }
  bool has(std::string_view) const override { return false; }
  ezo::attr::BaseContainer container(int id) const override {
    const auto found = containers_.find(id);
    return found == containers_.end() ? ezo::attr::BaseContainer() : found->second;
  }
  ezo::attr::BaseContainer container(std::string_view) const override { return {}; }

 private:
  std::map<int, ezo::attr::BaseContainer> containers_;
};

// The ids of a dictionary, ascending.
ezo::idx::List idList(const std::vector<int>& ids);

template <typename Base>
ezo::idx::List ContainerMap<Base>::ids() const {
  std::vector<int> ids;
  ids.reserve(containers_.size());
  for (const auto& entry : containers_) {
    ids.push_back(entry.first);
  }
  return idList(ids);
}

// A host vector of explicit values, position k holding values[k]. It hands its values out dense,
// or sparse with every position stored.
class HostVector : public ezo::math::AbstractVector<double> {
 public:
  explicit HostVector(std::vector<double> values);

  ezo::math::VectorData<double> data() const override;
  ezo::math::VectorData<double> data(std::uint8_t form) const override;

 private:
  std::vector<double> values_;
  std::vector<int> positions_;
};

ezo::math::Vector<double> hostVector(std::vector<double> values);

// A host matrix of (row, column, value) entries in the order given.
class HostMatrix : public ezo::math::AbstractMatrix<double> {
 public:
  HostMatrix(std::int32_t size, std::vector<int> rows, std::vector<int> columns,
             std::vector<double> values);

  ezo::math::MatrixData<double> data() const override;
  ezo::math::MatrixData<double> data(std::uint8_t form) const override;

 private:
  std::int32_t size_;
  std::vector<int> rows_;
  std::vector<int> columns_;
  std::vector<double> values_;
};

}  // namespace tovi::batch
