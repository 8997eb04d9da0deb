#pragma once

#include <memory>
#include <string>

#include "ezo/opt/abstract_solver.h"
#include "kel_rec.h"
#include "tovi/export.h"
#include "tovi/link_def.h"
#include "tovi/result_code.h"

namespace tovi {

// The host's side of one solver link: it holds the solver and the link's definition, takes the
// host's model and drives the solver through a whole solve. Nothing it calls escapes it as an
// exception: failures come back as a ResultCode with a message.
class TOVI_EXPORT Link {
 public:
  Link(std::shared_ptr<ezo::opt::AbstractSolver> solver, LinkDef definition);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Takes the model after checking it; the model must outlive the calls of callSolver. A rejected
  // model leaves the link with the model it had.
  int readyAPI(kelRec* model);
  // Starts (or clears) the solver, loads the model, sets the options, solves and writes the
  // results into the model.
  int callSolver();

  // The library's global state: a link only solves between initialize and the matching finalize.
  static void initialize();
  static void finalize();
  static bool isInitialized();

  const std::shared_ptr<ezo::opt::AbstractSolver>& solver() const { return solver_; }
  const LinkDef& definition() const { return definition_; }
  kelRec* model() const { return model_; }
  const std::string& lastMessage() const { return lastMessage_; }

 private:
  // Records the message (also in model, when given) and returns code.
  int fail(kelRec* model, int code, std::string message);

  std::shared_ptr<ezo::opt::AbstractSolver> solver_;
  LinkDef definition_;
  kelRec* model_ = nullptr;
  std::string lastMessage_;
};

}  // namespace tovi
