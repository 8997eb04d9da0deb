#pragma once

#include <unordered_map>

#include "ezo/attr/container_dict.h"
#include "ezo/types.h"

// The batches in which the host hands model items to the adders. A batch only shares the host's
// dictionaries; the adders read them during `add` and keep nothing.

namespace ezo::opt {

// The attribute dictionaries of a batch by tag ("ezo:variable", "ezo:constraint").
using AttributeDicts = std::unordered_map<Tag, attr::ContainerDict>;

// A batch of variables.
struct VariableContainer {
  attr::ContainerDict domain;  // interval domain: types, bounds, initial values, basis
  AttributeDicts attributes;
};

// A batch of constraints or objectives.
struct ConstraintContainer {
  attr::ContainerDict function;  // linear, quadratic or identity function
  attr::ContainerDict domain;    // static-bounded, sense or SOS domain
  AttributeDicts attributes;
};

// A batch of indicator constraints: indicator k governs item k of `rows`.
struct LinkedConstraintContainer {
  attr::ContainerDict function;  // identity function: the indicator variables
  attr::ContainerDict domain;    // static-bounded domain: the indicator types
  AttributeDicts attributes;
  ConstraintContainer rows;
};

}  // namespace ezo::opt
