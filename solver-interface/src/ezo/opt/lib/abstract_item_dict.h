#pragma once

#include "ezo/attr/abstract_item_dict.h"

namespace ezo::opt::lib::solver {

// Marks the dictionary of the framework's generic solver attributes.
class AbstractItemDict : public attr::AbstractItemDict {
 public:
  ~AbstractItemDict() override = default;
};

}  // namespace ezo::opt::lib::solver
