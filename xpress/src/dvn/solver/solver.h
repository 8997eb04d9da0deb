#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dvn/solver/data.h"
#include "ezo/opt/abstract_solver.h"

namespace dvn {

// The link's solver as the host-side library drives it. It owns the problem state and hands out
// objects that hold only weak references to it.
class Solver : public ezo::opt::AbstractSolver {
 public:
  Solver() = default;
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;
  // Detaches and releases the pool and the enumerator, then the problem and the library.
  // Raises nothing.
  ~Solver() override;

  std::string getName() const override;
  ezo::opt::SolverTraits getTraits() const override;
  std::string_view getId() const override;
  bool isStarted() const override;
  void start(std::span<const std::string> names, std::string_view path) override;
  void clear() override;
  bool setLog(const std::shared_ptr<ezo::opt::AbstractLog>& log) override;
  std::shared_ptr<ezo::opt::AbstractLog> getLog() const override;
  bool setContextHandler(const std::shared_ptr<ezo::opt::AbstractContextHandler>& handler) override;
  std::shared_ptr<ezo::opt::AbstractContextHandler> getContextHandler() const override;
  bool enableContext(const ezo::Id& context) override;
  std::shared_ptr<ezo::opt::AbstractVariableAdder> createVariableAdder(
      const ezo::Tag& domain, const ezo::Id* context) override;
  std::shared_ptr<ezo::opt::AbstractConstraintAdder> createConstraintAdder(
      const ezo::Tag& function, const ezo::Tag& domain, const ezo::Id* context) override;
  std::shared_ptr<ezo::opt::AbstractLinkedConstraintAdder> createLinkedConstraintAdder(
      const ezo::Id& link, const ezo::Tag& indicatorFunction, const ezo::Tag& indicatorDomain,
      const ezo::Tag& constraintFunction, const ezo::Tag& constraintDomain,
      const ezo::Id* context) override;
  ezo::opt::VariableDomainDicts getVariableDomain(std::uint64_t space,
                                                  const ezo::Id* context) override;
  ezo::opt::ConstraintDomainDicts getConstraintDomain(std::uint64_t space,
                                                      const ezo::Id* context) override;
  ezo::opt::ExtraDomainDicts getExtraDomains() override;
  std::shared_ptr<ezo::attr::AbstractItemDict> createAttribs(const ezo::Tag& tag,
                                                             const ezo::Id* context) override;
  std::shared_ptr<ezo::opt::AbstractCommand> createCommand(const ezo::Id& command,
                                                           const ezo::Id* context) override;
  ezo::opt::SolveStatus solve() override;
  void interrupt() override;

  // Set once by the entry point right after the solver is made.
  std::shared_ptr<Data> data;

 private:
  void releaseLibraryObjects() noexcept;
  // Sends the messages of the problem, the pool and the enumerator to the log.
  void routeMessagesToLog();
  // A fresh problem in place of the current one, or of one a refused start or clear left out.
  void renewProblem();
  // Marks the pool and the enumerator as an earlier problem's: the problem is about to be made
  // anew, and whichever start or clear makes it also renews them.
  void forgetPoolAndEnumerator();
  // Forgets the loaded model: index sets, link options and per-column and per-row values.
  void emptyModel();

  // Every successful library initialisation is matched by one release, also when a later step of
  // start failed and left no problem behind.
  bool libraryInitialised_ = false;
  // Whether the current problem has the message callback. The library adds a callback with every
  // registration, and each one would write every message to the log again.
  bool problemMessagesRouted_ = false;
  // Whether the pool and the enumerator were made for the current problem. A clear refused after
  // the old problem went leaves the old model's ones, with its controls and solutions.
  bool poolIsCurrent_ = false;
  bool enumIsCurrent_ = false;
};

}  // namespace dvn
