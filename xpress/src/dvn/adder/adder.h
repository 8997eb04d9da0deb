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

// Loads quadratic constraints as rows with a linear part and quadratic terms; also the inner adder
// of quadratic indicator constraints.
class QuadConstrAdder : public DataAdder<ezo::opt::AbstractConstraintAdder, kQuadConstraintSpace> {
 public:
  using DataAdder::DataAdder;
  ezo::idx::List add(const ezo::opt::ConstraintContainer& batch) override;
};

// Loads the one quadratic objective; no other objective may exist.
class QuadObjAdder : public DataAdder<ezo::opt::AbstractConstraintAdder, kQuadObjectiveSpace> {
 public:
  using DataAdder::DataAdder;
  ezo::idx::List add(const ezo::opt::ConstraintContainer& batch) override;
};

// Loads nonlinear constraints f(x) {>=, <=, =} 0 as rows whose formula is the host's expression.
class NonlinConstrAdder
    : public DataAdder<ezo::opt::AbstractConstraintAdder, kNonlinConstraintSpace> {
 public:
  using DataAdder::DataAdder;
  ezo::idx::List add(const ezo::opt::ConstraintContainer& batch) override;
};

// Loads the one nonlinear objective as a free column z with objective coefficient 1 and the row
// f(x) - z = 0; no other objective may exist.
class NonlinObjAdder : public DataAdder<ezo::opt::AbstractConstraintAdder, kNonlinObjectiveSpace> {
 public:
  using DataAdder::DataAdder;
  ezo::idx::List add(const ezo::opt::ConstraintContainer& batch) override;
};

// Loads special ordered sets of type 1 and 2 with their reference weights.
class SOSConstrAdder : public DataAdder<ezo::opt::AbstractConstraintAdder, kSosSpace> {
 public:
  using DataAdder::DataAdder;
  ezo::idx::List add(const ezo::opt::ConstraintContainer& batch) override;
};

// Loads indicator constraints: the inner adder (linear or quadratic constraints) adds the rows,
// then each row is made conditional on its indicator variable.
class IndicConstrAdder
    : public DataAdder<ezo::opt::AbstractLinkedConstraintAdder, kIndicatorSpace> {
 public:
  // inner must not be null (CheckException).
  IndicConstrAdder(std::weak_ptr<Data> data,
                   std::shared_ptr<ezo::opt::AbstractConstraintAdder> inner);
  ezo::idx::List add(const ezo::opt::LinkedConstraintContainer& batch) override;

 private:
  std::shared_ptr<ezo::opt::AbstractConstraintAdder> inner_;
};

}  // namespace dvn
