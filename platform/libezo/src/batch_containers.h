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
// solver's adders. They are read-only; some own copies of the host's values, the views among them
// lend the host's own arrays, which must outlive them unchanged.
namespace tovi::batch {

// A container of one value per item at value position 0 that takes no changes.
template <typename T>
class ReadOnlyContainer : public ezo::attr::AbstractContainer<T> {
 public:
  bool hasDefault() const override { return false; }
  bool isSettable() const override { return false; }
  bool isResettable() const override { return false; }
  bool canAddValues(int n) const override { return n == 0; }
  bool canAddItems(int n) const override { return n == 0; }
  int valueCount() const override { return 1; }

 protected:
  // A read outside the items is the reader's fault; it gets an exception, not memory.
  static void checkRead(ezo::Index i, ezo::Index pos, std::size_t count) {
    if (i < 0 || static_cast<std::size_t>(i) >= count || pos != 0) {
      throw ezo::CheckException("Container read outside its items.", ezo::kCheckLess);
    }
  }
};

// One value per item at value position 0.
template <typename T>
class ValueContainer : public ReadOnlyContainer<T> {
 public:
  using ezo::attr::AbstractContainer<T>::get;

  explicit ValueContainer(std::vector<T> values) : values_(std::move(values)) {}

  int itemCount() const override { return static_cast<int>(values_.size()); }

  T get(ezo::Index i, ezo::Index pos) const override {
    this->checkRead(i, pos, values_.size());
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

// One value per item at value position 0, read from the host's items when asked rather than
// copied beforehand: read(items[i]) is the value of item i. The items must outlive the view
// unchanged.
template <typename T, typename Item, T (*read)(const Item&)>
class ItemView : public ReadOnlyContainer<T> {
 public:
  using ezo::attr::AbstractContainer<T>::get;

  explicit ItemView(std::span<const Item> items) : items_(items) {}

  int itemCount() const override { return static_cast<int>(items_.size()); }

  T get(ezo::Index i, ezo::Index pos) const override {
    this->checkRead(i, pos, items_.size());
    return read(items_[static_cast<std::size_t>(i)]);
  }

  // A read of every item goes straight from the host's items into the reader's array.
  void get(std::span<T> values, ezo::Index pos) const override {
    if (values.size() != items_.size() || pos != 0) {
      ezo::attr::AbstractContainer<T>::get(values, pos);
      return;
    }
    std::transform(items_.begin(), items_.end(), values.begin(), read);
  }

 private:
  std::span<const Item> items_;
};

template <typename T, typename Item, T (*read)(const Item&)>
ezo::attr::BaseContainer itemView(const std::vector<Item>& items) {
  return ezo::attr::BaseContainer(std::make_shared<ItemView<T, Item, read>>(items));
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
// or sparse with every position stored: positions 0 .. n - 1, which vectors of one length can
// share (DensePositions).
class HostVector : public ezo::math::AbstractVector<double> {
 public:
  explicit HostVector(std::vector<double> values);
  HostVector(std::vector<double> values, std::shared_ptr<const std::vector<int>> positions);

  ezo::math::VectorData<double> data() const override;
  ezo::math::VectorData<double> data(std::uint8_t form) const override;

 private:
  std::vector<double> values_;
  std::shared_ptr<const std::vector<int>> positions_;
};

ezo::math::Vector<double> hostVector(std::vector<double> values);

// Positions 0 .. n - 1 for the sparse form of host vectors of n values, one array per length
// however many vectors share it.
class DensePositions {
 public:
  std::shared_ptr<const std::vector<int>> of(std::size_t length);

 private:
  std::map<std::size_t, std::shared_ptr<const std::vector<int>>> byLength_;
};

// A host matrix of (row, column, value) entries in the order given; data(form) hands them out
// borrowed in triplet form whatever form is asked.
class HostMatrix : public ezo::math::AbstractMatrix<double> {
 public:
  HostMatrix(std::int32_t rowCount, std::int32_t columnCount, std::vector<int> rows,
             std::vector<int> columns, std::vector<double> values);

  ezo::math::MatrixData<double> data() const override;
  ezo::math::MatrixData<double> data(std::uint8_t form) const override;

 private:
  std::int32_t rowCount_;
  std::int32_t columnCount_;
  std::vector<int> rows_;
  std::vector<int> columns_;
  std::vector<double> values_;
};

}  // namespace tovi::batch
