#pragma once

#include <stdexcept>
#include <vector>

#include "ezo/opt/abstract_log.h"
#include "ezo/opt/abstract_solver.h"
#include "kel_rec.h"
#include "tovi/link_def.h"

namespace tovi {

// An option the solver does not have, cannot set, or a value the option does not take.
class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The model's name and its solver-independent limits, through the solver's "ezo:solver" set.
void applyGenericAttributes(ezo::opt::AbstractSolver& solver, const kelRec& model);

// Each option by name: a name the link gave to a plug-in attribute belongs to the library and
// is noted in the log; every other name goes to the solver's own attribute set, whose tag is the
// solver's id, and its text is converted to the option's type.
void applyOptions(ezo::opt::AbstractSolver& solver, const LinkDef& definition,
                  const std::vector<kelRec::Option>& options, ezo::opt::AbstractLog& log);

// What applyOptions can tell before the model is loaded: every name is the solver's or an enabled
// plug-in's, every value has the form of its option's type and is one the solver takes. The
// values are tried on the solver, started for this when it was not, and forgotten afterwards
// (the solver is cleared). Throws OptionError; a value out of range is refused in the option's
// own words, with the range it takes.
void checkOptions(ezo::opt::AbstractSolver& solver, const LinkDef& definition,
                  const std::vector<kelRec::Option>& options);

}  // namespace tovi
