#include "dvn/adder/adder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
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
auto mapAll(std::span<const int> codes, Map map) {
  std::vector<T> mapped(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    mapped[i] = map(codes[i]);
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

// The values of every item of a container that covers exactly n items, as the host keeps them: a
// host that holds them in an array lends it, so nothing is copied. The container's handle is kept
// with them, so that what they refer to lives as long as they do.
template <typename T>
class AllValues {
 public:
  AllValues(const Container<T>& container, int n) : container_(container) {
    all_ = container_.viewAll(0);
    if (!all_ || all_->size() != static_cast<std::size_t>(n)) {
      throwInputNotSupported();
    }
  }

  const T* data() const { return all_->data(); }
  const T& operator[](std::size_t i) const { return (*all_)[i]; }
  std::span<const T> span() const { return *all_; }

 private:
  Container<T> container_;
  ezo::View<const std::vector<T>> all_;
};

// The values of a container the host may leave out, read as T{} for every item when it holds
// none; when given, it covers exactly n items.
template <typename T>
class OptionalValues {
 public:
  OptionalValues(const Container<T>& container, int n) {
    if (holdsValues(container)) {
      all_.emplace(container, n);
    }
  }

  bool given() const { return all_.has_value(); }
  T operator[](std::size_t i) const { return all_ ? (*all_)[i] : T{}; }

 private:
  std::optional<AllValues<T>> all_;
};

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

// An array whose elements are written once after it is made, so they are not filled first.
template <typename T>
class WriteOnceArray {
 public:
  explicit WriteOnceArray(std::size_t size = 0)
      : elements_(size == 0 ? nullptr : std::make_unique_for_overwrite<T[]>(size)) {}

  T* data() { return elements_.get(); }
  const T* data() const { return elements_.get(); }
  T& operator[](std::size_t i) { return elements_[i]; }
  std::span<T> subspan(std::size_t first, std::size_t count) { return {data() + first, count}; }
  std::span<const T> subspan(std::size_t first, std::size_t count) const {
    return {data() + first, count};
  }

 private:
  std::unique_ptr<T[]> elements_;
};

// The linear functions of a batch's items in the arrays of one add-rows call, read and checked in
// full before the optimiser is called, so that a refused batch changes nothing. Entries are
// written straight into these arrays, sized once: a batch can hold millions of them.
struct LinearItems {
  std::vector<long> starts;  // one more than there are items
  WriteOnceArray<int> columns;
  WriteOnceArray<double> values;

  std::size_t size() const { return starts.size() - 1; }
  std::size_t entryCount() const { return static_cast<std::size_t>(starts.back()); }
  std::span<const int> allColumns() const { return columns.subspan(0, entryCount()); }
  std::span<const int> columnsOf(std::size_t i) const {
    return columns.subspan(first(i), count(i));
  }
  std::span<const double> valuesOf(std::size_t i) const {
    return values.subspan(first(i), count(i));
  }

 private:
  std::size_t first(std::size_t i) const { return static_cast<std::size_t>(starts[i]); }
  std::size_t count(std::size_t i) const {
    return static_cast<std::size_t>(starts[i + 1]) - first(i);
  }
};

// Writes columnOf(p) for every position p, each checked against the count of variables first: as
// unsigned, so that one comparison refuses a negative position too.
template <typename ColumnOf>
void mapCheckedPositions(std::span<const int> positions, int count, std::span<int> columns,
                         ColumnOf columnOf) {
  const auto limit = static_cast<unsigned>(std::max(count, 0));
  const auto outside = [limit](int p) { return static_cast<unsigned>(p) >= limit; };
  const int* position = positions.data();
  int* column = columns.data();
  const std::size_t size = positions.size();
  std::size_t k = 0;
  // Four at a time, so that the loop's own count and test weigh little beside the entries.
  for (; k + 4 <= size; k += 4) {
    if (outside(position[k]) || outside(position[k + 1]) || outside(position[k + 2]) ||
        outside(position[k + 3])) [[unlikely]] {
      throwInputNotSupported();
    }
    column[k] = columnOf(position[k]);
    column[k + 1] = columnOf(position[k + 1]);
    column[k + 2] = columnOf(position[k + 2]);
    column[k + 3] = columnOf(position[k + 3]);
  }
  for (; k < size; ++k) {
    if (outside(position[k])) [[unlikely]] {
      throwInputNotSupported();
    }
    column[k] = columnOf(position[k]);
  }
}

// Whether an item's positions are 0, 1, ..., k - 1: a dense coefficient vector over the item's
// variables, which a host may lend as a sparse one with every position stored, mostly in one
// array for all items of a length. The last array looked at is remembered, so that a batch of
// such items costs one look per array rather than one per entry. An array it looked at must stay
// unchanged while it is used (the batch's arrays do while they are read).
class IdentityPositions {
 public:
  bool operator()(std::span<const int> positions) {
    if (positions.data() != last_.data() || positions.size() != last_.size()) {
      last_ = positions;
      identity_ = isIdentity(positions);
    }
    return identity_;
  }

 private:
  static bool isIdentity(std::span<const int> positions) {
    for (std::size_t k = 0; k < positions.size(); ++k) {
      if (positions[k] != static_cast<int>(k)) {
        return false;
      }
    }
    return true;
  }

  std::span<const int> last_;
  bool identity_ = false;
};

// Writes the column of each stored position of an item: the position's entry in the item's list
// of variables. Positions are checked and mapped in one pass, reading the list's own array where
// it keeps one; positions 0 to k - 1 take the list's first k columns as one block.
void mapPositions(const ezo::idx::List& variables, std::span<const int> positions,
                  std::span<int> columns, IdentityPositions& identity) {
  const int count = variables.size();
  if (variables.kind() == ezo::idx::kContiguous) {
    const int first = variables.first();
    mapCheckedPositions(positions, count, columns,
                        [first](int p) { return ezo::idx::detail::offsetIndex(first, p); });
    return;
  }
  const auto listed = variables.vector();
  if (!listed) {
    mapCheckedPositions(positions, count, columns, [&variables](int p) { return variables.at(p); });
    return;
  }
  const auto listedCount = static_cast<int>(
      std::min<std::size_t>(listed->size(), static_cast<std::size_t>(std::max(count, 0))));
  const int* column = listed->data();
  if (positions.size() <= static_cast<std::size_t>(listedCount) && identity(positions)) {
    std::copy_n(column, positions.size(), columns.data());
    return;
  }
  mapCheckedPositions(positions, listedCount, columns,
                      [column](int p) { return column[static_cast<std::size_t>(p)]; });
}

// One item's coefficients as the host lends them, with the list of the item's variables.
struct ItemEntries {
  ItemEntries(const ezo::idx::List& itemVariables, const Vector<double>& vector)
      : variables(&itemVariables),
        stored(vector.data(ezo::math::kSparseVector)),
        positions(stored.indices.elements()) {}
  // A stored index may be held inside the stored data, which moves with it.
  ItemEntries(ItemEntries&& other) noexcept
      : variables(other.variables),
        stored(std::move(other.stored)),
        positions(stored.indices.elements()) {}
  ItemEntries(const ItemEntries&) = delete;
  ItemEntries& operator=(const ItemEntries&) = delete;
  ItemEntries& operator=(ItemEntries&&) = delete;
  ~ItemEntries() = default;

  const ezo::idx::List* variables;
  ezo::math::VectorData<double> stored;
  std::span<const int> positions;  // into the item's variables
};

// Copies the stored entries of one item into its slice of the arrays, each index mapped from a
// position in the item's variables to its column. Values that fit the slice are copied as one
// block; others get the vector's own refusal.
void writeMappedEntries(const ItemEntries& item, std::span<int> columns, std::span<double> values,
                        IdentityPositions& identity) {
  const std::span<const double> given = item.stored.values.elements();
  if (given.size() == values.size()) {
    std::copy_n(given.data(), given.size(), values.data());
  } else {
    item.stored.copyValues(values);
  }
  mapPositions(*item.variables, item.positions, columns, identity);
}

// The coefficients sit under id 1 of a linear function and id 2 of a quadratic one. The
// constants are only checked here; the callers read them as they need them.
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
  std::vector<ItemEntries> entries;
  entries.reserve(count);
  LinearItems items;
  items.starts.reserve(count + 1);
  items.starts.push_back(0);
  const Vector<double> none;
  for (std::size_t i = 0; i < count; ++i) {
    const ItemEntries& item = entries.emplace_back(itemColumns(data, (*symbolItems)[i]),
                                                   vectorItems ? (*vectorItems)[i] : none);
    items.starts.push_back(items.starts.back() + static_cast<long>(item.positions.size()));
  }
  items.columns = WriteOnceArray<int>(items.entryCount());
  items.values = WriteOnceArray<double>(items.entryCount());
  IdentityPositions identity;
  for (std::size_t i = 0; i < count; ++i) {
    const auto first = static_cast<std::size_t>(items.starts[i]);
    const std::size_t size = entries[i].positions.size();
    writeMappedEntries(entries[i], items.columns.subspan(first, size),
                       items.values.subspan(first, size), identity);
  }
  return items;
}

// ---- Rows ---------------------------------------------------------------------------------------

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
  rows.types = mapAll<char>(AllValues(typeCodes, n).span(),
                            [](int code) { return constrTypeToXpress(code); });
  rows.items = readLinearItems(data, function, coefficientsId, n);
  // Row i is f_i(x) compared with 0, so its right-hand side is the negated constant term.
  const OptionalValues<double> constants(containerOf<double>(function, kFnConstants), n);
  if (constants.given()) {
    rows.rhs.reserve(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      rows.rhs.push_back(-constants[i]);
    }
  } else {
    rows.rhs.assign(static_cast<std::size_t>(n), 0.0);
  }
  return rows;
}

void addLinearConstr(Data& data, const LinearRows& rows) {
  const LinearItems& entries = rows.items;
  data.xprob->addRows(static_cast<int>(rows.types.size()), entries.starts.back(), rows.types.data(),
                      rows.rhs.data(), nullptr, entries.starts.data(), entries.columns.data(),
                      entries.values.data());
}

// ---- Objectives ---------------------------------------------------------------------------------

// Where each column of one objective was first written, as an offset from the objective's first
// entry; kNoSlot for a column not met yet.
constexpr long kNoSlot = -1;

// Slots in an array over the span of the objective's columns, kept at kNoSlot between objectives
// so that one array serves every objective of a batch.
class DenseSlots {
 public:
  void cover(int lowest, std::size_t width) {
    lowest_ = lowest;
    if (slots_.size() < width) {
      slots_.resize(width, static_cast<int>(kNoSlot));
    }
  }
  long find(int column) const { return slots_[slotOf(column)]; }
  void record(int column, long offset) { slots_[slotOf(column)] = static_cast<int>(offset); }
  // Forgets the objective's columns, so that the slots are free again for the next one.
  void release(std::span<const int> written) {
    for (const int column : written) {
      slots_[slotOf(column)] = static_cast<int>(kNoSlot);
    }
  }

 private:
  std::size_t slotOf(int column) const {
    return static_cast<std::size_t>(std::int64_t{column} - lowest_);
  }

  int lowest_ = 0;
  std::vector<int> slots_;
};

// Slots for an objective whose few columns lie too far apart for an array over their span.
class HashedSlots {
 public:
  explicit HashedSlots(std::size_t entries) { slots_.reserve(entries); }
  long find(int column) const {
    const auto found = slots_.find(column);
    return found == slots_.end() ? kNoSlot : found->second;
  }
  void record(int column, long offset) { slots_.emplace(column, offset); }
  void release(std::span<const int>) {}

 private:
  std::unordered_map<int, long> slots_;
};

// Sums the entries [begin, end) of one objective by column and writes them closed up from
// written on; returns the end of what was written.
template <typename Slots>
long sumEntriesByColumn(LinearItems& items, long begin, long end, long written, Slots& slots) {
  const long first = written;
  for (auto k = static_cast<std::size_t>(begin); k < static_cast<std::size_t>(end); ++k) {
    const int column = items.columns[k];
    const long slot = slots.find(column);
    if (slot == kNoSlot) {
      slots.record(column, written - first);
      items.columns[static_cast<std::size_t>(written)] = column;
      items.values[static_cast<std::size_t>(written)] = items.values[k];
      ++written;
    } else {
      items.values[static_cast<std::size_t>(first + slot)] += items.values[k];
    }
  }
  slots.release(items.columns.subspan(static_cast<std::size_t>(first),
                                      static_cast<std::size_t>(written - first)));
  return written;
}

// An array over the span of an objective's columns when that span is not much wider than the
// objective; a few far-apart columns are hashed instead.
bool denseSlotsFit(std::size_t width, std::size_t entries) {
  constexpr std::size_t kDenseFactor = 4;
  constexpr std::size_t kDenseMinimum = 1024;
  return width <= kDenseFactor * entries + kDenseMinimum &&
         entries <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

// The optimiser's change call sets a coefficient rather than adding to it, so a column named
// twice in one objective is summed first: its first appearance keeps its place and takes the
// values of the later ones, in order. The entries close up in place and the starts follow.
void sumByColumn(LinearItems& items) {
  DenseSlots dense;
  long written = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const long begin = items.starts[i];
    const long end = items.starts[i + 1];
    items.starts[i] = written;
    if (begin == end) {
      continue;
    }
    const std::span<const int> columns = items.columns.subspan(
        static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
    const auto [lowest, highest] = std::minmax_element(columns.begin(), columns.end());
    const auto width = static_cast<std::size_t>(std::int64_t{*highest} - *lowest + 1);
    if (denseSlotsFit(width, columns.size())) {
      dense.cover(*lowest, width);
      written = sumEntriesByColumn(items, begin, end, written, dense);
    } else {
      HashedSlots hashed(columns.size());
      written = sumEntriesByColumn(items, begin, end, written, hashed);
    }
  }
  items.starts.back() = written;
}

// A batch of objectives with the controls the host gave for them.
struct LinearObjectives {
  AllValues<int> senses;  // framework sense codes, every one valid
  LinearItems items;      // each column at most once per objective
  OptionalValues<double> constants;
  Container<double> weights;
  Container<int> priorities;
  Container<double> absTolerances;
  Container<double> relTolerances;
};

LinearObjectives readLinearObjectives(const Data& data, const ContainerDict& function,
                                      int coefficientsId, const SenseDict& domain, int n) {
  AllValues<int> senses(containerOf<int>(domain, kTypeCodes), n);
  for (const int code : senses.span()) {
    objTypeToXpress(code);
  }
  LinearItems items = readLinearItems(data, function, coefficientsId, n);
  sumByColumn(items);
  LinearObjectives objectives{
      std::move(senses),
      std::move(items),
      OptionalValues<double>(containerOf<double>(function, kFnConstants), n),
      containerOf<double>(domain, kObjWeights),
      containerOf<int>(domain, kObjPriorities),
      containerOf<double>(domain, kObjAbsTolerances),
      containerOf<double>(domain, kObjRelTolerances)};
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
    const auto item = static_cast<std::size_t>(i);
    const double negatedConstant = -objectives.constants[item];
    data.xprob->chgObjN(objIndex, 1, &kObjConstantColumn, &negatedConstant);
    countObjective(counted, objIndex);
    const std::span<const int> columns = objectives.items.columnsOf(item);
    const std::span<const double> values = objectives.items.valuesOf(item);
    const bool stored = !columns.empty();
    data.xprob->chgObjN(objIndex, static_cast<int>(columns.size()),
                        stored ? columns.data() : nullptr, stored ? values.data() : nullptr);
    const double sign = objectives.senses[static_cast<std::size_t>(i)] == sense ? 1.0 : -1.0;
    chgObjControls(data, objectives, i, objIndex, sign);
  }
}

// ---- Names --------------------------------------------------------------------------------------

constexpr int kRowNames = XPRS_NAMES_ROW;
constexpr int kColumnNames = XPRS_NAMES_COLUMN;
constexpr int kObjectiveNames = XPRS_NAMES_OBJECTIVE;

// Names only reach the optimiser when the host gave some and the optimiser keeps names at all.
// Never more names than new items: a surplus name would rename an existing item. The names are
// passed as the host keeps them, without a copy of each. Returns whether a name reached the
// optimiser.
bool addItemNames(Data& data, int nameType, const Container<std::string>& names,
                  const ezo::idx::lib::Range& positions) {
  if (!holdsValues(names)) {
    return false;
  }
  if (data.xprob->getIntControl(XPRS_MPSNAMELENGTH) == 0) {
    return false;
  }
  // Name by name: a container that makes its names (the host library's view of its columns)
  // then makes one at a time, not a copy of them all.
  const int count = std::min(names.itemCount(), positions.count);
  for (int i = 0; i < count; ++i) {
    const int position = ezo::idx::detail::offsetIndex(positions.start, i);
    const std::string name = names.get(i, 0);
    data.xprob->addNames(nameType, name.c_str(), position, position);
  }
  return count > 0;
}

// ---- Quadratic terms ----------------------------------------------------------------------------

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
void requireExistingColumns(const Data& data, std::span<const int> columns) {
  requireStarted(data);
  // One test per column, without an exit on the way, so that the loop runs over many at a time;
  // a negative column reads as a large unsigned one.
  const auto count = static_cast<unsigned>(data.columns->count);
  bool outside = false;
  for (const int c : columns) {
    outside |= static_cast<unsigned>(c) >= count;
  }
  if (outside) {
    throwInputNotSupported();
  }
}

void requireExistingColumns(const Data& data, const std::vector<QuadTerms>& items) {
  for (const QuadTerms& terms : items) {
    requireExistingColumns(data, terms.first);
    requireExistingColumns(data, terms.second);
  }
}

// ---- Rows of other kinds than linear ------------------------------------------------------------

// Reserves n row positions for the list of one row kind and gives the per-row containers n more
// items; linRows is not touched.
ezo::idx::lib::Range reserveRowsOf(Data& data, ezo::idx::lib::AscList& kind, int n) {
  const ezo::idx::lib::Range reserved = reservePositions(*data.rows, n);
  kind.add(reserved);
  data.rowBasis->itemAdd(n, data.rowBasis->getDefault());
  data.rowInfeasible->itemAdd(n, data.rowInfeasible->getDefault());
  return reserved;
}

// ---- Nonlinear expressions ----------------------------------------------------------------------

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
  // The host's arrays go to the optimiser as they stand.
  const AllValues<double> lb(lower, n);
  const AllValues<double> ub(upper, n);
  const AllValues<int> codes(typeCodes, n);

  const std::scoped_lock lock(data->mutex);
  data->xprob->addCols(n, 0, nullptr, nullptr, nullptr, nullptr, lb.data(), ub.data());
  const ezo::idx::lib::Range reserved = data->reserveColumns(n);
  const ezo::idx::List positions = listOf(reserved);
  addItemNames(*data, kColumnNames, names, reserved);
  for (int i = 0; i < n; ++i) {
    const int column = ezo::idx::detail::offsetIndex(reserved.start, i);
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
  const ezo::idx::lib::Range reserved = data->reserveRows(n);
  const ezo::idx::List positions = listOf(reserved);
  addItemNames(*data, kRowNames, names, reserved);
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
  requireExistingColumns(*data, objectives.items.allColumns());
  const ezo::idx::lib::Range reserved = followingPositions(*data->linObjs, n);
  const ezo::idx::List positions = listOf(reserved);
  chgLinearObjs(*data, *data->linObjs, positions, objectives);
  addItemNames(*data, kObjectiveNames, names, reserved);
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
  const ezo::idx::lib::Range reserved = reserveRowsOf(*data, *data->quadRows, n);
  const ezo::idx::List positions = listOf(reserved);
  addItemNames(*data, kRowNames, names, reserved);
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
  requireExistingColumns(*data, objectives.items.allColumns());
  // The only objective: objective 0, whose sense is the problem's. It counts once its linear
  // part is begun, also when the quadratic part is then refused.
  const ezo::idx::lib::Range reserved = {0, 1};
  const ezo::idx::List positions = listOf(reserved);
  chgLinearObjs(*data, *data->quadObj, positions, objectives);
  data->xprob->chgMQObj(objective.size(), objective.first.data(), objective.second.data(),
                        objective.values.data());
  addItemNames(*data, kObjectiveNames, names, reserved);
  return positions;
}

ezo::idx::List NonlinConstrAdder::add(const ezo::opt::ConstraintContainer& batch) {
  const std::shared_ptr<Data> data = lockData();
  const auto [function, domain, attributes, typeCodes, n] = frameOf(batch);
  if (n < 1) {
    return {};
  }
  requireValuesForAll(typeCodes, n);
  const std::vector<char> types = mapAll<char>(AllValues(typeCodes, n).span(), constrTypeToXpress);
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
  const ezo::idx::lib::Range reserved = reserveRowsOf(*data, *data->nonlinRows, n);
  const ezo::idx::List positions = listOf(reserved);
  addItemNames(*data, kRowNames, names, reserved);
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
  const ezo::idx::lib::Range reserved = followingPositions(counted, 1);
  const ezo::idx::List positions = listOf(reserved);
  const int position = positions.at(0);
  if (addItemNames(*data, kObjectiveNames, names, reserved)) {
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
  const std::vector<char> types = mapAll<char>(AllValues(typeCodes, n).span(), sosTypeToXpress);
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
  const std::vector<int> complements =
      mapAll<int>(AllValues(typeCodes, n).span(), indicTypeToXpress);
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
