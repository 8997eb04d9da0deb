#pragma once

namespace tovi {

// What Link::readyAPI and Link::callSolver return; every code but kOk comes with a message in
// kelRec::results.message (and Link::lastMessage()).
enum ResultCode : int {
  kOk = 0,
  // The model handed to readyAPI is missing or inconsistent, or callSolver found the solver
  // refusing its data while loading it.
  kModelError = 1,
  kNotReady = 2,  // callSolver without a model
  // An unknown option name or a value the option does not take; readyAPI checks the names and
  // the values' form, callSolver what only the solver can tell.
  kOptionError = 3,
  kSolverError = 4,  // the solver failed; the message is its exception's text
  // Memory ran out before the solver could solve the model (while it was loaded, say); the
  // message says when. Memory that runs out in the solve itself is the solver's stop status.
  kOutOfMemory = 5,
};

}  // namespace tovi
