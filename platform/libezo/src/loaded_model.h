#pragma once

#include <cstdint>
#include <optional>

#include "ezo/idx/list.h"
#include "model_batches.h"

namespace tovi {

// Where the solver put the host's model: the positions and index spaces its adders returned.
struct LoadedModel {
  ezo::idx::List variables;
  std::uint64_t variableSpace = 0;
  batch::RowLayout layout;
  // The positions of the row parts; none when every row is free.
  std::optional<ezo::idx::List> rows;
  std::uint64_t rowSpace = 0;
  std::uint64_t objectiveSpace = 0;
};

}  // namespace tovi
