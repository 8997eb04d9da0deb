#pragma once

#include "ezo/attr/abstract_container_dict.h"

// Bases that mark which id space a container dictionary uses; they add no operations.

namespace ezo::opt::lib::interval_domain {
// The domain dictionary of variables.
class AbstractContainerDict : public attr::AbstractContainerDict {
 public:
  ~AbstractContainerDict() override = default;
};
}  // namespace ezo::opt::lib::interval_domain

namespace ezo::opt::lib::static_bounded_domain {
// The domain dictionary of bounded constraints.
class AbstractContainerDict : public attr::AbstractContainerDict {
 public:
  ~AbstractContainerDict() override = default;
};
}  // namespace ezo::opt::lib::static_bounded_domain

namespace ezo::opt::lib::sense_domain {
// The domain dictionary of objectives.
class AbstractContainerDict : public attr::AbstractContainerDict {
 public:
  ~AbstractContainerDict() override = default;
};
}  // namespace ezo::opt::lib::sense_domain
