#pragma once

#include <cstdint>
#include <memory>

#include "dvn/solver/data.h"
#include "ezo/opt/abstract_adder.h"
#include "ezo/opt/exception.h"

namespace dvn {

// What every adder shares: a weak reference to the problem state and the index space of its
// kind. The adder keeps nothing between batches, so one adder serves any number of them.
template <typename Interface, SpaceKind kSpace>
class DataAdder : public Interface {
 public:
  explicit DataAdder(std::weak_ptr<Data> data) : data_(std::move(data)) {}
  ~DataAdder() override = default;

  bool isActive() const override { return data_.lock() != nullptr; }
  std::uint64_t space() const override {
    const std::shared_ptr<Data> data = data_.lock();
    return data ? data->spaceIds[kSpace] : 0;
  }

 protected:
  // The problem state; "Adder inactive" once the solver that made the adder is gone.
  std::shared_ptr<Data> lockData() const;

 private:
  std::weak_ptr<Data> data_;
};

template <typename Interface, SpaceKind kSpace>
std::shared_ptr<Data> DataAdder<Interface, kSpace>::lockData() const {
  std::shared_ptr<Data> data = data_.lock();
  if (!data) {
    throw ezo::opt::SupportException("Adder inactive");
  }
  return data;
}

// Loads variables as columns, with their types, names, start values, basis and priorities.
class VarAdder : public DataAdder<ezo::opt::AbstractVariableAdder, kVariableSpace> {
 public:
  using DataAdder::DataAdder;
  ezo::idx::List add(const ezo::opt::VariableContainer& batch) override;
};

// Loads linear constraints as rows; also the inner adder of linear indicator constraints.
class LinConstrAdder : public DataAdder<ezo::opt::AbstractConstraintAdder, kLinConstraintSpace> {
 public:
  using DataAdder::DataAdder;
  ezo::idx::List add(const ezo::opt::ConstraintContainer& batch) override;
};

// Loads one or several linear objectives with their senses, priorities, weights and tolerances.
class LinObjAdder : public DataAdder<ezo::opt::AbstractConstraintAdder, kLinObjectiveSpace> {
 public:
  using DataAdder::DataAdder;
  ezo::idx::List add(const ezo::opt::ConstraintContainer& batch) override;
};

}  // namespace dvn
