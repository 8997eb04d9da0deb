#include "tovi/link.h"

#include <atomic>
#include <exception>
#include <iostream>
#include <new>
#include <utility>

#include "link_hooks.h"
#include "model_check.h"
#include "option_setter.h"
#include "solve_session.h"

namespace tovi {

namespace {

// initialize and finalize calls that are not yet matched.
std::atomic<int> initializations{0};

// A model whose columns and rows were freed after its last load would load without them.
constexpr const char* kDataFreed =
    "The columns and rows of this model were freed after its last load; it cannot be loaded "
    "again.";

}  // namespace

Link::Link(std::shared_ptr<ezo::opt::AbstractSolver> solver, LinkDef definition)
    : solver_(std::move(solver)), definition_(std::move(definition)) {
  runConstructionHook();
}

Link::~Link() = default;

// A rejected model leaves the link as it was; the message goes into the rejected model.
int Link::readyAPI(kelRec* model) {
  if (model == nullptr) {
    return fail(nullptr, kModelError, "No model was given.");
  }
  model->results = {};
  if (model->freed()) {
    return fail(model, kModelError, kDataFreed);
  }
  try {
    checkModel(*model);
  } catch (const std::exception& e) {
    return fail(model, kModelError, e.what());
  }
  // A misspelt option stops the host before it solves, and a host that hands over the options
  // before the model's data learns it before reading them.
  if (solver_) {
    try {
      checkOptions(*solver_, definition_, model->options);
    } catch (const OptionError& e) {
      return fail(model, kOptionError, e.what());
    } catch (const std::exception& e) {
      return fail(model, kSolverError, e.what());
    }
  }
  model_ = model;
  lastMessage_.clear();
  return kOk;
}

// A failed call leaves no results, only the message.
int Link::callSolver() {
  if (model_ == nullptr) {
    return fail(nullptr, kNotReady, "No model: readyAPI has not taken one.");
  }
  model_->results = {};
  if (!isInitialized()) {
    return fail(model_, kNotReady, "The host library is not initialised.");
  }
  if (!solver_) {
    return fail(model_, kSolverError, "The link has no solver.");
  }
  if (model_->freed()) {
    return fail(model_, kModelError, kDataFreed);
  }
  try {
    solveModel(*solver_, definition_, *model_, std::cout);
  } catch (const OptionError& e) {
    return fail(model_, kOptionError, e.what());
  } catch (const ModelError& e) {
    return fail(model_, kModelError, e.what());
  } catch (const OutOfMemory& e) {
    return fail(model_, kOutOfMemory, e.what());
  } catch (const std::bad_alloc&) {
    return fail(model_, kOutOfMemory, "Out of memory.");
  } catch (const std::exception& e) {
    return fail(model_, kSolverError, e.what());
  } catch (...) {
    return fail(model_, kSolverError, "The solver failed with an exception of unknown type.");
  }
  lastMessage_.clear();
  return kOk;
}

int Link::fail(kelRec* model, int code, std::string message) {
  if (model != nullptr) {
    model->results = {};
    model->results.message = message;
  }
  lastMessage_ = std::move(message);
  return code;
}

void Link::initialize() {
  ++initializations;
}

void Link::finalize() {
  int current = initializations.load();
  while (current > 0 && !initializations.compare_exchange_weak(current, current - 1)) {
  }
  runFinalizeHook();
}

bool Link::isInitialized() {
  return initializations.load() > 0;
}

}  // namespace tovi
