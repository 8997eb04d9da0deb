#include "model_batches.h"

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <utility>

#include "batch_containers.h"
#include "ezo/idx/lib/list.h"
#include "ezo/math/symbol/symbol.h"
#include "ezo/opt/lib/domain_container_dict.h"
#include "ezo/opt/tags.h"

namespace tovi::batch {

namespace {

using namespace ezo::opt::tags;

// Where the adders find each part of a batch (value position 0 throughout).
namespace id {
constexpr int kVariableType = 0;
constexpr int kLowerBound = 1;
constexpr int kUpperBound = 2;
constexpr int kDomainType = 0;  // constraint type, objective sense or set type
constexpr int kSetWeights = 1;
constexpr int kSymbols = 0;
constexpr int kLinearCoefficients = 1;
constexpr int kQuadraticTerms = 1;
constexpr int kQuadraticLinear = 2;
constexpr int kConstant = 3;
constexpr int kName = 0;
}  // namespace id

using IntervalDomain = ContainerMap<ezo::opt::lib::interval_domain::AbstractContainerDict>;
using BoundedDomain = ContainerMap<ezo::opt::lib::static_bounded_domain::AbstractContainerDict>;
using SenseDomain = ContainerMap<ezo::opt::lib::sense_domain::AbstractContainerDict>;
using Function = ContainerMap<>;
using Symbol = ezo::math::Symbol<double>;

// The framework's codes of variable types, constraint types, senses and set types.
int variableTypeCode(kelRec::ColumnType type) {
  switch (type) {
    case kelRec::ColumnType::kInteger:
    case kelRec::ColumnType::kBinary:
      return 1;
    case kelRec::ColumnType::kSemiContinuous:
      return 2;
    case kelRec::ColumnType::kSemiInteger:
      return 3;
    case kelRec::ColumnType::kContinuous:
      break;
  }
  return 0;
}

constexpr int kGreaterEqualCode = 0;
constexpr int kLessEqualCode = 1;
constexpr int kEqualCode = 2;

int constraintTypeCode(kelRec::RowSense sense) {
  switch (sense) {
    case kelRec::RowSense::kLessEqual:
      return kLessEqualCode;
    case kelRec::RowSense::kEqual:
      return kEqualCode;
    default:
      return kGreaterEqualCode;
  }
}

int senseCode(bool maximise) {
  return maximise ? 1 : 0;
}

int setTypeCode(int type) {
  return type - 1;
}

// The names as an attribute dictionary, or none unless every item has one (allNamed): the solver
// names all items of a batch or none.
ezo::opt::AttributeDicts nameAttributes(ezo::Tag tag, ezo::attr::BaseContainer names,
                                        bool allNamed) {
  ezo::opt::AttributeDicts attributes;
  if (allNamed) {
    auto dict = std::make_shared<Function>();
    dict->put(id::kName, std::move(names));
    attributes.emplace(tag, ezo::attr::ContainerDict(dict));
  }
  return attributes;
}

// Whether there are items and each has a name; name(item) is its name.
template <typename Items, typename Name>
bool allNamed(const Items& items, Name name) {
  return !items.empty() && std::none_of(items.begin(), items.end(),
                                        [&](const auto& item) { return name(item).empty(); });
}

ezo::opt::AttributeDicts nameAttributes(ezo::Tag tag, std::vector<std::string> names) {
  const bool named =
      allNamed(names, [](const std::string& name) -> const std::string& { return name; });
  return nameAttributes(tag, valueContainer(std::move(names)), named);
}

// The variables of the given host columns, in that order, as one vector-of-variables symbol; the
// columns become the variables' positions in place.
Symbol variablesOf(std::vector<int> columns, std::uint64_t space, const ezo::idx::List& variables) {
  variables.mapInPlace(columns);
  return Symbol::makeVariables(
      space, ezo::idx::List(std::make_shared<ezo::idx::lib::List>(std::move(columns))));
}

std::vector<int> allColumns(const kelRec& model) {
  std::vector<int> columns(model.columns.size());
  std::iota(columns.begin(), columns.end(), 0);
  return columns;
}

// What the variable batch reads of each column; a binary column's bounds are narrowed to [0, 1].
int typeOf(const kelRec::Column& column) {
  return variableTypeCode(column.type);
}

double lowerOf(const kelRec::Column& column) {
  return column.type == kelRec::ColumnType::kBinary ? std::max(column.lower, 0.0) : column.lower;
}

double upperOf(const kelRec::Column& column) {
  return column.type == kelRec::ColumnType::kBinary ? std::min(column.upper, 1.0) : column.upper;
}

std::string nameOf(const kelRec::Column& column) {
  return column.name;
}

// The linear function of the items one batch holds: their variables, coefficients and constants.
struct LinearItems {
  std::vector<Symbol> symbols;
  std::vector<ezo::math::Vector<double>> coefficients;
  std::vector<double> constants;

  void reserve(std::size_t count) {
    symbols.reserve(count);
    coefficients.reserve(count);
    constants.reserve(count);
  }

  void add(Symbol symbol, ezo::math::Vector<double> values, double constant) {
    symbols.push_back(std::move(symbol));
    coefficients.push_back(std::move(values));
    constants.push_back(constant);
  }

  ezo::attr::ContainerDict function() {
    auto dict = std::make_shared<Function>();
    dict->put(id::kSymbols, valueContainer(std::move(symbols)))
        .put(id::kLinearCoefficients, valueContainer(std::move(coefficients)))
        .put(id::kConstant, valueContainer(std::move(constants)));
    return ezo::attr::ContainerDict(dict);
  }
};

ezo::attr::ContainerDict senseDomain(const kelRec& model) {
  auto domain = std::make_shared<SenseDomain>();
  domain->put(id::kDomainType, valueContainer(std::vector<int>{senseCode(model.maximise)}));
  return ezo::attr::ContainerDict(domain);
}

// The quadratic terms with each pair of columns once, (j, k) and (k, j) summed, in the order the
// pairs first appear: the solver takes a pair given twice as two settings of one coefficient.
struct MergedTerms {
  std::vector<int> first;
  std::vector<int> second;
  std::vector<double> values;
};

MergedTerms mergeTerms(const std::vector<kelRec::QuadraticTerm>& terms) {
  MergedTerms merged;
  std::map<std::pair<int, int>, std::size_t> seen;
  for (const kelRec::QuadraticTerm& term : terms) {
    const std::pair<int, int> pair = std::minmax(term.first, term.second);
    const auto [at, inserted] = seen.emplace(pair, merged.values.size());
    if (inserted) {
      merged.first.push_back(pair.first);
      merged.second.push_back(pair.second);
      merged.values.push_back(term.value);
    } else {
      merged.values[at->second] += term.value;
    }
  }
  return merged;
}

}  // namespace

RowLayout layoutRows(const kelRec& model) {
  RowLayout layout;
  layout.lowerOrOnly.assign(model.rows.size(), -1);
  layout.upper.assign(model.rows.size(), -1);
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    const kelRec::RowSense sense = model.rows[i].sense;
    if (sense == kelRec::RowSense::kFree) {
      continue;
    }
    layout.lowerOrOnly[i] = layout.partCount++;
    if (sense == kelRec::RowSense::kRanged) {
      layout.upper[i] = layout.partCount++;
    }
  }
  return layout;
}

// The adder reads each column's values once, straight into its own arrays: nothing is copied
// beforehand.
ezo::opt::VariableContainer variableBatch(const kelRec& model) {
  using Column = kelRec::Column;
  auto domain = std::make_shared<IntervalDomain>();
  domain->put(id::kVariableType, itemView<int, Column, typeOf>(model.columns))
      .put(id::kLowerBound, itemView<double, Column, lowerOf>(model.columns))
      .put(id::kUpperBound, itemView<double, Column, upperOf>(model.columns));
  return {ezo::attr::ContainerDict(domain),
          nameAttributes(kVariableAttributes, itemView<std::string, Column, nameOf>(model.columns),
                         allNamed(model.columns, [](const Column& column) -> const std::string& {
                           return column.name;
                         }))};
}

namespace {

// The row parts of one batch. Each part is f(x) = activity - bound compared with 0, so its
// constant is the negated bound.
struct RowParts {
  LinearItems items;
  std::vector<int> types;
  std::vector<std::string> names;
  // Shared by the rows of every batch.
  std::shared_ptr<DensePositions> positions;

  explicit RowParts(std::shared_ptr<DensePositions> positions) : positions(std::move(positions)) {}

  void reserve(std::size_t parts) {
    items.reserve(parts);
    types.reserve(parts);
    names.reserve(parts);
  }

  // The batch holds its rows' entries for as long as the solver reads it; a ranged row's two parts
  // share them.
  struct Entries {
    Symbol variables;
    ezo::math::Vector<double> values;
  };

  Entries entriesOf(const kelRec& model, std::size_t i, std::uint64_t space,
                    const ezo::idx::List& variables) {
    const std::span<const int> columns = model.rowEntries.columnsOf(i);
    const std::span<const double> values = model.rowEntries.valuesOf(i);
    return {variablesOf(std::vector<int>(columns.begin(), columns.end()), space, variables),
            ezo::math::Vector<double>(std::make_shared<HostVector>(
                std::vector<double>(values.begin(), values.end()), positions->of(values.size())))};
  }

  void add(const Entries& entries, int type, double bound, std::string name) {
    items.add(entries.variables, entries.values, -bound);
    types.push_back(type);
    names.push_back(std::move(name));
  }

  ezo::opt::ConstraintContainer batch() {
    auto domain = std::make_shared<BoundedDomain>();
    domain->put(id::kDomainType, valueContainer(std::move(types)));
    return {items.function(), ezo::attr::ContainerDict(domain),
            nameAttributes(kConstraintAttributes, std::move(names))};
  }
};

// The number of row parts the next batch holds: kRowsPerBatch or what is left, one more where a
// ranged row's two parts would be split.
std::size_t partsOfNextBatch(int partsLeft) {
  return std::min(static_cast<std::size_t>(partsLeft), kRowsPerBatch + 1);
}

}  // namespace

void forEachRowBatch(const kelRec& model, const RowLayout& layout, std::uint64_t space,
                     const ezo::idx::List& variables,
                     const std::function<void(ezo::opt::ConstraintContainer)>& take) {
  int partsLeft = layout.partCount;
  const auto positions = std::make_shared<DensePositions>();
  RowParts parts(positions);
  parts.reserve(partsOfNextBatch(partsLeft));
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    const kelRec::Row& row = model.rows[i];
    if (layout.lowerOrOnly[i] < 0) {
      continue;
    }
    const RowParts::Entries entries = parts.entriesOf(model, i, space, variables);
    const std::string_view name = model.rowName(i);
    if (layout.upper[i] < 0) {
      parts.add(entries, constraintTypeCode(row.sense), row.rhs, std::string(name));
    } else {
      parts.add(entries, kGreaterEqualCode, row.rhs, std::string(name));
      parts.add(entries, kLessEqualCode, row.rhs + row.range,
                name.empty() ? "" : std::string(name) + "_upper");
    }
    if (parts.types.size() >= kRowsPerBatch) {
      partsLeft -= static_cast<int>(parts.types.size());
      // Handed over before the next is built, so that the next takes the memory this one held.
      take(std::exchange(parts, RowParts(positions)).batch());
      parts.reserve(partsOfNextBatch(partsLeft));
    }
  }
  if (!parts.types.empty()) {
    take(parts.batch());
  }
}

std::vector<ezo::opt::ConstraintContainer> rowBatches(const kelRec& model, const RowLayout& layout,
                                                      std::uint64_t space,
                                                      const ezo::idx::List& variables) {
  std::vector<ezo::opt::ConstraintContainer> batches;
  forEachRowBatch(model, layout, space, variables, [&](ezo::opt::ConstraintContainer batch) {
    batches.push_back(std::move(batch));
  });
  return batches;
}

ezo::opt::ConstraintContainer linearObjectiveBatch(const kelRec& model, std::uint64_t space,
                                                   const ezo::idx::List& variables) {
  const std::vector<double>& objective = model.objective;
  const auto nonZeros = static_cast<std::size_t>(
      std::count_if(objective.begin(), objective.end(), [](double value) { return value != 0.0; }));
  std::vector<int> columns(nonZeros);
  std::vector<double> values(nonZeros);
  std::size_t k = 0;
  for (std::size_t j = 0; j < objective.size(); ++j) {
    if (objective[j] != 0.0) {
      columns[k] = static_cast<int>(j);
      values[k] = objective[j];
      ++k;
    }
  }
  LinearItems items;
  items.add(variablesOf(std::move(columns), space, variables), hostVector(std::move(values)),
            model.objectiveConstant);
  return {items.function(), senseDomain(model),
          nameAttributes(kConstraintAttributes, {model.objectiveName})};
}

ezo::opt::ConstraintContainer quadraticObjectiveBatch(const kelRec& model, std::uint64_t space,
                                                      const ezo::idx::List& variables) {
  std::vector<double> linear = model.objective;
  linear.resize(model.columns.size(), 0.0);
  MergedTerms terms = mergeTerms(model.quadraticObjective);
  const auto size = static_cast<std::int32_t>(model.columns.size());
  auto function = std::make_shared<Function>();
  function
      ->put(id::kSymbols,
            valueContainer(std::vector<Symbol>{variablesOf(allColumns(model), space, variables)}))
      .put(id::kQuadraticTerms,
           valueContainer(std::vector<ezo::math::Matrix<double>>{ezo::math::Matrix<double>(
               std::make_shared<HostMatrix>(size, size, std::move(terms.first),
                                            std::move(terms.second), std::move(terms.values)))}))
      .put(id::kQuadraticLinear,
           valueContainer(std::vector<ezo::math::Vector<double>>{hostVector(std::move(linear))}))
      .put(id::kConstant, valueContainer(std::vector<double>{model.objectiveConstant}));
  return {ezo::attr::ContainerDict(function), senseDomain(model),
          nameAttributes(kConstraintAttributes, {model.objectiveName})};
}

ezo::opt::ConstraintContainer sosBatch(const kelRec& model, std::uint64_t space,
                                       const ezo::idx::List& variables) {
  std::vector<Symbol> members;
  std::vector<int> types;
  std::vector<ezo::math::Vector<double>> weights;
  for (const kelRec::Sos& set : model.sets) {
    members.push_back(variablesOf(set.columns, space, variables));
    types.push_back(setTypeCode(set.type));
    weights.push_back(hostVector(set.weights));
  }
  auto function = std::make_shared<Function>();
  function->put(id::kSymbols, valueContainer(std::move(members)));
  auto domain = std::make_shared<Function>();
  domain->put(id::kDomainType, valueContainer(std::move(types)))
      .put(id::kSetWeights, valueContainer(std::move(weights)));
  return {ezo::attr::ContainerDict(function), ezo::attr::ContainerDict(domain), {}};
}

}  // namespace tovi::batch
