#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ezo/opt/abstract_solver.h"

// A solver that the host-side library drives in the tests: it records every operation it is
// asked for and the contents of every batch, hands out option sets that record what is set, and
// answers a solve with a scripted outcome and scripted result values.
namespace fake {

// One linear function as the adder read it: (variable position, coefficient) in stored order.
struct LinearItem {
  std::vector<int> variables;
  std::vector<double> coefficients;
  double constant = 0.0;
};

struct VariablesBatch {
  std::vector<int> types;
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<std::string> names;
};

// The rows of every batch, in the order they came.
struct RowsBatch {
  std::vector<LinearItem> items;
  std::vector<int> types;
  std::vector<std::string> names;

  void append(RowsBatch&& next) {
    items.insert(items.end(), next.items.begin(), next.items.end());
    types.insert(types.end(), next.types.begin(), next.types.end());
    names.insert(names.end(), next.names.begin(), next.names.end());
  }
};

struct QuadraticTerm {
  int first;
  int second;
  double value;
  friend bool operator==(const QuadraticTerm&, const QuadraticTerm&) = default;
};

struct ObjectiveBatch {
  bool quadratic = false;
  std::vector<int> senses;
  LinearItem linear;                 // a quadratic objective's linear part, over all its variables
  std::vector<QuadraticTerm> terms;  // in variable positions
  std::vector<std::string> names;
};

struct SetsBatch {
  std::vector<std::vector<int>> members;
  std::vector<int> types;
  std::vector<std::vector<double>> weights;
};

// What the next solve does and which results it leaves; a result vector per host column or per
// row handed over (empty: the solver has no such values).
struct Script {
  ezo::opt::SolveStatus status = ezo::opt::SolveStatus::kSolution;
  std::function<void()> duringSolve;
  std::function<void()> duringStart;
  std::function<void()> duringVariables;  // while the variable adder takes a batch
  std::vector<double> primal;
  // When set, the primal values have one value position per entry, as with a solution pool.
  std::vector<std::vector<double>> poolSolutions;
  std::vector<double> reducedCosts;
  std::vector<int> columnBasis;
  std::vector<double> duals;
  std::vector<int> rowBasis;
  std::optional<double> objectiveValue;
  std::optional<int> solutionStatus;
  bool offersQuadratic = true;
  bool offersSets = true;
  int missingVariablePositions = 0;  // the variable adder returns this many positions too few
};

// Where the variable adder puts the host's columns: positions from kVariableOffset on, so that a
// library that confuses host columns with variable positions reads the wrong values.
inline constexpr int kVariableOffset = 3;
inline constexpr std::uint64_t kVariableSpace = 11;
inline constexpr std::uint64_t kRowSpace = 12;
inline constexpr std::uint64_t kLinearObjectiveSpace = 13;
inline constexpr std::uint64_t kQuadraticObjectiveSpace = 14;
inline constexpr std::uint64_t kSetSpace = 15;

class RecordingSolver : public ezo::opt::AbstractSolver {
 public:
  RecordingSolver();
  ~RecordingSolver() override;

  std::string getName() const override { return "Recording"; }
  ezo::opt::SolverTraits getTraits() const override { return {}; }
  std::string_view getId() const override { return "dvn"; }
  bool isStarted() const override { return started; }
  void start(std::span<const std::string> names, std::string_view path) override;
  void clear() override;
  bool setLog(const std::shared_ptr<ezo::opt::AbstractLog>& log) override;
  std::shared_ptr<ezo::opt::AbstractLog> getLog() const override { return log; }
  bool setContextHandler(const std::shared_ptr<ezo::opt::AbstractContextHandler>&) override;
  std::shared_ptr<ezo::opt::AbstractContextHandler> getContextHandler() const override;
  bool enableContext(const ezo::Id&) override;
  std::shared_ptr<ezo::opt::AbstractVariableAdder> createVariableAdder(
      const ezo::Tag& domain, const ezo::Id* context) override;
  std::shared_ptr<ezo::opt::AbstractConstraintAdder> createConstraintAdder(
      const ezo::Tag& function, const ezo::Tag& domain, const ezo::Id* context) override;
  std::shared_ptr<ezo::opt::AbstractLinkedConstraintAdder> createLinkedConstraintAdder(
      const ezo::Id&, const ezo::Tag&, const ezo::Tag&, const ezo::Tag&, const ezo::Tag&,
      const ezo::Id*) override;
  ezo::opt::VariableDomainDicts getVariableDomain(std::uint64_t space,
                                                  const ezo::Id* context) override;
  ezo::opt::ConstraintDomainDicts getConstraintDomain(std::uint64_t space,
                                                      const ezo::Id* context) override;
  ezo::opt::ExtraDomainDicts getExtraDomains() override { return {}; }
  std::shared_ptr<ezo::attr::AbstractItemDict> createAttribs(const ezo::Tag& tag,
                                                             const ezo::Id* context) override;
  std::shared_ptr<ezo::opt::AbstractCommand> createCommand(const ezo::Id&,
                                                           const ezo::Id*) override {
    return nullptr;
  }
  ezo::opt::SolveStatus solve() override;
  void interrupt() override {}

  // Whether calls holds `first` before `second`.
  bool calledBefore(const std::string& first, const std::string& second) const;

  Script script;
  std::vector<std::string> calls;
  bool started = false;
  std::shared_ptr<ezo::opt::AbstractLog> log;
  std::optional<VariablesBatch> variables;
  std::optional<RowsBatch> rows;
  std::optional<ObjectiveBatch> objective;
  std::optional<SetsBatch> sets;
  // What the option items were set to, by the name they were asked under; the generic
  // attributes by id. Values as text.
  std::map<std::string, std::string> optionValues;
  std::map<int, std::string> genericValues;
};

}  // namespace fake
