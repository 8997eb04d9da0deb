#include "dvn/solver/solver.h"

#include <utility>

#include "dvn/adder/adder.h"
#include "dvn/solver/callbacks.h"
#include "dvn/solver/ezo_solver_attribs.h"
#include "dvn/solver/fix_command.h"
#include "dvn/solver/result_domains.h"
#include "dvn/solver/solve.h"
#include "dvn/solver/solver_attribs.h"
#include "dvn/xpress/xpress_exception.h"
#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_enum.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/opt/tags.h"

namespace dvn {

namespace {

using namespace ezo::opt::tags;

constexpr ezo::Id kConstraintLink{"ezo:constr_link", 0};
constexpr ezo::Id kFixCommand{"ezo:command", 0};

// Drops the container's values and items.
template <typename Container>
void emptied(Container& container) {
  container = Container();
}

// The pool or the enumerator for the current problem, unless it already belongs to it. One left
// from an earlier problem (its controls and solutions are the old model's) gives up its library
// object for a fresh one; one that a refused start or clear left out is made.
template <typename Wrapper>
void renewUnlessCurrent(std::shared_ptr<Wrapper>& object, bool& current) {
  if (current) {
    return;
  }
  if (object) {
    object->clear();
  } else {
    object = std::make_shared<Wrapper>();
  }
  current = true;
}

template <typename Adder>
std::shared_ptr<Adder> makeAdder(const std::shared_ptr<Data>& data) {
  return std::make_shared<Adder>(std::weak_ptr<Data>(data));
}

std::shared_ptr<ezo::opt::AbstractConstraintAdder> makeRowAdder(const std::shared_ptr<Data>& data,
                                                                const ezo::Tag& function) {
  if (function == kLinearFunction) {
    return makeAdder<LinConstrAdder>(data);
  }
  if (function == kQuadraticFunction) {
    return makeAdder<QuadConstrAdder>(data);
  }
  if (function == kIdentityFunction) {
    return makeAdder<NonlinConstrAdder>(data);
  }
  return nullptr;
}

std::shared_ptr<ezo::opt::AbstractConstraintAdder> makeObjectiveAdder(
    const std::shared_ptr<Data>& data, const ezo::Tag& function) {
  if (function == kLinearFunction) {
    return makeAdder<LinObjAdder>(data);
  }
  if (function == kQuadraticFunction) {
    return makeAdder<QuadObjAdder>(data);
  }
  if (function == kIdentityFunction) {
    return makeAdder<NonlinObjAdder>(data);
  }
  return nullptr;
}

ezo::opt::ConstraintDomainDicts objectiveDomain(const std::shared_ptr<Data>& data, ObjKind kind,
                                                const ezo::Id* context) {
  ezo::opt::ConstraintDomainDicts dicts;
  dicts.domain = ezo::attr::ContainerDict(std::make_shared<ObjDomain>(data, kind, context));
  return dicts;
}

}  // namespace

Solver::~Solver() {
  releaseLibraryObjects();
}

void Solver::releaseLibraryObjects() noexcept {
  if (!data) {
    return;
  }
  // Failures of these calls cannot be reported from a destructor; the objects go regardless.
  try {
    if (data->solPool) {
      data->solPool->setCBMessage(nullptr, nullptr);
      data->solPool->probDetach(data->xprob.get());
    }
  } catch (...) {
  }
  try {
    if (data->solEnum) {
      data->solEnum->setCBMessage(nullptr, nullptr);
    }
  } catch (...) {
  }
  data->solPool.reset();
  data->solEnum.reset();
  const bool hadProblem = data->xprob && data->xprob->handle() != nullptr;
  data->xprob.reset();
  if (hadProblem || libraryInitialised_) {
    XPRSfree();
    libraryInitialised_ = false;
  }
  data.reset();
}

std::string Solver::getName() const {
  return "Xpress";
}

ezo::opt::SolverTraits Solver::getTraits() const {
  return {0, 6};
}

std::string_view Solver::getId() const {
  return "dvn";
}

bool Solver::isStarted() const {
  return data && data->xprob && data->xprob->handle() != nullptr;
}

void Solver::start(std::span<const std::string>, std::string_view) {
  if (!libraryInitialised_) {
    const int rc = XPRSinit(nullptr);
    if (rc != 0) {
      throw XpressException("Cannot initialise the optimiser library.", rc, "XPRSinit");
    }
    libraryInitialised_ = true;
  }
  if (!isStarted()) {
    forgetPoolAndEnumerator();
    data->xprob->start();
  }
  // A start that failed after the problem was made is finished by the next one; a second start
  // keeps the pool and the enumerator of the problem it keeps.
  renewUnlessCurrent(data->solPool, poolIsCurrent_);
  renewUnlessCurrent(data->solEnum, enumIsCurrent_);
  routeMessagesToLog();
}

void Solver::routeMessagesToLog() {
  if (!problemMessagesRouted_) {
    data->xprob->addCBMessage(cbMessage, data.get(), 0);
    problemMessagesRouted_ = true;
  }
  // These replace the handler the pool and the enumerator had, so repeating them is harmless.
  data->solPool->setCBMessage(cbMessage, data.get());
  data->solEnum->setCBMessage(cbMessage, data.get());
}

void Solver::clear() {
  // The problem that replaces the current one comes without the message callback.
  problemMessagesRouted_ = false;
  // The old problem is destroyed before anything of the renewal can be refused, so its model goes
  // first: whatever step fails, the link then counts nothing beside the new, empty problem.
  emptyModel();
  forgetPoolAndEnumerator();
  renewProblem();
  const bool started = isStarted();
  // A solver that is not started here never had a problem, nor a pool or an enumerator.
  if (started) {
    renewUnlessCurrent(data->solPool, poolIsCurrent_);
    renewUnlessCurrent(data->solEnum, enumIsCurrent_);
  }
  data->log = std::make_shared<ezo::opt::AbstractLog>();
  data->contextHandler.reset();
  // Last, so that a refused registration leaves a cleared model; the next clear or start
  // registers again.
  if (started) {
    routeMessagesToLog();
  }
}

void Solver::forgetPoolAndEnumerator() {
  poolIsCurrent_ = false;
  enumIsCurrent_ = false;
}

void Solver::renewProblem() {
  // A start or clear that could not make the problem left the host a solver it asked to be
  // started: clear makes the problem then, as start would.
  if (libraryInitialised_ && !isStarted()) {
    data->xprob->start();
  } else {
    data->xprob->clear();
  }
}

void Solver::emptyModel() {
  for (const auto& range : {data->columns, data->rows}) {
    *range = ezo::idx::lib::Range(0, 0);
  }
  *data->linRows = ezo::idx::lib::AscList();
  *data->linObjs = ezo::idx::lib::Range(0, 0);
  *data->quadRows = ezo::idx::lib::AscList();
  for (const auto& range : {data->quadObj, data->nonlinObj}) {
    *range = ezo::idx::lib::Range(0, 0);
  }
  *data->nonlinRows = ezo::idx::lib::AscList();
  for (const auto& range : {data->sosSets, data->indicators}) {
    *range = ezo::idx::lib::Range(0, 0);
  }
  data->linkAttribs->reset();
  // In place: containers handed out before stay the problem state's.
  emptied(*data->initialValues);
  emptied(*data->columnBasis);
  emptied(*data->priorities);
  emptied(*data->rowBasis);
  emptied(*data->columnInfeasible);
  emptied(*data->rowInfeasible);
}

bool Solver::setLog(const std::shared_ptr<ezo::opt::AbstractLog>& log) {
  if (!log) {
    return false;
  }
  data->log = log;
  return true;
}

std::shared_ptr<ezo::opt::AbstractLog> Solver::getLog() const {
  return data->log;
}

bool Solver::setContextHandler(const std::shared_ptr<ezo::opt::AbstractContextHandler>& handler) {
  if (!handler) {
    return false;
  }
  data->contextHandler = handler;
  return true;
}

std::shared_ptr<ezo::opt::AbstractContextHandler> Solver::getContextHandler() const {
  return data->contextHandler;
}

bool Solver::enableContext(const ezo::Id& context) {
  return dvn::enableContext(*data, context);
}

std::shared_ptr<ezo::opt::AbstractVariableAdder> Solver::createVariableAdder(
    const ezo::Tag& domain, const ezo::Id* context) {
  if (context != nullptr || domain != kIntervalDomain) {
    return nullptr;
  }
  return makeAdder<VarAdder>(data);
}

std::shared_ptr<ezo::opt::AbstractConstraintAdder> Solver::createConstraintAdder(
    const ezo::Tag& function, const ezo::Tag& domain, const ezo::Id* context) {
  if (context != nullptr) {
    return nullptr;
  }
  if (domain == kStaticBoundedDomain) {
    return makeRowAdder(data, function);
  }
  if (domain == kSenseDomain) {
    return makeObjectiveAdder(data, function);
  }
  if (domain == kSosDomain && function == kIdentityFunction) {
    return makeAdder<SOSConstrAdder>(data);
  }
  return nullptr;
}

std::shared_ptr<ezo::opt::AbstractLinkedConstraintAdder> Solver::createLinkedConstraintAdder(
    const ezo::Id& link, const ezo::Tag& indicatorFunction, const ezo::Tag& indicatorDomain,
    const ezo::Tag& constraintFunction, const ezo::Tag& constraintDomain, const ezo::Id* context) {
  if (context != nullptr || link.tag != kConstraintLink.tag ||
      link.number != kConstraintLink.number || indicatorFunction != kIdentityFunction ||
      indicatorDomain != kStaticBoundedDomain || constraintDomain != kStaticBoundedDomain) {
    return nullptr;
  }
  if (constraintFunction != kLinearFunction && constraintFunction != kQuadraticFunction) {
    return nullptr;
  }
  return std::make_shared<IndicConstrAdder>(std::weak_ptr<Data>(data),
                                            makeRowAdder(data, constraintFunction));
}

ezo::opt::VariableDomainDicts Solver::getVariableDomain(std::uint64_t space,
                                                        const ezo::Id* context) {
  ezo::opt::VariableDomainDicts dicts;
  if (context == nullptr && space == data->spaceIds[kVariableSpace]) {
    dicts.domain = ezo::attr::ContainerDict(std::make_shared<VarDomain>(data));
  }
  return dicts;
}

ezo::opt::ConstraintDomainDicts Solver::getConstraintDomain(std::uint64_t space,
                                                            const ezo::Id* context) {
  if (context == nullptr && space == data->spaceIds[kLinConstraintSpace]) {
    ezo::opt::ConstraintDomainDicts dicts;
    dicts.domain = ezo::attr::ContainerDict(std::make_shared<LinConstrDomain>(data));
    return dicts;
  }
  if (space == data->spaceIds[kLinObjectiveSpace]) {
    return objectiveDomain(data, kLinearObjectives, context);
  }
  if (space == data->spaceIds[kQuadObjectiveSpace]) {
    return objectiveDomain(data, kQuadraticObjective, context);
  }
  if (space == data->spaceIds[kNonlinObjectiveSpace]) {
    return objectiveDomain(data, kNonlinearObjective, context);
  }
  return {};
}

ezo::opt::ExtraDomainDicts Solver::getExtraDomains() {
  return {};
}

std::shared_ptr<ezo::attr::AbstractItemDict> Solver::createAttribs(const ezo::Tag& tag,
                                                                   const ezo::Id* context) {
  if (tag == "ezo:solver") {
    std::weak_ptr<XpressProbInterface> target;
    if (context != nullptr) {
      target = data->xprobView;
    } else {
      target = data->xprob;
    }
    return std::make_shared<EZOSolverAttribs>(std::move(target));
  }
  if (tag == "dvn") {
    return std::make_shared<SolverAttribs>(data, context);
  }
  return nullptr;
}

std::shared_ptr<ezo::opt::AbstractCommand> Solver::createCommand(const ezo::Id& command,
                                                                 const ezo::Id* context) {
  if (context != nullptr || command.tag != kFixCommand.tag ||
      command.number != kFixCommand.number) {
    return nullptr;
  }
  return makeFixCommand(data);
}

ezo::opt::SolveStatus Solver::solve() {
  return solveModel(*data);
}

void Solver::interrupt() {
  data->xprob->interrupt(XPRS_INTERRUPT_USER);
}

}  // namespace dvn
