#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "dvn/solver/link_attribs.h"
#include "ezo/attr/lib/optional_container.h"
#include "ezo/idx/lib/asc_list.h"
#include "ezo/idx/lib/range.h"
#include "ezo/opt/abstract_context_handler.h"
#include "ezo/opt/abstract_log.h"

namespace dvn {

class XpressProb;
class XpressProbView;
class XpressSolPool;
class XpressSolEnum;

// Index of each adder kind's output space in Data::spaceIds.
enum SpaceKind : std::size_t {
  kVariableSpace = 0,
  kLinConstraintSpace = 1,
  kLinObjectiveSpace = 2,
  kQuadConstraintSpace = 3,
  kQuadObjectiveSpace = 4,
  kNonlinConstraintSpace = 5,
  kNonlinObjectiveSpace = 6,
  kSosSpace = 7,
  kIndicatorSpace = 8,
  kSpaceCount = 9,
};

// The n positions that follow the end of set, from 0 when set is empty; Range(0, 0) when n is
// below 1. Positions are ints: a count that would run past the largest one is refused.
ezo::idx::lib::Range followingPositions(const ezo::idx::lib::Range& set, int n);
// Hands out followingPositions(set, n) and grows set by them.
ezo::idx::lib::Range reservePositions(ezo::idx::lib::Range& set, int n);

// Everything the link knows about the model it builds and solves. The solver owns it; everything
// handed to the host holds only a weak pointer, so it stops working rather than dangles once the
// solver is gone. The members are read and written directly; the adders take `mutex` around
// their work on the problem. The members are declared in the order they are built and released.
class Data {
 public:
  using DoubleContainer = ezo::attr::lib::OptionalContainer<double, std::vector<double>>;
  using IntContainer = ezo::attr::lib::OptionalContainer<int, std::vector<int>>;

  Data();
  ~Data();
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;

  // Whether any of the linear, quadratic or nonlinear objectives holds an index.
  bool hasObjective() const;
  // Whether there are neither quadratic nor nonlinear rows or objectives.
  bool isLinearOnly() const;
  bool hasNonlinearTerms() const;

  // Reserves n new column positions and gives every per-column container n more items; a count
  // below 1 reserves nothing and gives Range(0, 0).
  ezo::idx::lib::Range reserveColumns(int n);
  // Reserves n new row positions, records them as linear rows and gives every per-row container
  // n more items; a count below 1 reserves nothing and gives Range(0, 0).
  ezo::idx::lib::Range reserveRows(int n);

  std::shared_ptr<XpressProb> xprob;
  // Points at the optimiser's problem only while a context callback runs.
  std::shared_ptr<XpressProbView> xprobView;
  std::shared_ptr<XpressSolPool> solPool;
  std::shared_ptr<XpressSolEnum> solEnum;
  std::shared_ptr<ezo::opt::AbstractLog> log;
  std::shared_ptr<ezo::opt::AbstractContextHandler> contextHandler;
  // One id per adder kind (SpaceKind), unique within the process; 0 never names a space.
  std::array<std::uint64_t, kSpaceCount> spaceIds{};
  // Optimiser positions: columns and rows always start at 0.
  std::shared_ptr<ezo::idx::lib::Range> columns;
  std::shared_ptr<ezo::idx::lib::Range> rows;
  std::shared_ptr<ezo::idx::lib::AscList> linRows;
  std::shared_ptr<ezo::idx::lib::Range> linObjs;
  std::shared_ptr<ezo::idx::lib::AscList> quadRows;
  std::shared_ptr<ezo::idx::lib::Range> quadObj;
  std::shared_ptr<ezo::idx::lib::AscList> nonlinRows;
  std::shared_ptr<ezo::idx::lib::Range> nonlinObj;
  std::shared_ptr<ezo::idx::lib::Range> sosSets;
  std::shared_ptr<ezo::idx::lib::Range> indicators;
  std::mutex mutex;
  std::shared_ptr<LinkAttribs> linkAttribs;
  // Supplied by the host: one item per column, except rowBasis with one per row of every kind.
  std::shared_ptr<DoubleContainer> initialValues;
  std::shared_ptr<IntContainer> columnBasis;
  std::shared_ptr<DoubleContainer> priorities;
  std::shared_ptr<IntContainer> rowBasis;
  // Infeasibility marks written by a solve: one item per column, one per row.
  std::shared_ptr<IntContainer> columnInfeasible;
  std::shared_ptr<IntContainer> rowInfeasible;
};

}  // namespace dvn
