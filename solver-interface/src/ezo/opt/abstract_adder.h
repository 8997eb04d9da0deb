#pragma once

#include <cstdint>

#include "ezo/idx/list.h"
#include "ezo/opt/model_container.h"

// The adders through which the host loads a model batch by batch. The three interfaces share one
// order of virtual operations with the host-side library.

namespace ezo::opt {

class AbstractVariableAdder {
 public:
  virtual ~AbstractVariableAdder() = default;
  // Whether the solver state the adder works on still exists.
  virtual bool isActive() const = 0;
  // The id of the index space the new items belong to; 0 once inactive.
  virtual std::uint64_t space() const = 0;
  // Adds one batch; returns the positions of the new items.
  virtual idx::List add(const VariableContainer& batch) = 0;
};

class AbstractConstraintAdder {
 public:
  virtual ~AbstractConstraintAdder() = default;
  virtual bool isActive() const = 0;
  virtual std::uint64_t space() const = 0;
  virtual idx::List add(const ConstraintContainer& batch) = 0;
};

class AbstractLinkedConstraintAdder {
 public:
  virtual ~AbstractLinkedConstraintAdder() = default;
  virtual bool isActive() const = 0;
  virtual std::uint64_t space() const = 0;
  virtual idx::List add(const LinkedConstraintContainer& batch) = 0;
};

}  // namespace ezo::opt
