#include "recording_solver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "ezo/attr/container_dict.h"
#include "ezo/attr/item.h"
#include "ezo/exception.h"
#include "ezo/idx/lib/list.h"
#include "ezo/idx/lib/range.h"
#include "ezo/math/symbol/symbol.h"
#include "support/batch_builders.h"

namespace fake {

namespace {

using Symbol = ezo::math::Symbol<double>;

// Returns every item of value position 0 of the container under `id`, or an empty vector when that
// container has no value position at all.
template <typename T>
std::vector<T> valuesOf(const ezo::attr::AbstractContainerDict& dict, int id) {
  const ezo::attr::Container<T> container = ezo::attr::typedContainer<T>(dict, id);
  return container.valueCount() < 1 ? std::vector<T>{} : container.getAll(0);
}

// An absent tag yields no names; otherwise the strings under id 0 of that tag's dictionary are
// used.
std::vector<std::string> namesOf(const ezo::opt::AttributeDicts& attributes, ezo::Tag tag) {
  const auto found = attributes.find(tag);
  return found == attributes.end() ? std::vector<std::string>{}
                                   : valuesOf<std::string>(found->second, 0);
}

// The variable positions of a vector-of-variables symbol; anything else is the library's fault.
std::vector<int> positionsOf(const Symbol& symbol) {
  if (symbol.kind() != ezo::math::kVectorOfVariables ||
      symbol.variableVector().space != kVariableSpace) {
    throw std::logic_error("not a vector of variables of the variable space");
  }
  const ezo::idx::List& list = symbol.variableVector().indices;
  std::vector<int> positions;
  // Copies the indices in order, so entry k of the result is the solver position of the symbol's
  // k-th variable.
  for (ezo::Index k = 0; k < list.size(); ++k) {
    positions.push_back(list.at(k));
  }
  return positions;
}

// Takes the vector in sparse form; each stored index points into the symbol's variables and is
// mapped to a solver position. With positions {4, 7, 9}, sparse indices {0, 2} and values {1.5,
// -2}, the item holds variables {4, 9} and coefficients {1.5, -2}. An index past the symbol's
// variables throws from `at`.
LinearItem linearItem(const Symbol& symbol, const ezo::math::Vector<double>& vector,
                      double constant) {
  const std::vector<int> positions = positionsOf(symbol);
  const ezo::math::VectorData<double> data = vector.data(ezo::math::kSparseVector);
  LinearItem item;
  item.constant = constant;
  for (std::size_t k = 0; k < data.values.size(); ++k) {
    item.variables.push_back(positions.at(static_cast<std::size_t>(data.indices[k])));
    item.coefficients.push_back(data.values[k]);
  }
  return item;
}

// The linear items of a function dictionary: symbols 0, coefficients under coefficientId,
// constants 3.
std::vector<LinearItem> linearItems(const ezo::attr::AbstractContainerDict& function,
                                    int coefficientId) {
  // The symbol count sets the item count; `at` throws if there are fewer coefficient vectors or
  // constants than symbols.
  const auto symbols = valuesOf<Symbol>(function, 0);
  const auto vectors = valuesOf<ezo::math::Vector<double>>(function, coefficientId);
  const auto constants = valuesOf<double>(function, 3);
  std::vector<LinearItem> items;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    items.push_back(linearItem(symbols[i], vectors.at(i), constants.at(i)));
  }
  return items;
}

// Reads only the first symbol and the first matrix. Each stored entry becomes a term whose row and
// column indices are mapped through the symbol's positions, so with positions {3, 8} an entry (0,
// 1, 2.5) becomes (3, 8, 2.5).
std::vector<QuadraticTerm> quadraticTerms(const ezo::attr::AbstractContainerDict& function) {
  const std::vector<int> positions = positionsOf(valuesOf<Symbol>(function, 0).at(0));
  const auto matrix = valuesOf<ezo::math::Matrix<double>>(function, 1).at(0).data(1);
  std::vector<QuadraticTerm> terms;
  for (std::size_t k = 0; k < matrix.entryCount(); ++k) {
    terms.push_back({positions.at(static_cast<std::size_t>(matrix.rowIndices[k])),
                     positions.at(static_cast<std::size_t>(matrix.colIndices[k])),
                     matrix.values[k]});
  }
  return terms;
}

// Wraps a `Range` built from `start` and `count` as an index list, used to answer the positions
// given to an added batch.
ezo::idx::List range(int start, int count) {
  return ezo::idx::List(std::make_shared<ezo::idx::lib::Range>(start, count));
}

// Each added batch replaces any earlier recorded variables. The positions returned start at
// `kVariableOffset`, and their number is the variable count less
// `script.missingVariablePositions`. For example, five variables with two missing give three
// positions.
class VariableAdder : public ezo::opt::AbstractVariableAdder {
 public:
  explicit VariableAdder(RecordingSolver& solver) : solver_(solver) {}
  bool isActive() const override { return true; }
  std::uint64_t space() const override { return kVariableSpace; }
  ezo::idx::List add(const ezo::opt::VariableContainer& batch) override {
    solver_.calls.push_back("add variables");
    // The hook runs before the batch is read, so it can act while the add is in progress.
    if (solver_.script.duringVariables) {
      solver_.script.duringVariables();
    }
    // Types come from the integers under domain id 0, the two double lists from ids 1 and 2, and
    // names from the variable attributes.
    VariablesBatch recorded{valuesOf<int>(batch.domain, 0), valuesOf<double>(batch.domain, 1),
                            valuesOf<double>(batch.domain, 2),
                            namesOf(batch.attributes, "ezo:variable")};
    const int count = static_cast<int>(recorded.types.size());
    solver_.variables = std::move(recorded);
    return range(kVariableOffset, count - solver_.script.missingVariablePositions);
  }

 private:
  RecordingSolver& solver_;
};

// Records one kind of constraint batch and answers the positions after those of earlier batches.
class ConstraintAdder : public ezo::opt::AbstractConstraintAdder {
 public:
  using Recorder = std::function<int(const ezo::opt::ConstraintContainer&)>;
  ConstraintAdder(RecordingSolver& solver, std::uint64_t space, std::string what, Recorder recorder)
      : solver_(solver), space_(space), what_(std::move(what)), recorder_(std::move(recorder)) {}
  bool isActive() const override { return true; }
  std::uint64_t space() const override { return space_; }
  ezo::idx::List add(const ezo::opt::ConstraintContainer& batch) override {
    solver_.calls.push_back("add " + what_);
    // `next_` belongs to this adder alone: batches of 3 and then 2 get positions 0–2 and then 3–4,
    // and a newly created adder starts again at 0.
    const int count = recorder_(batch);
    next_ += count;
    return range(next_ - count, count);
  }

 private:
  RecordingSolver& solver_;
  std::uint64_t space_;
  std::string what_;
  Recorder recorder_;
  int next_ = 0;
};

// Strings pass through unchanged, doubles use `%g` (0.5 gives "0.5", 0.000001 gives "1e-06"), and
// integer types use `std::to_string`.
template <typename T>
std::string textOf(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, double>) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  } else {
    return std::to_string(value);
  }
}

// An option that records what it is set to; optionally bounded, read-only or refusing.
template <typename T>
class RecordingItem : public ezo::attr::AbstractItem<T> {
 public:
  // By default an item is settable, unbounded and accepts every value.
  struct Traits {
    bool settable = true;
    std::optional<std::pair<T, T>> bounds;
    bool refuses = false;
  };
  RecordingItem(std::function<void(std::string)> record, Traits traits,
                std::optional<T> value = std::nullopt)
      : record_(std::move(record)), traits_(std::move(traits)), value_(std::move(value)) {}

  bool isSettable() const override { return traits_.settable; }
  int valueCount() const override { return value_ ? 1 : 0; }
  // Without bounds the value is returned as given; with bounds -1..2, a request of 5 becomes 2 and
  // -4 becomes -1.
  std::optional<T> clampValue(const T& value) const override {
    if (!traits_.bounds) {
      return value;
    }
    return std::clamp(value, traits_.bounds->first, traits_.bounds->second);
  }
  // An item that has never held a value reads as a default-constructed `T`.
  T get(ezo::Index) const override { return value_.value_or(T{}); }
  // `set` itself neither checks `isSettable` nor clamps. A refusing item throws before storing or
  // recording, so both the held value and the recorded text stay as they were.
  void set(const T& value, ezo::Index) override {
    if (traits_.refuses) {
      throw ezo::Exception("Control", "The optimiser refused the value.");
    }
    value_ = value;
    record_(textOf(value));
  }

 private:
  std::function<void(std::string)> record_;
  Traits traits_;
  std::optional<T> value_;
};

// Items by key, made once; a minimal dictionary otherwise.
template <typename Key>
class ItemSet : public ezo::attr::AbstractItemDict {
 public:
  std::map<Key, ezo::attr::BaseItem> items;

  int size() const override { return static_cast<int>(items.size()); }
  ezo::idx::List ids() const override { return {}; }
  std::optional<std::string> name(int) const override { return std::nullopt; }
  std::optional<int> id(std::string_view) const override { return std::nullopt; }
  bool has(int id) const override { return find(id) != nullptr; }
  bool has(std::string_view name) const override { return find(name) != nullptr; }
  ezo::attr::BaseItem item(int id) const override { return orEmpty(find(id)); }
  ezo::attr::BaseItem item(std::string_view name) const override { return orEmpty(find(name)); }

 private:
  static ezo::attr::BaseItem orEmpty(const ezo::attr::BaseItem* item) {
    return item != nullptr ? *item : ezo::attr::BaseItem();
  }
  // Only an int-keyed set can match an id; a string-keyed set answers every id as absent.
  const ezo::attr::BaseItem* find(int id) const {
    if constexpr (std::is_same_v<Key, int>) {
      const auto found = items.find(id);
      return found == items.end() ? nullptr : &found->second;
    }
    return nullptr;
  }
  // Names without regard to case, as the solver's own option set takes them.
  const ezo::attr::BaseItem* find(std::string_view name) const {
    if constexpr (std::is_same_v<Key, std::string>) {
      // Lower-cases the requested name, so "MaxNode" finds "maxnode". Keys must therefore be
      // stored in lower case to be found at all.
      std::string key(name);
      std::transform(key.begin(), key.end(), key.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      const auto found = items.find(key);
      return found == items.end() ? nullptr : &found->second;
    }
    return nullptr;
  }
};

// Every recording item writes the text of its new value into `solver.optionValues` under its own
// name. The lambdas hold the solver by reference, so the solver must outlive the set.
std::shared_ptr<ezo::attr::AbstractItemDict> optionSet(RecordingSolver& solver) {
  auto set = std::make_shared<ItemSet<std::string>>();
  auto recorder = [&solver](std::string name) {
    return [&solver, name](std::string value) { solver.optionValues[name] = std::move(value); };
  };
  set->items["maxnode"] =
      std::make_shared<RecordingItem<int>>(recorder("maxnode"), RecordingItem<int>::Traits{});
  set->items["miprelstop"] = std::make_shared<RecordingItem<double>>(
      recorder("miprelstop"), RecordingItem<double>::Traits{});
  set->items["mpsoutputfile"] = std::make_shared<RecordingItem<std::string>>(
      recorder("mpsoutputfile"), RecordingItem<std::string>::Traits{});
  // This option clamps to -1..2, "readonly" is not settable, and "refusing" throws on every set.
  set->items["solnpoolverbosity"] = std::make_shared<RecordingItem<int>>(
      recorder("solnpoolverbosity"), RecordingItem<int>::Traits{true, std::pair{-1, 2}, false});
  set->items["readonly"] = std::make_shared<RecordingItem<int>>(
      recorder("readonly"), RecordingItem<int>::Traits{false, std::nullopt, false});
  set->items["refusing"] = std::make_shared<RecordingItem<int>>(
      recorder("refusing"), RecordingItem<int>::Traits{true, std::nullopt, true});
  // "typeonly" is an item made from a type code alone, with no recording item behind it.
  set->items["typeonly"] = ezo::attr::BaseItem(std::uint8_t{ezo::kBoolType});
  return set;
}

// Values set here are recorded in `solver.genericValues` by id. Item 2 is read-only and starts
// with the script's solution status as it stands when the set is built, so later script changes do
// not reach this set.
std::shared_ptr<ezo::attr::AbstractItemDict> genericSet(RecordingSolver& solver) {
  auto set = std::make_shared<ItemSet<int>>();
  auto recorder = [&solver](int id) {
    return [&solver, id](std::string value) { solver.genericValues[id] = std::move(value); };
  };
  set->items[0] = std::make_shared<RecordingItem<std::string>>(
      recorder(0), RecordingItem<std::string>::Traits{});
  set->items[2] = std::make_shared<RecordingItem<int>>(
      recorder(2), RecordingItem<int>::Traits{false, std::nullopt, false},
      solver.script.solutionStatus);
  // Ids 3, 5 and 9 hold unsigned longs; ids 7, 11, 12 and 13 hold doubles.
  for (int id : {3, 5, 9}) {
    set->items[id] = std::make_shared<RecordingItem<unsigned long>>(
        recorder(id), RecordingItem<unsigned long>::Traits{});
  }
  for (int id : {7, 11, 12, 13}) {
    set->items[id] =
        std::make_shared<RecordingItem<double>>(recorder(id), RecordingItem<double>::Traits{});
  }
  return set;
}

// A result container of `count` items whose scripted values begin at `offset`; the items before
// hold a value no result has. Without scripted values it holds none.
template <typename T>
ezo::attr::BaseContainer resultContainer(const std::vector<T>& values, int offset, int count) {
  if (values.empty()) {
    return support::valuelessContainer<T>(count);
  }
  // With offset 2, values {1, 2} and count 5, the items are {-99, -99, 1, 2, -99}. When the offset
  // plus the values exceed `count`, `resize` cuts off the tail.
  std::vector<T> items(static_cast<std::size_t>(offset), T(-99));
  items.insert(items.end(), values.begin(), values.end());
  items.resize(static_cast<std::size_t>(count), T(-99));
  return support::hostContainer(std::move(items));
}

// One value position per solution, each laid out as resultContainer lays out its values.
ezo::attr::BaseContainer poolContainer(const std::vector<std::vector<double>>& solutions,
                                       int offset, int count) {
  auto container = std::make_shared<support::TableContainer<double>>(
      count, static_cast<int>(solutions.size()), -99.0);
  for (std::size_t p = 0; p < solutions.size(); ++p) {
    // Each solution's values start at `offset` in its own table entry, and everything else keeps
    // -99.
    std::copy(solutions[p].begin(), solutions[p].end(), container->table[p].begin() + offset);
  }
  return ezo::attr::BaseContainer(container);
}

}  // namespace

RecordingSolver::RecordingSolver() = default;
RecordingSolver::~RecordingSolver() = default;

// The start arguments are ignored. The hook runs before `started` is set, so during the hook
// `started` still reads as it did before the call.
void RecordingSolver::start(std::span<const std::string>, std::string_view) {
  calls.push_back("start");
  if (script.duringStart) {
    script.duringStart();
  }
  started = true;
}

// Drops only the recorded batches; `calls`, the option records and the script stay.
void RecordingSolver::clear() {
  calls.push_back("clear");
  variables.reset();
  rows.reset();
  objective.reset();
  sets.reset();
}

// The new log is stored even when null, and the result says whether one was given.
bool RecordingSolver::setLog(const std::shared_ptr<ezo::opt::AbstractLog>& newLog) {
  calls.push_back("setLog");
  log = newLog;
  return newLog != nullptr;
}

// Contexts are not supported: this call and `enableContext` are logged and report failure, and no
// handler is ever returned.
bool RecordingSolver::setContextHandler(const std::shared_ptr<ezo::opt::AbstractContextHandler>&) {
  calls.push_back("setContextHandler");
  return false;
}

std::shared_ptr<ezo::opt::AbstractContextHandler> RecordingSolver::getContextHandler() const {
  return nullptr;
}

bool RecordingSolver::enableContext(const ezo::Id&) {
  calls.push_back("enableContext");
  return false;
}

// Every request is logged with its domain tag. An adder is given only for the interval domain
// without a context.
std::shared_ptr<ezo::opt::AbstractVariableAdder> RecordingSolver::createVariableAdder(
    const ezo::Tag& domain, const ezo::Id* context) {
  calls.push_back("createVariableAdder " + std::string(domain));
  if (domain != "ezo:interval_domain" || context != nullptr) {
    return nullptr;
  }
  return std::make_shared<VariableAdder>(*this);
}

// Only four function and domain pairs get an adder, the quadratic objective and the sets only when
// the script offers them. Any context means no adder.
std::shared_ptr<ezo::opt::AbstractConstraintAdder> RecordingSolver::createConstraintAdder(
    const ezo::Tag& function, const ezo::Tag& domain, const ezo::Id* context) {
  calls.push_back("createConstraintAdder " + std::string(function) + " " + std::string(domain));
  if (context != nullptr) {
    return nullptr;
  }
  if (function == "ezo:linear_function" && domain == "ezo:static_bounded_domain") {
    // Row coefficients come from function id 1 and row types from domain id 0. The number of types
    // is the row count returned to the adder.
    return std::make_shared<ConstraintAdder>(*this, kRowSpace, "rows", [this](const auto& batch) {
      RowsBatch added{linearItems(batch.function, 1), valuesOf<int>(batch.domain, 0),
                      namesOf(batch.attributes, "ezo:constraint")};
      const auto count = static_cast<int>(added.types.size());
      // The first batch creates `rows`, and later batches are appended, so rows build up until
      // `clear`.
      if (!rows) {
        rows = std::move(added);
      } else {
        rows->append(std::move(added));
      }
      return count;
    });
  }
  if (domain == "ezo:sense_domain" && function == "ezo:linear_function") {
    return std::make_shared<ConstraintAdder>(
        *this, kLinearObjectiveSpace, "objective", [this](const auto& batch) {
          // Each objective batch replaces the last and uses only the first linear item, with no
          // quadratic terms. Returning 1 means repeated adds on one adder get positions 0, 1, 2
          // and so on.
          objective = ObjectiveBatch{false,
                                     valuesOf<int>(batch.domain, 0),
                                     linearItems(batch.function, 1).at(0),
                                     {},
                                     namesOf(batch.attributes, "ezo:constraint")};
          return 1;
        });
  }
  if (domain == "ezo:sense_domain" && function == "ezo:quadratic_function" &&
      script.offersQuadratic) {
    return std::make_shared<ConstraintAdder>(
        *this, kQuadraticObjectiveSpace, "objective", [this](const auto& batch) {
          // For a quadratic function the linear part is read from id 2, and the terms from the
          // first matrix under id 1.
          objective = ObjectiveBatch{
              true, valuesOf<int>(batch.domain, 0), linearItems(batch.function, 2).at(0),
              quadraticTerms(batch.function), namesOf(batch.attributes, "ezo:constraint")};
          return 1;
        });
  }
  if (function == "ezo:identity_function" && domain == "ezo:sos_domain" && script.offersSets) {
    return std::make_shared<ConstraintAdder>(*this, kSetSpace, "sets", [this](const auto& batch) {
      SetsBatch recorded;
      recorded.types = valuesOf<int>(batch.domain, 0);
      const auto weights = valuesOf<ezo::math::Vector<double>>(batch.domain, 1);
      // The weight vector used for each set is the one whose index equals the number of sets
      // already handled. It is read in dense form into as many entries as the set has members.
      for (const Symbol& members : valuesOf<Symbol>(batch.function, 0)) {
        recorded.members.push_back(positionsOf(members));
        std::vector<double> dense(recorded.members.back().size());
        weights.at(recorded.weights.size()).data(ezo::math::kDenseVector).toVector(dense);
        recorded.weights.push_back(std::move(dense));
      }
      sets = std::move(recorded);
      return static_cast<int>(sets->types.size());
    });
  }
  return nullptr;
}

// Linked constraints are never supported: the call is logged and no adder is returned.
std::shared_ptr<ezo::opt::AbstractLinkedConstraintAdder>
RecordingSolver::createLinkedConstraintAdder(const ezo::Id&, const ezo::Tag&, const ezo::Tag&,
                                             const ezo::Tag&, const ezo::Tag&, const ezo::Id*) {
  calls.push_back("createLinkedConstraintAdder");
  return nullptr;
}

// Nothing is returned for another space, for a context, or before any variables are recorded.
ezo::opt::VariableDomainDicts RecordingSolver::getVariableDomain(std::uint64_t space,
                                                                 const ezo::Id* context) {
  calls.push_back("getVariableDomain");
  if (space != kVariableSpace || context != nullptr || !variables) {
    return {};
  }
  // Results cover `kVariableOffset` leading positions plus the recorded variables, so the leading
  // positions hold -99.
  const int count = kVariableOffset + static_cast<int>(variables->types.size());
  auto dict = std::make_shared<support::HostDict>();
  // Id 7 holds primal values, taken from the solution pool when the script has one; id 8 holds
  // reduced costs and id 9 the column basis.
  dict->put(7, script.poolSolutions.empty()
                   ? resultContainer(script.primal, kVariableOffset, count)
                   : poolContainer(script.poolSolutions, kVariableOffset, count))
      .put(8, resultContainer(script.reducedCosts, kVariableOffset, count))
      .put(9, resultContainer(script.columnBasis, kVariableOffset, count));
  return {ezo::attr::ContainerDict(dict), {}};
}

ezo::opt::ConstraintDomainDicts RecordingSolver::getConstraintDomain(std::uint64_t space,
                                                                     const ezo::Id* context) {
  // The space is logged as a number so tests can tell the queries apart.
  calls.push_back("getConstraintDomain " + std::to_string(space));
  auto dict = std::make_shared<support::HostDict>();
  if (space == kRowSpace && context == nullptr && rows) {
    const int count = static_cast<int>(rows->types.size());
    // Row results start at position 0: duals under id 6 and the row basis under id 7.
    dict->put(6, resultContainer(script.duals, 0, count))
        .put(7, resultContainer(script.rowBasis, 0, count));
  } else if (space == kLinearObjectiveSpace || space == kQuadraticObjectiveSpace) {
    // Both objective spaces answer the scripted objective value under id 5, or a container with no
    // value. This branch checks neither the context nor whether an objective was recorded.
    dict->put(5, script.objectiveValue ? support::hostContainer(std::vector{*script.objectiveValue})
                                       : support::valuelessContainer<double>(1));
  } else {
    return {};
  }
  return {{}, ezo::attr::ContainerDict(dict), {}};
}

std::shared_ptr<ezo::attr::AbstractItemDict> RecordingSolver::createAttribs(
    const ezo::Tag& tag, const ezo::Id* context) {
  calls.push_back("createAttribs " + std::string(tag));
  if (context != nullptr) {
    return nullptr;
  }
  // Each call builds a fresh set, so held item values are not shared between sets. Their records
  // still land in the solver's shared maps.
  if (tag == "dvn") {
    return optionSet(*this);
  }
  return tag == "ezo:solver" ? genericSet(*this) : nullptr;
}

// When a log is set, a status line goes out before the hook runs; the scripted status is returned
// as is.
ezo::opt::SolveStatus RecordingSolver::solve() {
  calls.push_back("solve");
  if (log) {
    log->statusLine("recording solver at work");
  }
  if (script.duringSolve) {
    script.duringSolve();
  }
  return script.status;
}

// Compares only the first occurrence of each name and is false if either is missing. With calls
// {"start", "solve", "start"}, `calledBefore("solve", "start")` is false.
bool RecordingSolver::calledBefore(const std::string& first, const std::string& second) const {
  const auto a = std::find(calls.begin(), calls.end(), first);
  const auto b = std::find(calls.begin(), calls.end(), second);
  return a != calls.end() && b != calls.end() && a < b;
}

}  // namespace fake
