#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ezo/attr/abstract_item_dict.h"
#include "ezo/opt/abstract_adder.h"
#include "ezo/opt/abstract_command.h"
#include "ezo/opt/abstract_context_handler.h"
#include "ezo/opt/abstract_log.h"
#include "ezo/opt/domain_dicts.h"
#include "ezo/opt/solve_status.h"
#include "ezo/types.h"

namespace ezo::opt {

// Two bytes that describe a solver to the host-side library.
struct SolverTraits {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
};

// The interface through which the host-side library drives a solver. The order of the virtual
// operations is shared with that library and must not change. The factories take the callback
// context in which they are asked as their last argument: null outside callbacks.
class AbstractSolver {
 public:
  virtual ~AbstractSolver() = default;

  virtual std::string getName() const = 0;
  virtual SolverTraits getTraits() const = 0;
  virtual std::string_view getId() const = 0;
  virtual bool isStarted() const = 0;
  virtual void start(std::span<const std::string> names, std::string_view path) = 0;
  virtual void clear() = 0;
  virtual bool setLog(const std::shared_ptr<AbstractLog>& log) = 0;
  virtual std::shared_ptr<AbstractLog> getLog() const = 0;
  virtual bool setContextHandler(const std::shared_ptr<AbstractContextHandler>& handler) = 0;
  virtual std::shared_ptr<AbstractContextHandler> getContextHandler() const = 0;
  virtual bool enableContext(const Id& context) = 0;
  virtual std::shared_ptr<AbstractVariableAdder> createVariableAdder(const Tag& domain,
                                                                     const Id* context) = 0;
  virtual std::shared_ptr<AbstractConstraintAdder> createConstraintAdder(const Tag& function,
                                                                         const Tag& domain,
                                                                         const Id* context) = 0;
  virtual std::shared_ptr<AbstractLinkedConstraintAdder> createLinkedConstraintAdder(
      const Id& link, const Tag& indicatorFunction, const Tag& indicatorDomain,
      const Tag& constraintFunction, const Tag& constraintDomain, const Id* context) = 0;
  virtual VariableDomainDicts getVariableDomain(std::uint64_t space, const Id* context) = 0;
  virtual ConstraintDomainDicts getConstraintDomain(std::uint64_t space, const Id* context) = 0;
  virtual ExtraDomainDicts getExtraDomains() = 0;
  virtual std::shared_ptr<attr::AbstractItemDict> createAttribs(const Tag& tag,
                                                                const Id* context) = 0;
  virtual std::shared_ptr<AbstractCommand> createCommand(const Id& command, const Id* context) = 0;
  virtual SolveStatus solve() = 0;
  virtual void interrupt() = 0;
};

}  // namespace ezo::opt
