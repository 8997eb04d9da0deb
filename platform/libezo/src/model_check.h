#pragma once

#include <stdexcept>

#include "kel_rec.h"

namespace tovi {

// A model that cannot be handed to a solver as it stands.
class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ModelError for the first inconsistency: a reference to a column that does not exist,
// arrays of different lengths, a NaN, a negative range, an unknown row sense or set type.
void checkModel(const kelRec& model);

}  // namespace tovi
