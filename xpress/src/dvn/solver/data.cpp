/*
 * Hands out process-wide unique space ids and consecutive optimiser positions for one problem
 * state. The per-column and per-row containers grow in step with those positions. The constructor
 * draws kSpaceCount ids and starts every index set empty. reserveColumns and reserveRows both go
 * through reservePositions, which lets followingPositions pick and bound-check the range before
 * growing the set.
 */
#include "dvn/solver/data.h"

#include <atomic>
#include <limits>

#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_enum.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/exception.h"

namespace dvn {

namespace {

// Shared by every problem state of the process, so that space ids never repeat.
std::atomic<std::uint64_t> lastSpaceId{0};

// fetch_add returns the previous value, so adding 1 makes the first id 1 and leaves 0 unused.
std::uint64_t nextSpaceId() {
  return lastSpaceId.fetch_add(1, std::memory_order_acq_rel) + 1;
}

std::array<std::uint64_t, kSpaceCount> nextSpaceIds() {
  std::array<std::uint64_t, kSpaceCount> ids{};
  for (auto& id : ids) {
    id = nextSpaceId();
  }
  return ids;
}

template <typename Container>
void addItems(Container& container, int n) {
  // Gives the container n more items, each holding its own default.
  container.itemAdd(n, container.getDefault());
}

}  // namespace

ezo::idx::lib::Range followingPositions(const ezo::idx::lib::Range& set, int n) {
  // For example, set {0, 5} and n 3 give {5, 3}; an empty set gives {0, n}, whatever start it
  // holds.
  const int first = set.count < 1 ? 0 : set.start + set.count;
  if (n < 1) {
    return {0, 0};
  }
  // This keeps first + n within int, so the last reserved position cannot overflow.
  ezo::checkLessOrEqual("n", n, std::numeric_limits<int>::max() - first);
  return {first, n};
}

ezo::idx::lib::Range reservePositions(ezo::idx::lib::Range& set, int n) {
  const ezo::idx::lib::Range reserved = followingPositions(set, n);
  if (reserved.count < 1) {
    return reserved;
  }
  // An empty set may carry a stale start; resetting it keeps the grown set starting at 0, as
  // followingPositions assumed.
  if (set.count < 1) {
    set = {0, 0};
  }
  set.count += n;
  return reserved;
}

Data::Data()
    : xprobView(std::make_shared<XpressProbView>()),
      log(std::make_shared<ezo::opt::AbstractLog>()),
      spaceIds(nextSpaceIds()),
      columns(std::make_shared<ezo::idx::lib::Range>(0, 0)),
      rows(std::make_shared<ezo::idx::lib::Range>(0, 0)),
      linRows(std::make_shared<ezo::idx::lib::AscList>()),
      linObjs(std::make_shared<ezo::idx::lib::Range>(0, 0)),
      quadRows(std::make_shared<ezo::idx::lib::AscList>()),
      quadObj(std::make_shared<ezo::idx::lib::Range>(0, 0)),
      nonlinRows(std::make_shared<ezo::idx::lib::AscList>()),
      nonlinObj(std::make_shared<ezo::idx::lib::Range>(0, 0)),
      sosSets(std::make_shared<ezo::idx::lib::Range>(0, 0)),
      indicators(std::make_shared<ezo::idx::lib::Range>(0, 0)),
      linkAttribs(std::make_shared<LinkAttribs>()),
      initialValues(std::make_shared<DoubleContainer>()),
      columnBasis(std::make_shared<IntContainer>()),
      priorities(std::make_shared<DoubleContainer>()),
      rowBasis(std::make_shared<IntContainer>()),
      columnInfeasible(std::make_shared<IntContainer>()),
      rowInfeasible(std::make_shared<IntContainer>()) {}

Data::~Data() = default;

bool Data::hasObjective() const {
  return linObjs->size() > 0 || quadObj->size() > 0 || nonlinObj->size() > 0;
}

bool Data::isLinearOnly() const {
  return quadRows->size() == 0 && quadObj->size() == 0 && !hasNonlinearTerms();
}

bool Data::hasNonlinearTerms() const {
  return nonlinRows->size() > 0 || nonlinObj->size() > 0;
}

ezo::idx::lib::Range Data::reserveColumns(int n) {
  const ezo::idx::lib::Range reserved = reservePositions(*columns, n);
  // Each per-column container gets n items so it keeps one item per column.
  addItems(*initialValues, n);
  addItems(*columnBasis, n);
  addItems(*priorities, n);
  addItems(*columnInfeasible, n);
  return reserved;
}

ezo::idx::lib::Range Data::reserveRows(int n) {
  const ezo::idx::lib::Range reserved = reservePositions(*rows, n);
  // Every row reserved here counts as linear, whichever caller reserves it.
  linRows->add(reserved);
  addItems(*rowBasis, n);
  addItems(*rowInfeasible, n);
  return reserved;
}

}  // namespace dvn
