#pragma once

#include <ostream>
#include <stdexcept>

#include "ezo/opt/abstract_solver.h"
#include "kel_rec.h"
#include "tovi/link_def.h"

namespace tovi {

// Memory ran out outside the solver's solve; the message says when.
class OutOfMemory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One whole solve as a host runs it: start the solver (or clear it when it was started before),
// install a log on out, load the model batch by batch, set the generic attributes and the
// options, solve, and write the results into model.results. Failures are thrown: OptionError
// for the options, ModelError for data the solver refused while loading them, OutOfMemory for
// memory that ran out while loading them, any other exception for a failure of the solver.
void solveModel(ezo::opt::AbstractSolver& solver, const LinkDef& definition, kelRec& model,
                std::ostream& out);

}  // namespace tovi
