#pragma once

#include <unordered_map>

#include "ezo/attr/container_dict.h"
#include "ezo/types.h"

// The result dictionaries a solver hands out for one index space. An empty handle stands for a
// dictionary the solver does not offer.

namespace ezo::opt {

using ExtraDicts = std::unordered_map<Tag, attr::ContainerDict>;

struct VariableDomainDicts {
  attr::ContainerDict domain;
  ExtraDicts extra;
};

struct ConstraintDomainDicts {
  attr::ContainerDict function;
  attr::ContainerDict domain;
  ExtraDicts extra;
};

struct ExtraDomainDicts {
  ConstraintDomainDicts first;
  ConstraintDomainDicts second;
  ExtraDicts extra;
};

}  // namespace ezo::opt
