#include "solve_session.h"

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ezo/attr/exception.h"
#include "ezo/exception.h"
#include "ezo/idx/lib/range.h"
#include "ezo/opt/exception.h"
#include "ezo/opt/tags.h"
#include "interrupt_on_signal.h"
#include "loaded_model.h"
#include "model_batches.h"
#include "model_check.h"
#include "option_setter.h"
#include "result_reader.h"
#include "stream_log.h"

namespace tovi {

namespace {

using namespace ezo::opt::tags;

template <typename Adder>
std::shared_ptr<Adder> require(std::shared_ptr<Adder> adder, const std::string& what) {
  if (!adder) {
    throw std::runtime_error("The solver does not load " + what + ".");
  }
  return adder;
}

// The adders return one position per item; anything else would misplace every later read.
void requireCount(const ezo::idx::List& positions, std::size_t expected, const std::string& what) {
  if (static_cast<std::size_t>(positions.size()) != expected) {
    throw std::runtime_error("The solver returned " + std::to_string(positions.size()) +
                             " positions for " + std::to_string(expected) + " " + what + ".");
  }
}

// A solver that solved before keeps its problem: clear it so the model is loaded afresh.
void startSolver(ezo::opt::AbstractSolver& solver) {
  if (solver.isStarted()) {
    solver.clear();
  } else {
    solver.start({}, {});
  }
}

void loadVariables(ezo::opt::AbstractSolver& solver, const kelRec& model, LoadedModel& loaded) {
  const auto adder = require(solver.createVariableAdder(kIntervalDomain, nullptr), "variables");
  loaded.variables = adder->add(batch::variableBatch(model));
  loaded.variableSpace = adder->space();
  requireCount(loaded.variables, model.columns.size(), "variables");
}

void loadRows(ezo::opt::AbstractSolver& solver, const kelRec& model, LoadedModel& loaded) {
  loaded.layout = batch::layoutRows(model);
  if (loaded.layout.partCount == 0) {
    return;
  }
  const auto adder =
      require(solver.createConstraintAdder(kLinearFunction, kStaticBoundedDomain, nullptr),
              "linear constraints");
  // The batches go to the end of the rows one after the other, so together their positions are
  // one range.
  int first = 0;
  int count = 0;
  const auto addRows = [&](const ezo::opt::ConstraintContainer& rows) {
    const ezo::idx::List positions = adder->add(rows);
    if (count == 0 && positions.size() > 0) {
      first = positions.at(0);
    }
    for (int k = 0; k < positions.size(); ++k) {
      if (positions.at(k) != first + count + k) {
        throw std::runtime_error("The solver did not put the rows one after the other.");
      }
    }
    count += positions.size();
  };
  batch::forEachRowBatch(model, loaded.layout, loaded.variableSpace, loaded.variables, addRows);
  loaded.rows = ezo::idx::List(std::make_shared<ezo::idx::lib::Range>(first, count));
  loaded.rowSpace = adder->space();
  requireCount(*loaded.rows, static_cast<std::size_t>(loaded.layout.partCount), "rows");
}

void loadObjective(ezo::opt::AbstractSolver& solver, const kelRec& model, LoadedModel& loaded) {
  if (model.quadraticObjective.empty()) {
    const auto adder = require(solver.createConstraintAdder(kLinearFunction, kSenseDomain, nullptr),
                               "linear objectives");
    adder->add(batch::linearObjectiveBatch(model, loaded.variableSpace, loaded.variables));
    loaded.objectiveSpace = adder->space();
    return;
  }
  const auto adder =
      require(solver.createConstraintAdder(kQuadraticFunction, kSenseDomain, nullptr),
              "quadratic objectives");
  adder->add(batch::quadraticObjectiveBatch(model, loaded.variableSpace, loaded.variables));
  loaded.objectiveSpace = adder->space();
}

void loadSets(ezo::opt::AbstractSolver& solver, const kelRec& model, const LoadedModel& loaded) {
  if (model.sets.empty()) {
    return;
  }
  const auto adder = require(solver.createConstraintAdder(kIdentityFunction, kSosDomain, nullptr),
                             "special ordered sets");
  adder->add(batch::sosBatch(model, loaded.variableSpace, loaded.variables));
}

// The solver's own refusal of the model's data while it loads them: an error of the solver
// itself, which carries the solver's error code. The framework's checks guard the batches this
// library builds, and a request the solver does not support is one this library made: those,
// like memory and other failures, are failures of the libraries, not of the model.
// Memory that runs out is no refusal either, whether the solver's own or this library's; the
// solver says so only in its message.
bool ranOutOfMemory(const ezo::Exception& e) {
  return e.message().starts_with("Out of memory");
}

template <typename Loading>
void loadRefusingBadData(Loading loading) {
  constexpr const char* kOutOfMemoryLoading = "Out of memory while loading the model.";
  try {
    loading();
  } catch (const std::bad_alloc&) {
    throw OutOfMemory(kOutOfMemoryLoading);
  } catch (const ezo::CheckException&) {
    throw;
  } catch (const ezo::attr::Exception&) {
    throw;
  } catch (const ezo::opt::SupportException&) {
    throw;
  } catch (const ezo::Exception& e) {
    if (ranOutOfMemory(e)) {
      throw OutOfMemory(kOutOfMemoryLoading);
    }
    if (!e.code()) {
      throw;
    }
    throw ModelError("The solver refused the model: " + std::string(e.what()));
  }
}

template <typename Item>
std::size_t nameLength(const std::vector<Item>& items) {
  std::size_t length = 0;
  for (const Item& item : items) {
    length += item.name.size();
  }
  return length;
}

template <typename Item>
kelRec::NameTable namesOf(const std::vector<Item>& items, std::size_t length) {
  kelRec::NameTable table;
  table.chars.reserve(length);
  table.ends.reserve(items.size());
  for (const Item& item : items) {
    table.chars += item.name;
    table.ends.push_back(static_cast<std::uint32_t>(table.chars.size()));
  }
  return table;
}

// The host asked for the columns and rows to go once they are loaded; their names stay for its
// report, the columns' in one block instead of one string per column (the rows' are held so
// already), and the objective stays for reading the results.
void freeLoadedDataIfAsked(kelRec& model) {
  if (model.loadedData != kelRec::LoadedData::kFreeAfterLoad) {
    return;
  }
  const std::size_t columnChars = nameLength(model.columns);
  if (columnChars > kelRec::NameTable::kMaxChars) {
    return;
  }
  model.columnNames = namesOf(model.columns, columnChars);
  std::vector<kelRec::Column>().swap(model.columns);
  std::vector<kelRec::Row>().swap(model.rows);
  model.rowEntries = kelRec::RowEntries();
  model.loadedData = kelRec::LoadedData::kFreed;
}

}  // namespace

void solveModel(ezo::opt::AbstractSolver& solver, const LinkDef& definition, kelRec& model,
                std::ostream& out) {
  startSolver(solver);
  const auto log = std::make_shared<StreamLog>(out);
  solver.setLog(log);
  LoadedModel loaded;
  loadRefusingBadData([&] {
    loadVariables(solver, model, loaded);
    loadRows(solver, model, loaded);
    loadObjective(solver, model, loaded);
    loadSets(solver, model, loaded);
  });
  freeLoadedDataIfAsked(model);
  applyGenericAttributes(solver, model);
  applyOptions(solver, definition, model.options, *log);
  // What was written before the solve is no reason the solver gave.
  log->takeLastMessage();
  {
    const InterruptOnSignal interruptible(solver);
    model.results.solveStatus = static_cast<int>(solver.solve());
  }
  model.results.lastSolverMessage = log->takeLastMessage();
  readResults(solver, loaded, model);
}

}  // namespace tovi
