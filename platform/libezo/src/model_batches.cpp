#include "model_batches.h"

#include <algorithm>
#include <map>
#include <memory>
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

// The names as an attribute dictionary, or none unless every item has one: the solver names all
// items of a batch or none.
ezo::opt::AttributeDicts nameAttributes(ezo::Tag tag, std::vector<std::string> names) {
  ezo::opt::AttributeDicts attributes;
  const bool allNamed = !names.empty() && std::none_of(names.begin(), names.end(),
                                                       [](const auto& n) { return n.empty(); });
  if (allNamed) {
    auto dict = std::make_shared<Function>();
    dict->put(id::kName, valueContainer(std::move(names)));
    attributes.emplace(tag, ezo::attr::ContainerDict(dict));
  }
  return attributes;
}

// The variables of the given host columns, in that order, as one vector-of-variables symbol.
Symbol variablesOf(const std::vector<int>& columns, std::uint64_t space,
                   const ezo::idx::List& variables) {
  std::vector<int> positions;
  positions.reserve(columns.size());
  for (int column : columns) {
    positions.push_back(variables.at(column));
  }
  return Symbol::makeVariables(
      space, ezo::idx::List(std::make_shared<ezo::idx::lib::List>(std::move(positions))));
}

std::vector<int> allColumns(const kelRec& model) {
  std::vector<int> columns(model.columns.size());
  for (std::size_t j = 0; j < columns.size(); ++j) {
    columns[j] = static_cast<int>(j);
  }
  return columns;
}

std::pair<double, double> boundsOf(const kelRec::Column& column) {
  if (column.type == kelRec::ColumnType::kBinary) {
    return {std::max(column.lower, 0.0), std::min(column.upper, 1.0)};
  }
  return {column.lower, column.upper};
}

// The linear function of the items one batch holds: their variables, coefficients and constants.
struct LinearItems {
  std::vector<Symbol> symbols;
  std::vector<ezo::math::Vector<double>> coefficients;
  std::vector<double> constants;

  void add(Symbol symbol, std::vector<double> values, double constant) {
    symbols.push_back(std::move(symbol));
    coefficients.push_back(hostVector(std::move(values)));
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

ezo::opt::VariableContainer variableBatch(const kelRec& model) {
  std::vector<int> types;
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<std::string> names;
  const std::size_t count = model.columns.size();
  types.reserve(count);
  lower.reserve(count);
  upper.reserve(count);
  names.reserve(count);
  for (const kelRec::Column& column : model.columns) {
    const auto [lo, up] = boundsOf(column);
    types.push_back(variableTypeCode(column.type));
    lower.push_back(lo);
    upper.push_back(up);
    names.push_back(column.name);
  }
  auto domain = std::make_shared<IntervalDomain>();
  domain->put(id::kVariableType, valueContainer(std::move(types)))
      .put(id::kLowerBound, valueContainer(std::move(lower)))
      .put(id::kUpperBound, valueContainer(std::move(upper)));
  return {ezo::attr::ContainerDict(domain), nameAttributes(kVariableAttributes, std::move(names))};
}

// The row parts of one batch. Each part is f(x) = activity - bound compared with 0, so its
// constant is the negated bound.
struct RowParts {
  LinearItems items;
  std::vector<int> types;
  std::vector<std::string> names;

  void add(const kelRec::Row& row, int type, double bound, std::string name, std::uint64_t space,
           const ezo::idx::List& variables) {
    items.add(variablesOf(row.columns, space, variables), row.values, -bound);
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

std::vector<ezo::opt::ConstraintContainer> rowBatches(const kelRec& model, const RowLayout& layout,
                                                      std::uint64_t space,
                                                      const ezo::idx::List& variables) {
  std::vector<ezo::opt::ConstraintContainer> batches;
  RowParts parts;
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    const kelRec::Row& row = model.rows[i];
    if (layout.lowerOrOnly[i] < 0) {
      continue;
    }
    if (layout.upper[i] < 0) {
      parts.add(row, constraintTypeCode(row.sense), row.rhs, row.name, space, variables);
    } else {
      parts.add(row, kGreaterEqualCode, row.rhs, row.name, space, variables);
      parts.add(row, kLessEqualCode, row.rhs + row.range,
                row.name.empty() ? "" : row.name + "_upper", space, variables);
    }
    if (parts.types.size() >= kRowsPerBatch) {
      batches.push_back(std::exchange(parts, {}).batch());
    }
  }
  if (!parts.types.empty()) {
    batches.push_back(parts.batch());
  }
  return batches;
}

ezo::opt::ConstraintContainer linearObjectiveBatch(const kelRec& model, std::uint64_t space,
                                                   const ezo::idx::List& variables) {
  std::vector<int> columns;
  std::vector<double> values;
  for (std::size_t j = 0; j < model.objective.size(); ++j) {
    if (model.objective[j] != 0.0) {
      columns.push_back(static_cast<int>(j));
      values.push_back(model.objective[j]);
    }
  }
  LinearItems items;
  items.add(variablesOf(columns, space, variables), std::move(values), model.objectiveConstant);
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
               std::make_shared<HostMatrix>(size, std::move(terms.first), std::move(terms.second),
                                            std::move(terms.values)))}))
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
