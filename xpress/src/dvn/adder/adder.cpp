#include "dvn/adder/adder.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dvn/xpress/xpress_prob.h"
#include "ezo/attr/container.h"
#include "ezo/attr/container_dict.h"
#include "ezo/attr/transform/negate.h"
#include "ezo/attr/view/transform_container.h"
#include "ezo/idx/lib/range.h"
#include "ezo/math/array/vector.h"
#include "ezo/math/symbol/symbol.h"
#include "ezo/opt/lib/container_dict_view.h"

namespace dvn {

namespace {

using ezo::attr::Container;
using ezo::attr::ContainerDict;
using ezo::math::Symbol;
using ezo::math::Vector;
using SenseDict = ezo::opt::lib::sense_domain::ContainerDictView<double>;

constexpr ezo::Tag kVariableAttributes = "ezo:variable";
constexpr ezo::Tag kConstraintAttributes = "ezo:constraint";

// Where a batch's dictionaries hold their containers; every value is read at position 0.
constexpr int kTypeCodes = 0;  // every domain: its item count is the batch size
constexpr int kLowerBounds = 1;
constexpr int kUpperBounds = 2;
constexpr int kInitialValues = 3;
constexpr int kColumnBasis = 5;
constexpr int kRowBasis = 3;
constexpr int kObjWeights = 1;
constexpr int kObjPriorities = 2;
constexpr int kObjAbsTolerances = 3;
constexpr int kObjRelTolerances = 4;
constexpr int kItemNames = 0;
constexpr int kBranchPriorities = 1;
constexpr int kFnVariables = 0;
constexpr int kFnCoefficients = 1;
constexpr int kFnConstants = 3;

// The optimiser's column -1 of an objective is its constant term.
constexpr int kObjConstantColumn = -1;
constexpr int kMinimise = 0;

[[noreturn]] void throwDomainTypeNotSupported() {
  throw ezo::opt::SupportException("Domain type not supported.");
}

[[noreturn]] void throwInputNotSupported() {
  throw ezo::opt::SupportException("Input not supported");
}

// Framework domain codes to the optimiser's codes.

char varTypeToXpress(int code) {
  switch (code) {
    case 0:
      return 'C';
    case 1:
      return 'I';
    case 2:
      return 'S';
    case 3:
      return 'R';
    default:
      throwDomainTypeNotSupported();
  }
}

char constrTypeToXpress(int code) {
  switch (code) {
    case 0:
      return 'G';
    case 1:
      return 'L';
    case 2:
      return 'E';
    default:
      throwDomainTypeNotSupported();
  }
}

int objTypeToXpress(int code) {
  switch (code) {
    case 0:
      return XPRS_OBJ_MINIMIZE;
    case 1:
      return XPRS_OBJ_MAXIMIZE;
    default:
      throwDomainTypeNotSupported();
  }
}

// ---- Reading the host's batch -------------------------------------------------------------------

ContainerDict attributesOf(const ezo::opt::AttributeDicts& attributes, ezo::Tag tag) {
  const auto found = attributes.find(tag);
  return found == attributes.end() ? ContainerDict() : found->second;
}

template <typename T>
Container<T> containerOf(const ContainerDict& dict, int id) {
  return ezo::attr::typedContainer<T>(dict, id);
}

template <typename T>
bool holdsValues(const Container<T>& container) {
  return container.valueCount() >= 1;
}

// A container every item of the batch needs: values for exactly n items.
template <typename T>
void requireValuesForAll(const Container<T>& container, int n) {
  if (!holdsValues(container) || container.itemCount() != n) {
    throwInputNotSupported();
  }
}

// A container the host may leave out; when given, it must cover exactly n items.
template <typename T>
void requireOptionalValues(const Container<T>& container, int n) {
  if (holdsValues(container) && container.itemCount() != n) {
    throwInputNotSupported();
  }
}

// A container copied into the problem state: the copy's own item-count check, made early.
template <typename T>
void requireCopyable(const Container<T>& container, int n) {
  if (holdsValues(container)) {
    ezo::attr::detail::checkSourceItemCount(container.itemCount(), n);
  }
}

template <typename T>
std::vector<T> readAll(const ezo::attr::AbstractContainer<T>& container, int n) {
  std::vector<T> values(static_cast<std::size_t>(n));
  container.get(std::span<T>(values), 0);
  return values;
}

template <typename T>
T readOptional(const Container<T>& container, int i) {
  return holdsValues(container) ? container.get(i, 0) : T{};
}

// The batch size: the item count of domain container 0 when it holds int values.
int batchSize(const ContainerDict& domain) {
  return containerOf<int>(domain, kTypeCodes).itemCount();
}

// The list of columns of an item's variables, which must be a vector of variables of the
// variable adder's space.
ezo::idx::List itemColumns(const Data& data, const Symbol<double>& symbol) {
  if (symbol.kind() != ezo::math::kVectorOfVariables) {
    throwInputNotSupported();
  }
  const ezo::math::VariableVector& variables = symbol.variableVector();
  if (variables.space != data.spaceIds[kVariableSpace]) {
    throwInputNotSupported();
  }
  return variables.indices;
}

// The stored entries of a coefficient vector, each index mapped from a position in the item's
// variables to its column.
struct SparseEntries {
  std::vector<int> columns;
  std::vector<double> values;
};

SparseEntries mappedEntries(const Vector<double>& vector, const ezo::idx::List& columns) {
  const ezo::math::VectorData<double> stored = vector.data(ezo::math::kSparseVector);
  SparseEntries entries{std::vector<int>(stored.indices.size()),
                        std::vector<double>(stored.indices.size())};
  stored.copyIndices(entries.columns);
  stored.copyValues(entries.values);
  for (const int position : entries.columns) {
    if (position < 0 || position >= columns.size()) {
      throwInputNotSupported();
    }
  }
  columns.mapInPlace(entries.columns);
  return entries;
}

// The linear function of every item of a batch, read and checked in full before the optimiser is
// called, so that a refused batch changes nothing.
struct LinearItems {
  std::vector<SparseEntries> entries;
  std::vector<double> constants;
};

LinearItems readLinearItems(const Data& data, const ContainerDict& function, int n) {
  const auto symbols = containerOf<Symbol<double>>(function, kFnVariables);
  const auto vectors = containerOf<Vector<double>>(function, kFnCoefficients);
  const auto constants = containerOf<double>(function, kFnConstants);
  requireValuesForAll(symbols, n);
  requireOptionalValues(vectors, n);
  requireOptionalValues(constants, n);

  std::vector<ezo::idx::List> columns;
  columns.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    columns.push_back(itemColumns(data, symbols.get(i, 0)));
  }
  LinearItems items;
  items.entries.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    items.entries.push_back(mappedEntries(readOptional(vectors, i), columns[i]));
  }
  items.constants = readAll(constants, n);
  return items;
}

// ---- Rows
// ----------------------------------------------------------------------------------------

// A batch of rows in the arrays of one add-rows call.
struct LinearRows {
  std::vector<char> types;
  std::vector<double> rhs;
  std::vector<long> starts;  // one more than there are rows
  std::vector<int> columns;
  std::vector<double> coefficients;
};

LinearRows buildLinearRows(const Data& data, const ContainerDict& function,
                           const Container<int>& typeCodes, int n) {
  LinearRows rows;
  for (const int code : readAll(typeCodes, n)) {
    rows.types.push_back(constrTypeToXpress(code));
  }
  LinearItems items = readLinearItems(data, function, n);
  const ezo::attr::view::TransformContainer<Container<double>, ezo::attr::transform::Negate>
      negated(containerOf<double>(function, kFnConstants));
  rows.rhs = std::vector<double>(static_cast<std::size_t>(n));
  negated.get(std::span<double>(rows.rhs), 0);
  rows.starts.reserve(static_cast<std::size_t>(n) + 1);
  rows.starts.push_back(0);
  for (SparseEntries& row : items.entries) {
    // Entries keep the host's order; repeated columns are left for the optimiser to add up.
    rows.columns.insert(rows.columns.end(), row.columns.begin(), row.columns.end());
    rows.coefficients.insert(rows.coefficients.end(), row.values.begin(), row.values.end());
    rows.starts.push_back(static_cast<long>(rows.columns.size()));
  }
  return rows;
}

void addLinearConstr(Data& data, const LinearRows& rows) {
  data.xprob->addRows(static_cast<int>(rows.types.size()), rows.starts.back(), rows.types.data(),
                      rows.rhs.data(), nullptr, rows.starts.data(), rows.columns.data(),
                      rows.coefficients.data());
}

// ---- Objectives
// ------------------------------------------------------------------------------------

// The optimiser's change call sets a coefficient rather than adding to it, so a column named
// twice in one objective is summed first (first appearance keeps its place).
SparseEntries summedByColumn(SparseEntries entries) {
  SparseEntries summed;
  std::unordered_map<int, std::size_t> slot;
  for (std::size_t k = 0; k < entries.columns.size(); ++k) {
    const auto [found, isNew] = slot.emplace(entries.columns[k], summed.columns.size());
    if (isNew) {
      summed.columns.push_back(entries.columns[k]);
      summed.values.push_back(entries.values[k]);
    } else {
      summed.values[found->second] += entries.values[k];
    }
  }
  return summed;
}

// A batch of objectives with the controls the host gave for them.
struct LinearObjectives {
  std::vector<int> senses;  // framework sense codes, every one valid
  LinearItems items;
  Container<double> weights;
  Container<int> priorities;
  Container<double> absTolerances;
  Container<double> relTolerances;
};

LinearObjectives readLinearObjectives(const Data& data, const ContainerDict& function,
                                      const SenseDict& domain, int n) {
  LinearObjectives objectives;
  objectives.senses = readAll(containerOf<int>(domain, kTypeCodes), n);
  for (const int code : objectives.senses) {
    objTypeToXpress(code);
  }
  objectives.items = readLinearItems(data, function, n);
  for (SparseEntries& entries : objectives.items.entries) {
    entries = summedByColumn(std::move(entries));
  }
  objectives.weights = containerOf<double>(domain, kObjWeights);
  objectives.priorities = containerOf<int>(domain, kObjPriorities);
  objectives.absTolerances = containerOf<double>(domain, kObjAbsTolerances);
  objectives.relTolerances = containerOf<double>(domain, kObjRelTolerances);
  requireOptionalValues(objectives.weights, n);
  requireOptionalValues(objectives.priorities, n);
  requireOptionalValues(objectives.absTolerances, n);
  requireOptionalValues(objectives.relTolerances, n);
  return objectives;
}

// The problem's sense code: set by a batch that starts at objective 0, else the optimiser's.
int problemSense(Data& data, int firstIndex, int firstSense) {
  if (firstIndex == 0) {
    data.xprob->chgObjSense(objTypeToXpress(firstSense));
    return firstSense;
  }
  return data.xprob->getDblAttrib(XPRS_ATTR_OBJSENSE) == 1.0 ? kMinimise : 1;
}

void chgObjControls(Data& data, const LinearObjectives& objectives, int i, int objIndex,
                    double sign) {
  XpressProb& prob = *data.xprob;
  if (holdsValues(objectives.priorities)) {
    prob.setObjIntControl(objIndex, XPRS_OBJECTIVE_PRIORITY, objectives.priorities.get(i, 0));
  }
  if (holdsValues(objectives.weights)) {
    prob.setObjDblControl(objIndex, XPRS_OBJECTIVE_WEIGHT, sign * objectives.weights.get(i, 0));
  } else if (sign < 0) {
    // Without a weight the objective would be optimised in the problem's direction.
    prob.setObjDblControl(objIndex, XPRS_OBJECTIVE_WEIGHT, sign);
  }
  if (holdsValues(objectives.absTolerances)) {
    prob.setObjDblControl(objIndex, XPRS_OBJECTIVE_ABSTOL, objectives.absTolerances.get(i, 0));
  }
  if (holdsValues(objectives.relTolerances)) {
    prob.setObjDblControl(objIndex, XPRS_OBJECTIVE_RELTOL, objectives.relTolerances.get(i, 0));
  }
}

void chgLinearObjs(Data& data, const ezo::idx::List& indices, const LinearObjectives& objectives) {
  const int m = indices.size();
  if (m < 1) {
    return;
  }
  const int sense = problemSense(data, indices.at(0), objectives.senses[0]);
  for (int i = 0; i < m; ++i) {
    const int objIndex = indices.at(i);
    const SparseEntries& entries = objectives.items.entries[static_cast<std::size_t>(i)];
    const double negatedConstant = -objectives.items.constants[static_cast<std::size_t>(i)];
    data.xprob->chgObjN(objIndex, 1, &kObjConstantColumn, &negatedConstant);
    const bool stored = !entries.columns.empty();
    data.xprob->chgObjN(objIndex, static_cast<int>(entries.columns.size()),
                        stored ? entries.columns.data() : nullptr,
                        stored ? entries.values.data() : nullptr);
    const double sign = objectives.senses[static_cast<std::size_t>(i)] == sense ? 1.0 : -1.0;
    chgObjControls(data, objectives, i, objIndex, sign);
  }
}

// ---- Names
// ---------------------------------------------------------------------------------------

constexpr int kRowNames = XPRS_NAMES_ROW;
constexpr int kColumnNames = XPRS_NAMES_COLUMN;
constexpr int kObjectiveNames = XPRS_NAMES_OBJECTIVE;

// Names only reach the optimiser when the host gave some and the optimiser keeps names at all.
// Never more names than new items: a surplus name would rename an existing item.
void addItemNames(Data& data, int nameType, const Container<std::string>& names,
                  const ezo::idx::List& positions) {
  if (!holdsValues(names)) {
    return;
  }
  if (data.xprob->getIntControl(XPRS_MPSNAMELENGTH) == 0) {
    return;
  }
  const int count = std::min(names.itemCount(), positions.size());
  for (int i = 0; i < count; ++i) {
    const std::string name = names.get(i, 0);
    const int position = positions.at(i);
    data.xprob->addNames(nameType, name.c_str(), position, position);
  }
}

ezo::idx::List listOf(const ezo::idx::lib::Range& range) {
  return ezo::idx::List(std::make_shared<ezo::idx::lib::Range>(range));
}

}  // namespace

ezo::idx::List VarAdder::add(const ezo::opt::VariableContainer& batch) {
  const std::shared_ptr<Data> data = lockData();
  const ContainerDict domain = batch.domain;
  const ContainerDict attributes = attributesOf(batch.attributes, kVariableAttributes);
  const auto typeCodes = containerOf<int>(domain, kTypeCodes);
  const int n = typeCodes.itemCount();
  if (n < 1) {
    return {};
  }
  const auto lower = containerOf<double>(domain, kLowerBounds);
  const auto upper = containerOf<double>(domain, kUpperBounds);
  const auto names = containerOf<std::string>(attributes, kItemNames);
  const auto initial = containerOf<double>(domain, kInitialValues);
  const auto basis = containerOf<int>(domain, kColumnBasis);
  const auto priorities = containerOf<double>(attributes, kBranchPriorities);
  requireValuesForAll(typeCodes, n);
  requireValuesForAll(lower, n);
  requireValuesForAll(upper, n);
  requireOptionalValues(names, n);
  requireCopyable(initial, n);
  requireCopyable(basis, n);
  requireCopyable(priorities, n);
  const std::vector<double> lb = readAll(lower, n);
  const std::vector<double> ub = readAll(upper, n);
  const std::vector<int> codes = readAll(typeCodes, n);

  const std::scoped_lock lock(data->mutex);
  data->xprob->addCols(n, 0, nullptr, nullptr, nullptr, nullptr, lb.data(), ub.data());
  const ezo::idx::List positions = listOf(data->reserveColumns(n));
  addItemNames(*data, kColumnNames, names, positions);
  for (int i = 0; i < n; ++i) {
    const int column = positions.at(i);
    const char type = varTypeToXpress(codes[static_cast<std::size_t>(i)]);
    data->xprob->chgColType(1, &column, &type);
    if (type == 'S' || type == 'R') {
      // The semi-continuous limit is the column's lower bound.
      data->xprob->chgGlbLimit(1, &column, &lb[static_cast<std::size_t>(i)]);
    }
  }
  data->initialValues->set(positions, initial);
  data->columnBasis->set(positions, basis);
  data->priorities->set(positions, priorities);
  return positions;
}

ezo::idx::List LinConstrAdder::add(const ezo::opt::ConstraintContainer& batch) {
  const std::shared_ptr<Data> data = lockData();
  const ContainerDict function = batch.function;
  const ContainerDict domain = batch.domain;
  const ContainerDict attributes = attributesOf(batch.attributes, kConstraintAttributes);
  const auto typeCodes = containerOf<int>(domain, kTypeCodes);
  const int n = typeCodes.itemCount();
  if (n < 1) {
    return {};
  }
  requireValuesForAll(typeCodes, n);
  const LinearRows rows = buildLinearRows(*data, function, typeCodes, n);
  const auto names = containerOf<std::string>(attributes, kItemNames);
  const auto basis = containerOf<int>(domain, kRowBasis);
  requireOptionalValues(names, n);
  requireCopyable(basis, n);

  const std::scoped_lock lock(data->mutex);
  addLinearConstr(*data, rows);
  const ezo::idx::List positions = listOf(data->reserveRows(n));
  addItemNames(*data, kRowNames, names, positions);
  data->rowBasis->set(positions, basis);
  return positions;
}

ezo::idx::List LinObjAdder::add(const ezo::opt::ConstraintContainer& batch) {
  const std::shared_ptr<Data> data = lockData();
  const ContainerDict function = batch.function;
  const SenseDict domain(batch.domain);
  const ContainerDict attributes = attributesOf(batch.attributes, kConstraintAttributes);
  const int n = batchSize(domain);
  if (n < 1) {
    return {};
  }
  if (data->quadObj->size() > 0 || data->nonlinObj->size() > 0) {
    throw ezo::opt::SupportException("Multiple objectives only supported with linear objectives.");
  }
  requireValuesForAll(containerOf<int>(domain, kTypeCodes), n);
  const LinearObjectives objectives = readLinearObjectives(*data, function, domain, n);
  const auto names = containerOf<std::string>(attributes, kItemNames);
  requireOptionalValues(names, n);

  const std::scoped_lock lock(data->mutex);
  // The objectives count as added only once the optimiser took them all.
  const ezo::idx::List positions = listOf(followingPositions(*data->linObjs, n));
  chgLinearObjs(*data, positions, objectives);
  reservePositions(*data->linObjs, n);
  addItemNames(*data, kObjectiveNames, names, positions);
  return positions;
}

}  // namespace dvn
