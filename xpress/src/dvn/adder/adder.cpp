#include "dvn/adder/adder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dvn/adder/nonlin_convert.h"
#include "dvn/xpress/xpress_prob.h"
#include "ezo/attr/container.h"
#include "ezo/attr/container_dict.h"
#include "ezo/attr/transform/negate.h"
#include "ezo/attr/view/transform_container.h"
#include "ezo/idx/lib/range.h"
#include "ezo/math/array/matrix.h"
#include "ezo/math/array/vector.h"
#include "ezo/math/symbol/expression_view.h"
#include "ezo/math/symbol/symbol.h"
#include "ezo/opt/lib/container_dict_view.h"
#include "ezo/opt/tags.h"
#include "ezo/view.h"

namespace dvn {

namespace {

using namespace ezo::opt::tags;

using ezo::attr::Container;
using ezo::attr::ContainerDict;
using ezo::math::Matrix;
using ezo::math::Symbol;
using ezo::math::Vector;
using SenseDict = ezo::opt::lib::sense_domain::ContainerDictView<double>;
using VectorItems = ezo::View<const std::vector<Vector<double>>>;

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
constexpr int kSosWeights = 1;
constexpr int kFnVariables = 0;  // also the expressions, set members and indicator variables
constexpr int kFnCoefficients = 1;
constexpr int kFnQuadTerms = 1;
constexpr int kFnQuadCoefficients = 2;
constexpr int kFnConstants = 3;

// The optimiser's infinity (XPRS_PLUSINFINITY).
constexpr double kInfinity = 1e20;

// The optimiser's column -1 of an objective is its constant term.
constexpr int kObjConstantColumn = -1;
constexpr int kMinimise = 0;

[[noreturn]] void throwDomainTypeNotSupported() {
  throw ezo::opt::SupportException("Domain type not supported.");
}

[[noreturn]] void throwInputNotSupported() {
  throw ezo::opt::SupportException("Input not supported");
}

[[noreturn]] void throwMultipleObjectives() {
  throw ezo::opt::SupportException("Multiple objectives only supported with linear objectives.");
}

// What keeps an objective batch out: linear objectives stand only beside linear ones, and a
// quadratic or nonlinear objective is the only objective of its problem.
using ObjectivesInTheWay = bool (*)(const Data&);

bool otherKindOfObjective(const Data& data) {
  return data.quadObj->size() > 0 || data.nonlinObj->size() > 0;
}

bool anyObjective(const Data& data) {
  return data.hasObjective();
}

// Under the mutex: another adder may have added an objective since the early refusal.
void refuseObjectiveIf(const Data& data, ObjectivesInTheWay inTheWay) {
  if (inTheWay(data)) {
    throwMultipleObjectives();
  }
}

// The early refusal, before the batch is read. Other threads' adders change the objective sets
// under the mutex, so they are read under it here too.
void refuseObjectiveEarlyIf(Data& data, ObjectivesInTheWay inTheWay) {
  const std::scoped_lock lock(data.mutex);
  refuseObjectiveIf(data, inTheWay);
}

void requireOnlyObjective(Data& data, int n) {
  if (n > 1) {
    throwMultipleObjectives();
  }
  refuseObjectiveEarlyIf(data, anyObjective);
}

// An objective counts as present from its first successful optimiser call on: a batch that fails
// halfway keeps the objectives it began, so that a later batch neither writes over them nor
// stands beside them as an objective of another kind. Each position is counted once, in order.
void countObjective(ezo::idx::lib::Range& objectives, int position) {
  if (followingPositions(objectives, 1).start == position) {
    reservePositions(objectives, 1);
  }
}

// Checks against the problem's columns mean nothing before start: the batch then gets the
// refusal of its first optimiser call.
void requireStarted(const Data& data) {
  static_cast<void>(data.xprob->prob());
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

char sosTypeToXpress(int code) {
  switch (code) {
    case 0:
      return '1';
    case 1:
      return '2';
    default:
      throwDomainTypeNotSupported();
  }
}

int indicTypeToXpress(int code) {
  switch (code) {
    case 2:
      return -1;
    case 3:
      return 1;
    default:
      throwDomainTypeNotSupported();
  }
}

template <typename T, typename Map>
auto mapAll(const std::vector<int>& codes, Map map) {
  std::vector<T> mapped;
  mapped.reserve(codes.size());
  for (const int code : codes) {
    mapped.push_back(map(code));
  }
  return mapped;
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

// What every constraint and objective batch is read through: its dictionaries, its type codes and
// its size (the item count of the int type codes, 0 when they are of another type).
struct BatchFrame {
  ContainerDict function;
  ContainerDict domain;
  ContainerDict attributes;
  Container<int> typeCodes;
  int n;
};

// Batch: a ConstraintContainer or a LinkedConstraintContainer.
template <typename Batch>
BatchFrame frameOf(const Batch& batch) {
  const auto typeCodes = containerOf<int>(batch.domain, kTypeCodes);
  return {batch.function, batch.domain, attributesOf(batch.attributes, kConstraintAttributes),
          typeCodes, typeCodes.itemCount()};
}

// The list of columns of an item's variables, which must be a vector of variables of the
// variable adder's space; it refers into symbol.
const ezo::idx::List& itemColumns(const Data& data, const Symbol<double>& symbol) {
  if (symbol.kind() != ezo::math::kVectorOfVariables) {
    throwInputNotSupported();
  }
  const ezo::math::VariableVector& variables = symbol.variableVector();
  if (variables.space != data.spaceIds[kVariableSpace]) {
    throwInputNotSupported();
  }
  return variables.indices;
}

// The linear functions of a batch's items in the arrays of one add-rows call, read and checked in
// full before the optimiser is called, so that a refused batch changes nothing. Entries are
// written straight into these arrays, sized beforehand: a batch can hold millions of them.
struct LinearItems {
  std::vector<long> starts;  // one more than there are items
  std::vector<int> columns;
  std::vector<double> values;
  std::vector<double> constants;
};

// Copies the stored entries of one coefficient vector to the end of the arrays, each index mapped
// from a position in the item's variables to its column.
void appendMappedEntries(const ezo::math::VectorData<double>& stored, const ezo::idx::List& columns,
                         LinearItems& items) {
  const std::size_t first = items.columns.size();
  const std::size_t count = stored.indices.size();
  items.columns.resize(first + count);
  items.values.resize(first + count);
  const std::span<int> mapped(items.columns.data() + first, count);
  stored.copyIndices(mapped);
  stored.copyValues(std::span<double>(items.values.data() + first, count));
  for (const int position : mapped) {
    if (position < 0 || position >= columns.size()) {
      throwInputNotSupported();
    }
  }
  columns.mapInPlace(mapped);
  items.starts.push_back(static_cast<long>(items.columns.size()));
}

// The coefficients sit under id 1 of a linear function and id 2 of a quadratic one.
LinearItems readLinearItems(const Data& data, const ContainerDict& function, int coefficientsId,
                            int n) {
  const auto symbols = containerOf<Symbol<double>>(function, kFnVariables);
  const auto vectors = containerOf<Vector<double>>(function, coefficientsId);
  const auto constants = containerOf<double>(function, kFnConstants);
  requireValuesForAll(symbols, n);
  requireOptionalValues(vectors, n);
  requireOptionalValues(constants, n);

  const auto count = static_cast<std::size_t>(n);
  // Whole columns at once: a host that keeps its items in arrays lends them without a copy.
  const auto symbolItems = symbols.viewAll(0);
  const auto vectorItems = holdsValues(vectors) ? vectors.viewAll(0) : VectorItems();
  if (!symbolItems || symbolItems->size() != count ||
      (vectorItems && vectorItems->size() != count)) {
    throwInputNotSupported();
  }
  std::vector<const ezo::idx::List*> columns;
  std::vector<ezo::math::VectorData<double>> stored;
  columns.reserve(count);
  stored.reserve(count);
  std::size_t entryCount = 0;
  const Vector<double> none;
  for (std::size_t i = 0; i < count; ++i) {
    columns.push_back(&itemColumns(data, (*symbolItems)[i]));
    stored.push_back((vectorItems ? (*vectorItems)[i] : none).data(ezo::math::kSparseVector));
    entryCount += stored.back().indices.size();
  }
  LinearItems items;
  items.starts.reserve(count + 1);
  items.starts.push_back(0);
  items.columns.reserve(entryCount);
  items.values.reserve(entryCount);
  for (std::size_t i = 0; i < count; ++i) {
    appendMappedEntries(stored[i], *columns[i], items);
  }
  items.constants = readAll(constants, n);
  return items;
}

// ---- Rows
// ----------------------------------------------------------------------------------------

// A batch of rows in the arrays of one add-rows call. Entries keep the host's order; repeated
// columns are left for the optimiser to add up.
struct LinearRows {
  std::vector<char> types;
  std::vector<double> rhs;
  LinearItems items;
};

LinearRows buildLinearRows(const Data& data, const ContainerDict& function, int coefficientsId,
                           const Container<int>& typeCodes, int n) {
  LinearRows rows;
  rows.types = mapAll<char>(readAll(typeCodes, n), constrTypeToXpress);
  rows.items = readLinearItems(data, function, coefficientsId, n);
  const ezo::attr::view::TransformContainer<Container<double>, ezo::attr::transform::Negate>
      negated(containerOf<double>(function, kFnConstants));
  rows.rhs = std::vector<double>(static_cast<std::size_t>(n));
  negated.get(std::span<double>(rows.rhs), 0);
  return rows;
}

void addLinearConstr(Data& data, const LinearRows& rows) {
  const LinearItems& entries = rows.items;
  data.xprob->addRows(static_cast<int>(rows.types.size()), entries.starts.back(), rows.types.data(),
                      rows.rhs.data(), nullptr, entries.starts.data(), entries.columns.data(),
                      entries.values.data());
}

// ---- Objectives
// ------------------------------------------------------------------------------------

struct SparseEntries {
  std::vector<int> columns;
  std::vector<double> values;
};

// The optimiser's change call sets a coefficient rather than adding to it, so a column named
// twice in one objective is summed first (first appearance keeps its place).
SparseEntries summedByColumn(const LinearItems& items, std::size_t item) {
  SparseEntries summed;
  std::unordered_map<int, std::size_t> slot;
  const auto last = static_cast<std::size_t>(items.starts[item + 1]);
  for (auto k = static_cast<std::size_t>(items.starts[item]); k < last; ++k) {
    const auto [found, isNew] = slot.emplace(items.columns[k], summed.columns.size());
    if (isNew) {
      summed.columns.push_back(items.columns[k]);
      summed.values.push_back(items.values[k]);
    } else {
      summed.values[found->second] += items.values[k];
    }
  }
  return summed;
}

// A batch of objectives with the controls the host gave for them.
struct LinearObjectives {
  std::vector<int> senses;  // framework sense codes, every one valid
  std::vector<SparseEntries> entries;
  std::vector<double> constants;
  Container<double> weights;
  Container<int> priorities;
  Container<double> absTolerances;
  Container<double> relTolerances;
};

LinearObjectives readLinearObjectives(const Data& data, const ContainerDict& function,
                                      int coefficientsId, const SenseDict& domain, int n) {
  LinearObjectives objectives;
  objectives.senses = readAll(containerOf<int>(domain, kTypeCodes), n);
  for (const int code : objectives.senses) {
    objTypeToXpress(code);
  }
  LinearItems items = readLinearItems(data, function, coefficientsId, n);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    objectives.entries.push_back(summedByColumn(items, i));
  }
  objectives.constants = std::move(items.constants);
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

// Writes the objectives at indices; each is counted in counted, the adder's objective set, as
// soon as its first call succeeded.
void chgLinearObjs(Data& data, ezo::idx::lib::Range& counted, const ezo::idx::List& indices,
                   const LinearObjectives& objectives) {
  const int m = indices.size();
  if (m < 1) {
    return;
  }
  const int first = indices.at(0);
  const int sense = problemSense(data, first, objectives.senses[0]);
  if (first == 0) {
    // Setting the problem's sense is objective 0's first call.
    countObjective(counted, 0);
  }
  for (int i = 0; i < m; ++i) {
    const int objIndex = indices.at(i);
    const SparseEntries& entries = objectives.entries[static_cast<std::size_t>(i)];
    const double negatedConstant = -objectives.constants[static_cast<std::size_t>(i)];
    data.xprob->chgObjN(objIndex, 1, &kObjConstantColumn, &negatedConstant);
    countObjective(counted, objIndex);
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
// Never more names than new items: a surplus name would rename an existing item. Returns whether
// a name reached the optimiser.
bool addItemNames(Data& data, int nameType, const Container<std::string>& names,
                  const ezo::idx::List& positions) {
  if (!holdsValues(names)) {
    return false;
  }
  if (data.xprob->getIntControl(XPRS_MPSNAMELENGTH) == 0) {
    return false;
  }
  const int count = std::min(names.itemCount(), positions.size());
  for (int i = 0; i < count; ++i) {
    const std::string name = names.get(i, 0);
    const int position = positions.at(i);
    data.xprob->addNames(nameType, name.c_str(), position, position);
  }
  return count > 0;
}

// ---- Quadratic terms
// -------------------------------------------------------------------------------

// The terms of one quadratic item: term k is values[k] x[first[k]] x[second[k]], with the
// positions of the host's matrix mapped to columns.
struct QuadTerms {
  std::vector<int> first;
  std::vector<int> second;
  std::vector<double> values;

  long size() const { return static_cast<long>(values.size()); }
};

QuadTerms mappedTerms(const Matrix<double>& matrix, const ezo::idx::List& columns) {
  const ezo::math::MatrixData<double> stored = matrix.data(ezo::math::kTripletMatrix);
  stored.entryCount();  // the three arrays must agree in length
  const auto rows = stored.rowIndices.elements();
  const auto cols = stored.colIndices.elements();
  const auto values = stored.values.elements();
  QuadTerms terms{
      {rows.begin(), rows.end()}, {cols.begin(), cols.end()}, {values.begin(), values.end()}};
  for (const std::vector<int>* positions : {&terms.first, &terms.second}) {
    for (const int position : *positions) {
      if (position < 0 || position >= columns.size()) {
        throwInputNotSupported();
      }
    }
  }
  columns.mapInPlace(terms.first);
  columns.mapInPlace(terms.second);
  return terms;
}

// The quadratic terms of every item, read and mapped before the optimiser is called.
std::vector<QuadTerms> readQuadTerms(const Data& data, const ContainerDict& function, int n) {
  const auto symbols = containerOf<Symbol<double>>(function, kFnVariables);
  const auto matrices = containerOf<Matrix<double>>(function, kFnQuadTerms);
  requireValuesForAll(symbols, n);
  requireOptionalValues(matrices, n);
  std::vector<QuadTerms> terms;
  terms.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    terms.push_back(mappedTerms(readOptional(matrices, i), itemColumns(data, symbols.get(i, 0))));
  }
  return terms;
}

// A row holds x'Qx with (i, j) standing for Q_ij and Q_ji: every term with its first column not
// above its second, off-diagonal values halved.
void toRowConvention(QuadTerms& terms) {
  for (std::size_t k = 0; k < terms.values.size(); ++k) {
    if (terms.first[k] > terms.second[k]) {
      std::swap(terms.first[k], terms.second[k]);
    }
    if (terms.first[k] != terms.second[k]) {
      terms.values[k] /= 2.0;
    }
  }
}

// The objective holds 0.5 x'Qx and its change call sets entries: every pair once, its first
// column not above its second, (i, j) and (j, i) summed, diagonal values doubled. Pairs keep the
// place of their first appearance.
QuadTerms toObjectiveConvention(const QuadTerms& terms) {
  QuadTerms summed;
  std::unordered_map<std::uint64_t, std::size_t> slot;
  for (std::size_t k = 0; k < terms.values.size(); ++k) {
    const int low = std::min(terms.first[k], terms.second[k]);
    const int high = std::max(terms.first[k], terms.second[k]);
    const double value = low == high ? 2.0 * terms.values[k] : terms.values[k];
    const std::uint64_t key =
        (std::uint64_t{static_cast<std::uint32_t>(low)} << 32) | static_cast<std::uint32_t>(high);
    const auto [found, isNew] = slot.emplace(key, summed.values.size());
    if (isNew) {
      summed.first.push_back(low);
      summed.second.push_back(high);
      summed.values.push_back(value);
    } else {
      summed.values[found->second] += value;
    }
  }
  return summed;
}

// Columns a batch names must exist (and not be negative) before the first call, so that a
// refused batch leaves no rows without their quadratic parts, and no objective half written,
// behind.
void requireExistingColumns(const Data& data, const std::vector<int>& columns) {
  requireStarted(data);
  for (const int c : columns) {
    if (c < 0 || c >= data.columns->count) {
      throwInputNotSupported();
    }
  }
}

void requireExistingColumns(const Data& data, const std::vector<QuadTerms>& items) {
  for (const QuadTerms& terms : items) {
    requireExistingColumns(data, terms.first);
    requireExistingColumns(data, terms.second);
  }
}

void requireExistingColumns(const Data& data, const std::vector<SparseEntries>& objectives) {
  for (const SparseEntries& entries : objectives) {
    requireExistingColumns(data, entries.columns);
  }
}

// ---- Rows of other kinds than linear
// ----------------------------------------------------------------

// Reserves n row positions for the list of one row kind and gives the per-row containers n more
// items; linRows is not touched.
ezo::idx::lib::Range reserveRowsOf(Data& data, ezo::idx::lib::AscList& kind, int n) {
  const ezo::idx::lib::Range reserved = reservePositions(*data.rows, n);
  kind.add(reserved);
  data.rowBasis->itemAdd(n, data.rowBasis->getDefault());
  data.rowInfeasible->itemAdd(n, data.rowInfeasible->getDefault());
  return reserved;
}

// ---- Nonlinear expressions
// --------------------------------------------------------------------------

// The expression of an item: an Expression symbol.
Symbol<double> itemExpression(const Symbol<double>& symbol) {
  if (symbol.kind() != ezo::math::kExpression) {
    throwInputNotSupported();
  }
  return symbol;
}

// The objective's item read as an Expression; a symbol of another kind raises std::runtime_error
// "Invalid variant option", as every symbol read as a kind it is not.
const Symbol<double>& asExpression(const Symbol<double>& symbol) {
  static_cast<void>(symbol.expression());
  return symbol;
}

// Converts one expression into the token lists; the formula must form exactly one value.
void convertFormula(const Data& data, FormulaTokens& tokens, const Symbol<double>& expression) {
  const std::size_t values =
      nonlinConvert(data.spaceIds[kVariableSpace], &tokens,
                    ezo::math::ExpressionView<double>(expression.expression()));
  if (values != 1) {
    throw ezo::opt::SupportException("Expression does not reduce to a single value.");
  }
}

// Room for the tokens of the expressions: their symbols, an end token each, and some brackets.
std::size_t tokenRoom(const std::vector<Symbol<double>>& expressions) {
  std::size_t room = 100;
  for (const Symbol<double>& expression : expressions) {
    room += expression.expression().size() + 1;
  }
  return room;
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
  const auto [function, domain, attributes, typeCodes, n] = frameOf(batch);
  if (n < 1) {
    return {};
  }
  requireValuesForAll(typeCodes, n);
  const LinearRows rows = buildLinearRows(*data, function, kFnCoefficients, typeCodes, n);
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
  const auto [function, senseDomain, attributes, senses, n] = frameOf(batch);
  if (n < 1) {
    return {};
  }
  const SenseDict domain(senseDomain);
  refuseObjectiveEarlyIf(*data, otherKindOfObjective);
  requireValuesForAll(senses, n);
  const LinearObjectives objectives =
      readLinearObjectives(*data, function, kFnCoefficients, domain, n);
  const auto names = containerOf<std::string>(attributes, kItemNames);
  requireOptionalValues(names, n);

  const std::scoped_lock lock(data->mutex);
  refuseObjectiveIf(*data, otherKindOfObjective);
  requireExistingColumns(*data, objectives.entries);
  const ezo::idx::List positions = listOf(followingPositions(*data->linObjs, n));
  chgLinearObjs(*data, *data->linObjs, positions, objectives);
  addItemNames(*data, kObjectiveNames, names, positions);
  return positions;
}

ezo::idx::List QuadConstrAdder::add(const ezo::opt::ConstraintContainer& batch) {
  const std::shared_ptr<Data> data = lockData();
  const auto [function, domain, attributes, typeCodes, n] = frameOf(batch);
  if (n < 1) {
    return {};
  }
  requireValuesForAll(typeCodes, n);
  const LinearRows rows = buildLinearRows(*data, function, kFnQuadCoefficients, typeCodes, n);
  std::vector<QuadTerms> terms = readQuadTerms(*data, function, n);
  for (QuadTerms& row : terms) {
    toRowConvention(row);
  }
  const auto names = containerOf<std::string>(attributes, kItemNames);
  requireOptionalValues(names, n);

  const std::scoped_lock lock(data->mutex);
  requireExistingColumns(*data, terms);
  addLinearConstr(*data, rows);
  const ezo::idx::List positions = listOf(reserveRowsOf(*data, *data->quadRows, n));
  addItemNames(*data, kRowNames, names, positions);
  for (int i = 0; i < n; ++i) {
    // Also a row without terms gets its call.
    const QuadTerms& row = terms[static_cast<std::size_t>(i)];
    data->xprob->addQMatrix(positions.at(i), row.size(), row.first.data(), row.second.data(),
                            row.values.data());
  }
  return positions;
}

ezo::idx::List QuadObjAdder::add(const ezo::opt::ConstraintContainer& batch) {
  const std::shared_ptr<Data> data = lockData();
  const auto [function, senseDomain, attributes, senses, n] = frameOf(batch);
  if (n < 1) {
    return {};
  }
  const SenseDict domain(senseDomain);
  requireOnlyObjective(*data, n);
  requireValuesForAll(senses, n);
  const LinearObjectives objectives =
      readLinearObjectives(*data, function, kFnQuadCoefficients, domain, n);
  const std::vector<QuadTerms> terms = readQuadTerms(*data, function, n);
  const QuadTerms objective = toObjectiveConvention(terms.front());
  const auto names = containerOf<std::string>(attributes, kItemNames);
  requireOptionalValues(names, n);

  const std::scoped_lock lock(data->mutex);
  refuseObjectiveIf(*data, anyObjective);
  requireExistingColumns(*data, terms);
  requireExistingColumns(*data, objectives.entries);
  // The only objective: objective 0, whose sense is the problem's. It counts once its linear
  // part is begun, also when the quadratic part is then refused.
  const ezo::idx::List positions = listOf({0, 1});
  chgLinearObjs(*data, *data->quadObj, positions, objectives);
  data->xprob->chgMQObj(objective.size(), objective.first.data(), objective.second.data(),
                        objective.values.data());
  addItemNames(*data, kObjectiveNames, names, positions);
  return positions;
}

ezo::idx::List NonlinConstrAdder::add(const ezo::opt::ConstraintContainer& batch) {
  const std::shared_ptr<Data> data = lockData();
  const auto [function, domain, attributes, typeCodes, n] = frameOf(batch);
  if (n < 1) {
    return {};
  }
  requireValuesForAll(typeCodes, n);
  const std::vector<char> types = mapAll<char>(readAll(typeCodes, n), constrTypeToXpress);
  const auto symbols = containerOf<Symbol<double>>(function, kFnVariables);
  requireValuesForAll(symbols, n);
  std::vector<Symbol<double>> expressions;
  expressions.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    expressions.push_back(itemExpression(symbols.get(i, 0)));
  }
  const auto names = containerOf<std::string>(attributes, kItemNames);
  requireOptionalValues(names, n);
  // Converting needs a problem to take the formulas: before start, the answer every adder gives.
  requireStarted(*data);
  // Every formula is converted and checked before the optimiser is called.
  FormulaTokens tokens;
  tokens.reserve(tokenRoom(expressions));
  std::vector<int> formulaStarts{0};
  for (const Symbol<double>& expression : expressions) {
    convertFormula(*data, tokens, expression);
    formulaStarts.push_back(ezo::numCast<int>(tokens.size()));
  }

  const std::scoped_lock lock(data->mutex);
  requireFormulaColumns(*data, tokens);
  // Empty rows f(x) ? 0: the formulas give them their terms.
  const std::vector<double> rhs(static_cast<std::size_t>(n), 0.0);
  const std::vector<long> rowStarts(static_cast<std::size_t>(n) + 1, 0);
  data->xprob->addRows(n, 0, types.data(), rhs.data(), nullptr, rowStarts.data(), nullptr, nullptr);
  const ezo::idx::List positions = listOf(reserveRowsOf(*data, *data->nonlinRows, n));
  addItemNames(*data, kRowNames, names, positions);
  addAuxiliaryColumns(*data, &tokens);
  std::vector<int> formulaRows(static_cast<std::size_t>(n));
  positions.copyTo(formulaRows);
  data->xprob->nlpAddFormulas(n, formulaRows.data(), formulaStarts.data(), 1, tokens.types.data(),
                              tokens.values.data());
  return positions;
}

ezo::idx::List NonlinObjAdder::add(const ezo::opt::ConstraintContainer& batch) {
  const std::shared_ptr<Data> data = lockData();
  const auto [function, domain, attributes, senses, n] = frameOf(batch);
  if (n < 1) {
    return {};
  }
  requireOnlyObjective(*data, n);
  requireValuesForAll(senses, n);
  const int sense = objTypeToXpress(senses.get(0, 0));
  // The item is read and converted only for a problem to take it: before start, the answer is
  // the one every adder gives then.
  requireStarted(*data);
  const auto symbols = containerOf<Symbol<double>>(function, kFnVariables);
  requireValuesForAll(symbols, n);
  const Symbol<double> expression = asExpression(symbols.get(0, 0));
  const auto names = containerOf<std::string>(attributes, kItemNames);
  requireOptionalValues(names, n);
  FormulaTokens tokens;
  tokens.reserve(tokenRoom({expression}));
  convertFormula(*data, tokens, expression);
  const std::vector<int> formulaStarts{0, ezo::numCast<int>(tokens.size())};

  const std::scoped_lock lock(data->mutex);
  refuseObjectiveIf(*data, anyObjective);
  requireFormulaColumns(*data, tokens);
  ezo::idx::lib::Range& counted = *data->nonlinObj;
  const ezo::idx::List positions = listOf(followingPositions(counted, 1));
  const int position = positions.at(0);
  if (addItemNames(*data, kObjectiveNames, names, positions)) {
    countObjective(counted, position);
  }
  // The objective is a free column z with coefficient 1, and the row f(x) - z = 0.
  const double objCoef = 1.0;
  const double lower = -kInfinity;
  const double upper = kInfinity;
  data->xprob->addCols(1, 0, &objCoef, nullptr, nullptr, nullptr, &lower, &upper);
  countObjective(counted, position);
  const int z = data->reserveColumns(1).start;
  const char rowType = 'E';
  const double rhs = 0.0;
  const long rowStarts[] = {0, 1};
  const double zCoef = -1.0;
  data->xprob->addRows(1, 1, &rowType, &rhs, nullptr, rowStarts, &z, &zCoef);
  const int r = data->reserveRows(1).start;
  data->xprob->chgObjSense(sense);
  addAuxiliaryColumns(*data, &tokens);
  data->xprob->nlpAddFormulas(1, &r, formulaStarts.data(), 1, tokens.types.data(),
                              tokens.values.data());
  return positions;
}

ezo::idx::List SOSConstrAdder::add(const ezo::opt::ConstraintContainer& batch) {
  const std::shared_ptr<Data> data = lockData();
  const auto [function, domain, attributes, typeCodes, n] = frameOf(batch);
  if (n < 1) {
    return {};
  }
  requireValuesForAll(typeCodes, n);
  const std::vector<char> types = mapAll<char>(readAll(typeCodes, n), sosTypeToXpress);
  const auto symbols = containerOf<Symbol<double>>(function, kFnVariables);
  requireValuesForAll(symbols, n);
  std::vector<ezo::idx::List> sets;
  sets.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    sets.push_back(itemColumns(*data, symbols.get(k, 0)));
  }
  const auto weights = containerOf<Vector<double>>(domain, kSosWeights);
  requireOptionalValues(weights, n);
  std::vector<long> starts{0};
  for (const ezo::idx::List& set : sets) {
    starts.push_back(starts.back() + set.size());
  }
  std::vector<int> members(static_cast<std::size_t>(starts.back()));
  std::vector<double> refs(members.size());
  for (int k = 0; k < n; ++k) {
    const auto begin = static_cast<std::size_t>(starts[static_cast<std::size_t>(k)]);
    const auto size = static_cast<std::size_t>(sets[static_cast<std::size_t>(k)].size());
    sets[static_cast<std::size_t>(k)].copyTo(std::span<int>(members).subspan(begin, size));
    // One weight per member: a sparse vector leaves the others at 0, a constant one gives all.
    readOptional(weights, k)
        .data(ezo::math::kDenseVector)
        .toVector(std::span<double>(refs).subspan(begin, size));
  }

  const std::scoped_lock lock(data->mutex);
  data->xprob->addSets(n, starts.back(), types.data(), starts.data(), members.data(), refs.data());
  return listOf(reservePositions(*data->sosSets, n));
}

IndicConstrAdder::IndicConstrAdder(std::weak_ptr<Data> data,
                                   std::shared_ptr<ezo::opt::AbstractConstraintAdder> inner)
    : DataAdder(std::move(data)), inner_(std::move(inner)) {
  if (!inner_) {
    throw ezo::CheckException(ezo::notNullCheckMessage("inner"), ezo::kCheckNotNull);
  }
}

ezo::idx::List IndicConstrAdder::add(const ezo::opt::LinkedConstraintContainer& batch) {
  const std::shared_ptr<Data> data = lockData();
  const auto [function, domain, attributes, typeCodes, n] = frameOf(batch);
  if (n < 1) {
    return {};
  }
  requireValuesForAll(typeCodes, n);
  const std::vector<int> complements = mapAll<int>(readAll(typeCodes, n), indicTypeToXpress);
  const auto symbols = containerOf<Symbol<double>>(function, kFnVariables);
  requireValuesForAll(symbols, n);
  std::vector<int> indicatorColumns;
  indicatorColumns.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const Symbol<double> symbol = symbols.get(k, 0);
    if (symbol.kind() != ezo::math::kScalarVariable ||
        symbol.space() != data->spaceIds[kVariableSpace]) {
      throwInputNotSupported();
    }
    indicatorColumns.push_back(symbol.index());
  }
  // One row per indicator, checked before any row is added.
  if (frameOf(batch.rows).n != n) {
    throwInputNotSupported();
  }
  requireExistingColumns(*data, indicatorColumns);

  // The inner adder takes and releases the mutex itself; it must not be held here.
  const ezo::idx::List rows = inner_->add(batch.rows);
  if (rows.size() != n) {
    throwInputNotSupported();
  }
  const std::scoped_lock lock(data->mutex);
  std::vector<int> rowIndices(static_cast<std::size_t>(n));
  rows.copyTo(rowIndices);
  data->xprob->setIndicators(n, rowIndices.data(), indicatorColumns.data(), complements.data());
  return listOf(reservePositions(*data->indicators, n));
}

}  // namespace dvn
