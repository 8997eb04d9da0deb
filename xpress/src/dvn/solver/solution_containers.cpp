#include "dvn/solver/solution_containers.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "dvn/solver/data.h"
#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/exception.h"

namespace dvn {

namespace {

using ResultRead = int (XpressProbInterface::*)(double*, int, int);

// The wrapper call that reads a kind of solution values; null for an unknown kind.
ResultRead resultReadOf(SolutionKind kind) {
  switch (kind) {
    case kPrimalValues:
      return &XpressProbInterface::getSolution;
    case kReducedCosts:
      return &XpressProbInterface::getRedCosts;
    case kSlacks:
      return &XpressProbInterface::getSlacks;
    case kDuals:
      return &XpressProbInterface::getDuals;
  }
  return nullptr;
}

// What the items of a container are.
enum class Items { kNone, kColumns, kRows };

Items itemsOf(SolutionKind kind) {
  switch (kind) {
    case kPrimalValues:
    case kReducedCosts:
      return Items::kColumns;
    case kSlacks:
    case kDuals:
      return Items::kRows;
  }
  return Items::kNone;
}

Items itemsOf(BasisSide side) {
  switch (side) {
    case kColumnBasis:
      return Items::kColumns;
    case kRowBasis:
      return Items::kRows;
  }
  return Items::kNone;
}

// All columns or all rows of the problem, of every row kind.
int itemCountOf(const Data& data, Items items) {
  switch (items) {
    case Items::kColumns:
      return data.columns->count;
    case Items::kRows:
      return data.rows->count;
    case Items::kNone:
      break;
  }
  return 0;
}

// A range read writes exactly range.count values: a caller's span of another length would make
// the optimiser write past it or leave part of it unwritten.
void checkRangeSpan(const ezo::idx::lib::Range& range, std::size_t spanSize) {
  ezo::attr::detail::checkSpanSize(spanSize, range.count);
}

// The pool's solutions; a state without a pool has none.
int poolSolutionCount(const Data& data) {
  return data.solPool ? data.solPool->getIntAttrib(XPRS_POOL_ATTR_SOLUTIONS) : 0;
}

// Value position pos must name one of the `listed` solutions the pool returned.
void checkPoolPosition(ezo::Index pos, int listed) {
  if (pos < 0) {
    throw ezo::makeCheckGreaterEqualException(
        ezo::compareCheckMessage("pos", pos, "greater or equal to", 0, {}));
  }
  if (pos >= listed) {
    throw ezo::CheckException(ezo::compareCheckMessage("pos", pos, "less than", listed, {}),
                              ezo::kCheckLess);
  }
}

// The optimiser reports the status of a row's slack. The slack of a 'L' row at its lower bound
// means the row is at its upper limit, and the slack of a 'G' row at its upper bound means the
// row is at its lower limit.
int rowStatusFromSlack(char rowType, int status) {
  if (rowType == 'L' && status == 0) {
    return 2;
  }
  if (rowType == 'G' && status == 2) {
    return 0;
  }
  return status;
}

// 1 when probe finds values, 0 when it finds none or fails: a count is a question, not a read.
template <typename Probe>
int countIfAvailable(Probe probe) {
  try {
    return probe() ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

int basisStatusFromXpress(int status) {
  switch (status) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 2;
    default:
      return 4;
  }
}

// ---------------------------------------------------------------------------------------------
// SolutionContainer
// ---------------------------------------------------------------------------------------------

SolutionContainer::SolutionContainer(std::weak_ptr<Data> data, SolutionKind kind)
    : data_(std::move(data)), kind_(kind) {}

SolutionContainer::~SolutionContainer() = default;

int SolutionContainer::itemCount() const {
  const auto data = data_.lock();
  return data ? itemCountOf(*data, itemsOf(kind_)) : 0;
}

int SolutionContainer::valueCount() const {
  const auto data = data_.lock();
  const ResultRead read = resultReadOf(kind_);
  if (!data || !data->xprob || read == nullptr) {
    return 0;
  }
  // A probe of item 0: the optimiser's status tells whether it has values. A failing probe
  // (no model, no items) means there are none to read.
  return countIfAvailable([&] {
    double scratch = 0.0;
    return ((*data->xprob).*read)(&scratch, 0, 0) != 0;
  });
}

void SolutionContainer::get(const ezo::idx::lib::Range& range, std::span<double> values,
                            ezo::Index /*pos*/) const {
  checkRangeSpan(range, values.size());
  const auto data = data_.lock();
  const ResultRead read = resultReadOf(kind_);
  if (!data || !data->xprob || read == nullptr || range.count == 0) {
    return;
  }
  ((*data->xprob).*read)(values.data(), range.start, range.last());
}

// ---------------------------------------------------------------------------------------------
// PoolSolutionContainer
// ---------------------------------------------------------------------------------------------

PoolSolutionContainer::PoolSolutionContainer(std::weak_ptr<Data> data)
    : solution_(std::move(data), kPrimalValues) {}

PoolSolutionContainer::~PoolSolutionContainer() = default;

int PoolSolutionContainer::itemCount() const {
  return solution_.itemCount();
}

int PoolSolutionContainer::valueCount() const {
  const auto data = solution_.data().lock();
  if (!data) {
    return 0;
  }
  const int solutions = poolSolutionCount(*data);
  return solutions < 2 ? solution_.valueCount() : solutions;
}

void PoolSolutionContainer::get(const ezo::idx::lib::Range& range, std::span<double> values,
                                ezo::Index pos) const {
  checkRangeSpan(range, values.size());
  const auto data = solution_.data().lock();
  if (!data || !data->xprob || range.count == 0) {
    return;
  }
  const int solutions = poolSolutionCount(*data);
  if (solutions < 2) {
    solution_.get(range, values, pos);
    return;
  }
  std::vector<int> ids(static_cast<std::size_t>(solutions), 0);
  int listed = 0;
  data->solPool->getSolList(*data->xprob, XPRS_POOL_RANK_NONE, 0, 1, solutions, ids.data(), &listed,
                            nullptr);
  // Only ids the pool actually listed are used, even if it listed fewer than it counted.
  checkPoolPosition(pos, std::clamp(listed, 0, solutions));
  int status = 0;
  data->solPool->getSol(ids[static_cast<std::size_t>(pos)], &status, values.data(), range.start,
                        range.last(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// BasisSolutionContainer
// ---------------------------------------------------------------------------------------------

BasisSolutionContainer::BasisSolutionContainer(std::weak_ptr<Data> data, BasisSide side)
    : data_(std::move(data)), side_(side) {}

BasisSolutionContainer::~BasisSolutionContainer() = default;

int BasisSolutionContainer::itemCount() const {
  const auto data = data_.lock();
  return data ? itemCountOf(*data, itemsOf(side_)) : 0;
}

int BasisSolutionContainer::valueCount() const {
  const auto data = data_.lock();
  if (!data || !data->xprob || itemsOf(side_) == Items::kNone) {
    return 0;
  }
  // Only a linear optimisation leaves a basis.
  if (data->xprob->getIntAttrib(XPRS_ATTR_OPTIMIZATIONTYPE) != 0) {
    return 0;
  }
  return countIfAvailable([&] {
    int status = 0;
    data->xprob->getBasis(0, 0, side_ == kRowBasis ? &status : nullptr,
                          side_ == kColumnBasis ? &status : nullptr);
    return true;
  });
}

int BasisSolutionContainer::get(ezo::Index i, ezo::Index /*pos*/) const {
  const auto data = data_.lock();
  if (!data || !data->xprob) {
    return 0;
  }
  XpressProb& problem = *data->xprob;
  int status = 0;
  switch (side_) {
    case kColumnBasis:
      problem.getBasis(0, i, nullptr, &status);
      break;
    case kRowBasis: {
      problem.getBasis(i, 0, &status, nullptr);
      char rowType = 'N';
      problem.getRowType(&rowType, i, i);
      status = rowStatusFromSlack(rowType, status);
      break;
    }
    default:
      return 0;
  }
  return basisStatusFromXpress(status);
}

void BasisSolutionContainer::get(std::span<int> values, ezo::Index /*pos*/) const {
  const auto data = data_.lock();
  if (!data || !data->xprob) {
    return;
  }
  const int items = itemCountOf(*data, itemsOf(side_));
  ezo::attr::detail::checkSpanSize(values.size(), items);
  if (items == 0) {
    return;
  }
  XpressProb& problem = *data->xprob;
  if (side_ == kColumnBasis) {
    problem.getBasis(nullptr, values.data());
  } else {
    problem.getBasis(values.data(), nullptr);
    std::vector<char> rowTypes(values.size(), 0);
    problem.getRowType(rowTypes.data(), 0, items - 1);
    for (std::size_t k = 0; k < values.size(); ++k) {
      values[k] = rowStatusFromSlack(rowTypes[k], values[k]);
    }
  }
  std::transform(values.begin(), values.end(), values.begin(), basisStatusFromXpress);
}

}  // namespace dvn
