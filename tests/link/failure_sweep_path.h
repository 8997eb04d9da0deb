#pragma once

// The whole path a host drives through one solver (create, start, load every batch kind, options
// by name, solve, every result, clear, load again, solve, free) as a list of named steps. A step
// that raises is recorded with what it raised and the path goes on, so that a sweep can see how a
// failure surfaces and what the later steps make of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dvn/solver/callbacks.h"
#include "dvn/solver/data.h"
#include "dvn/solver/result_domains.h"
#include "dvn/solver/solver.h"
#include "dvn/xpress/xpress_exception.h"
#include "dvn/xpress/xpress_prob.h"
#include "ezo/attr/container.h"
#include "ezo/attr/container_dict.h"
#include "ezo/attr/item.h"
#include "ezo/exception.h"
#include "ezo/opt/abstract_context_handler.h"
#include "ezo/opt/tags.h"
#include "support/batch_builders.h"
#include "xprs_testapi.h"

namespace sweep {

// One step of a run: its calls are entries [firstCall, endCall) of the run's journal.
struct StepRecord {
  std::string name;
  std::size_t firstCall = 0;
  std::size_t endCall = 0;
  bool threw = false;
  bool inFamily = false;  // what it raised derives from ezo::Exception
  bool xpress = false;    // ... from dvn::XpressException
  std::string what;
  std::optional<int> code;
  std::string message;
  std::string trace;           // the first trace entry
  std::optional<int> result;   // what the step returned: solve's status, a container's value count
  std::vector<double> values;  // what a read step read at value position 0
};

struct RunRecord {
  std::vector<xprs_test::Call> calls;
  std::vector<StepRecord> steps;
  std::vector<xprs_test::RunRecord> optimisations;  // what happened inside each run
  // Left behind after the solver was freed.
  int initCount = 0;
  std::size_t liveProblems = 0;
  std::size_t livePools = 0;
  std::size_t liveEnumerators = 0;

  // The step whose calls include entry k.
  const StepRecord* stepOfCall(std::size_t k) const {
    for (const auto& step : steps) {
      if (k >= step.firstCall && k < step.endCall) {
        return &step;
      }
    }
    return nullptr;
  }
  const StepRecord* step(std::string_view name) const {
    for (const auto& step : steps) {
      if (step.name == name) {
        return &step;
      }
    }
    return nullptr;
  }
};

class HostPath;

// A model of the table: what the first load puts in, the options set by name before the first
// solve, and what that solve does (nothing scripted: the engine solves). From the clear on every
// row runs the same steps, so only the rows that say so sweep them.
struct ModelRow {
  const char* name;
  void (*load)(HostPath&);
  void (*setOptions)(HostPath&);
  bool fixBeforeSolving;
  std::optional<xprs_test::Run> (*firstRun)();
  bool sweepFromTheClear;
};

// Keeps the solve log out of the test output.
class QuietLog : public ezo::opt::AbstractLog {
 public:
  void newline() override {}
  void write(std::string_view) override {}
  void writeLine(std::string_view) override {}
  void statusLine(std::string_view) override {}
  void prefixedLine(std::string_view, std::string_view) override {}
  void prefixedLine2(std::string_view, std::string_view) override {}
};

// Reads the objective value through the callback's view whenever a context is handed over, as a
// host's handler would.
class ReadingContextHandler : public ezo::opt::AbstractContextHandler {
 public:
  ReadingContextHandler(std::weak_ptr<dvn::Solver> solver,
                        const std::optional<std::uint64_t>* space)
      : solver_(std::move(solver)), objectiveSpace_(space) {}

  void onContext(const ezo::Id& context) override {
    const auto solver = solver_.lock();
    if (!solver || !*objectiveSpace_) {
      return;
    }
    const ezo::attr::ContainerDict dict =
        solver->getConstraintDomain(**objectiveSpace_, &context).domain;
    const ezo::attr::Container<double> value(dict.container(dvn::kObjValue));
    if (value.valueCount() > 0 && value.itemCount() > 0) {
      value.get(0, 0);
    }
  }

 private:
  std::weak_ptr<dvn::Solver> solver_;
  const std::optional<std::uint64_t>* objectiveSpace_;
};

class HostPath {
 public:
  explicit HostPath(const ModelRow& row) : row_(row) {}

  RunRecord run() {
    xprs_test::clearJournal();
    step("create", [this] { create(); });
    step("start", [this] { solver_->start({}, ""); });
    step("log and contexts", [this] { installLogAndContexts(); });
    step("load", [this] { row_.load(*this); });
    step("options", [this] { row_.setOptions(*this); });
    if (row_.fixBeforeSolving) {
      step("fix", [this] { solver_->createCommand({"ezo:command", 0}, nullptr)->run(); });
    }
    scriptFirstSolve();
    step("solve", [this] { return static_cast<int>(solver_->solve()); });
    step("interrupt", [this] { solver_->interrupt(); });
    readResults("1");
    step("clear", [this] { clear(); });
    step("load again", [this] {
      solver_->setLog(std::make_shared<QuietLog>());
      loadLp();
    });
    step("options again", [this] { setLpOptions(); });
    step("solve again", [this] { return static_cast<int>(solver_->solve()); });
    readResults("2");
    step("free", [this] { solver_.reset(); });
    record_.optimisations = xprs_test::runs();
    record_.initCount = xprs_test::initCount();
    record_.liveProblems = xprs_test::problems().size();
    record_.livePools = xprs_test::pools().size();
    record_.liveEnumerators = xprs_test::enumerators().size();
    return std::move(record_);
  }

  // ---- Loading, as the host does it: adders by tag, positions and spaces kept.

  void addVariables(const ezo::opt::VariableContainer& batch) {
    const auto adder = solver_->createVariableAdder(ezo::opt::tags::kIntervalDomain, nullptr);
    adder->add(batch);
  }
  void addRows(ezo::Tag function, const ezo::opt::ConstraintContainer& batch) {
    const auto adder =
        solver_->createConstraintAdder(function, ezo::opt::tags::kStaticBoundedDomain, nullptr);
    adder->add(batch);
    if (function == ezo::opt::tags::kLinearFunction) {
      rowSpace_ = adder->space();
    }
  }
  void addObjective(ezo::Tag function, const ezo::opt::ConstraintContainer& batch) {
    const auto adder =
        solver_->createConstraintAdder(function, ezo::opt::tags::kSenseDomain, nullptr);
    adder->add(batch);
    objectiveSpace_ = adder->space();
  }
  void addSets(const ezo::opt::ConstraintContainer& batch) {
    solver_
        ->createConstraintAdder(ezo::opt::tags::kIdentityFunction, ezo::opt::tags::kSosDomain,
                                nullptr)
        ->add(batch);
  }
  void addIndicators(const ezo::opt::LinkedConstraintContainer& batch) {
    using namespace ezo::opt::tags;
    solver_
        ->createLinkedConstraintAdder({"ezo:constr_link", 0}, kIdentityFunction,
                                      kStaticBoundedDomain, kLinearFunction, kStaticBoundedDomain,
                                      nullptr)
        ->add(batch);
  }
  std::uint64_t variableSpace() const { return solver_->data->spaceIds[dvn::kVariableSpace]; }

  // ---- Options by name through the "dvn" set, and the generic attributes by id.

  template <typename T>
  void setOption(std::string_view name, T value) {
    ezo::attr::Item<T>(options()->item(name)).set(value, 0);
  }
  template <typename T>
  T option(std::string_view name) {
    return ezo::attr::Item<T>(options()->item(name)).get(0);
  }
  void resetOption(std::string_view name) { options()->item(name).reset(); }
  template <typename T>
  void setGeneric(int id, T value) {
    ezo::attr::Item<T>(generic()->item(id)).set(value, 0);
  }

 private:
  template <typename Body>
  void step(std::string name, Body body) {
    StepRecord record;
    record.name = std::move(name);
    try {
      if constexpr (std::is_void_v<decltype(body())>) {
        body();
      } else {
        record.result = body();
      }
    } catch (const dvn::XpressException& e) {
      describe(record, e);
      record.xpress = true;
    } catch (const ezo::Exception& e) {
      describe(record, e);
    } catch (const std::exception& e) {
      record.threw = true;
      record.what = e.what();
    }
    std::vector<xprs_test::Call> calls = xprs_test::journal();
    xprs_test::clearJournal();
    record.firstCall = record_.calls.size();
    record_.calls.insert(record_.calls.end(), std::make_move_iterator(calls.begin()),
                         std::make_move_iterator(calls.end()));
    record.endCall = record_.calls.size();
    record_.steps.push_back(std::move(record));
  }

  static void describe(StepRecord& record, const ezo::Exception& e) {
    record.threw = true;
    record.inFamily = true;
    record.what = e.what();
    record.code = e.code();
    record.message = e.message();
    if (!e.traces().empty()) {
      record.trace = std::string(e.traces().front());
    }
  }

  // As the entry point makes it.
  void create() {
    solver_ = std::make_shared<dvn::Solver>();
    solver_->data = std::make_shared<dvn::Data>();
    solver_->data->xprob = std::make_shared<dvn::XpressProb>();
  }

  void installLogAndContexts() {
    solver_->setLog(std::make_shared<QuietLog>());
    solver_->setContextHandler(std::make_shared<ReadingContextHandler>(solver_, &objectiveSpace_));
    for (const ezo::Id& context :
         {dvn::kOptNodeContext, dvn::kIntSolContext, dvn::kCheckTimeContext}) {
      solver_->enableContext(context);
    }
  }

  // The first solve runs the row's script, unless the load did not get far enough for it to fit.
  void scriptFirstSolve() {
    const auto run = row_.firstRun();
    XPRSprob prob = solver_->data->xprob->handle();
    if (!run || prob == nullptr) {
      return;
    }
    xprs_test::setScriptedOnly(prob);
    try {
      xprs_test::scriptRun(prob, *run);
    } catch (const std::invalid_argument&) {
      // With nothing queued the scripted-only problem finds no solution.
    }
  }

  void clear() {
    solver_->clear();
    rowSpace_.reset();
    objectiveSpace_.reset();
  }

  // After the clear: x + y >= 1 over [0, 4], minimise x + 2 y from a starting basis, solved by
  // the engine.
  void loadLp() {
    using support::ConstraintBatchBuilder;
    using Builder = ConstraintBatchBuilder;
    addVariables(support::VariableBatchBuilder::continuous(2, 0.0, 4.0)
                     .basis({1, 1})
                     .names({"x", "y"})
                     .build());
    const auto space = variableSpace();
    addRows(ezo::opt::tags::kLinearFunction,
            Builder(Builder::Function::kLinear, Builder::Domain::kStaticBounded)
                .linearParts(space, {{{0, 1}, {1.0, 1.0}, -1.0}})
                .types({0})
                .basis({3})
                .names({"cover"})
                .build());
    addObjective(ezo::opt::tags::kLinearFunction,
                 Builder(Builder::Function::kLinear, Builder::Domain::kSense)
                     .linearParts(space, {{{0, 1}, {1.0, 2.0}, 0.0}})
                     .types({0})
                     .build());
  }

  void setLpOptions() {
    setOption("advbasis", 1);
    setOption<std::string>("basisout", ::testing::TempDir() + "failure_sweep_lp.bss");
  }

  void readResults(const std::string& phase) {
    step(phase + ": status", [this] {
      const ezo::attr::Item<int> status(generic()->item(2));
      if (status.valueCount() > 0) {
        status.get(0);
      }
      ezo::attr::Item<unsigned long>(generic()->item(6)).get(0);
      ezo::attr::Item<std::string>(generic()->item(0)).get(0);
    });
    const auto variables = [this] { return solver_->getVariableDomain(variableSpace(), nullptr); };
    for (int id : {dvn::kVarBasisIn, dvn::kVarInfeasible, dvn::kVarPoolValues, dvn::kVarReducedCost,
                   dvn::kVarBasisOut}) {
      readContainer(phase + ": variables " + std::to_string(id),
                    [&] { return variables().domain.container(id); });
    }
    if (rowSpace_) {
      for (int id : {dvn::kRowBasisIn, dvn::kRowInfeasible, dvn::kRowSlack, dvn::kRowDual,
                     dvn::kRowBasisOut}) {
        readContainer(phase + ": rows " + std::to_string(id), [&] {
          return solver_->getConstraintDomain(*rowSpace_, nullptr).domain.container(id);
        });
      }
    }
    if (objectiveSpace_) {
      for (int id : {dvn::kObjValue, dvn::kObjBound}) {
        readContainer(phase + ": objective " + std::to_string(id), [&] {
          return solver_->getConstraintDomain(*objectiveSpace_, nullptr).domain.container(id);
        });
      }
    }
  }

  // Asks how many value positions the container has, then reads every one of them whole and
  // its first item alone, each in a step of its own: asking is allowed to fail quietly.
  template <typename Fetch>
  void readContainer(const std::string& where, Fetch fetch) {
    ezo::attr::BaseContainer container;
    int positions = 0;
    step(where + " count", [&] {
      container = fetch();
      positions = container.valueCount();
      return positions;
    });
    if (positions < 1) {
      return;
    }
    std::vector<double> read;
    step(where + " read", [&] {
      if (container.tag() == ezo::kIntType) {
        read = readAll(ezo::attr::Container<int>(container), positions);
      } else {
        read = readAll(ezo::attr::Container<double>(container), positions);
      }
    });
    record_.steps.back().values = std::move(read);
  }

  // Returns the values of position 0.
  template <typename T>
  static std::vector<double> readAll(const ezo::attr::Container<T>& container, int positions) {
    std::vector<T> values(static_cast<std::size_t>(container.itemCount()));
    std::vector<double> first;
    for (int pos = 0; pos < positions; ++pos) {
      container.get(std::span<T>(values), pos);
      if (pos == 0) {
        first.assign(values.begin(), values.end());
      }
      if (!values.empty()) {
        container.get(0, pos);
      }
    }
    return first;
  }

  std::shared_ptr<ezo::attr::AbstractItemDict> options() {
    return solver_->createAttribs("dvn", nullptr);
  }
  std::shared_ptr<ezo::attr::AbstractItemDict> generic() {
    return solver_->createAttribs("ezo:solver", nullptr);
  }

  const ModelRow& row_;
  std::shared_ptr<dvn::Solver> solver_;
  std::optional<std::uint64_t> rowSpace_;
  std::optional<std::uint64_t> objectiveSpace_;
  RunRecord record_;
};

}  // namespace sweep
