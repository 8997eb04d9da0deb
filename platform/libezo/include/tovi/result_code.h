#pragma once

namespace tovi {

// What Link::readyAPI and Link::callSolver return; every code but kOk comes with a message in
// kelRec::results.message (and Link::lastMessage()).
enum ResultCode : int {
  kOk = 0,
  kModelError = 1,   // the model handed to readyAPI is missing or inconsistent
  kNotReady = 2,     // callSolver without a model
  kOptionError = 3,  // an unknown option name or a value the option does not take
  kSolverError = 4,  // the solver failed; the message is its exception's text
};

}  // namespace tovi
