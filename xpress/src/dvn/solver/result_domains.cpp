/*
 * Implements the three result domains, which expose solve results per variable, per linear
 * constraint and per objective. Each call first locks the shared problem state and returns an
 * absent container if the state is gone. Variable and row containers are either the problem
 * state's own containers (input basis, infeasibility marks) or new ones built around it. Row
 * containers are re-indexed onto the linear rows whenever rows of other kinds exist. An objective
 * container reads one optimiser attribute, from the problem or from the callback view chosen when
 * the domain was built.
 */
#include "dvn/solver/result_domains.h"

#include <utility>

#include "dvn/solver/data.h"
#include "dvn/solver/solution_containers.h"
#include "dvn/xpress/control_items.h"
#include "dvn/xpress/double_values.h"
#include "dvn/xpress/xpress_prob.h"
#include "ezo/attr/item.h"
#include "ezo/attr/view/list_of_container.h"
#include "ezo/attr/view/single_item_container.h"

namespace dvn {

namespace {

constexpr ezo::Tag kContextTag = "ezo:context";
constexpr int kContextCount = 3;

// The container the domains wrap per row seen through the linear rows: item k is row
// linRows[k]. The tag stays that of the inner container.
template <typename T>
ezo::attr::BaseContainer throughRows(const ezo::attr::BaseContainer& inner,
                                     const std::shared_ptr<ezo::idx::lib::AscList>& rows) {
  using View = ezo::attr::view::ListOfContainer<ezo::attr::Container<T>>;
  // The list view maps position k to linRows[k], so the result has one item per linear row, not
  // one per row.
  return std::make_shared<View>(ezo::attr::Container<T>(inner), ezo::idx::List(rows));
}

ezo::attr::BaseContainer throughLinearRows(const ezo::attr::BaseContainer& inner,
                                           const Data& data) {
  switch (inner.tag()) {
    case ezo::kIntType:
      return throughRows<int>(inner, data.linRows);
    case ezo::kDoubleType:
      return throughRows<double>(inner, data.linRows);
    // A container of any other element type is returned unchanged and stays indexed by all rows.
    default:
      return inner;
  }
}

// The per-row container of an id over all rows of the problem; absent for other ids.
ezo::attr::BaseContainer rowContainer(const std::shared_ptr<Data>& data, int id) {
  switch (id) {
    case kRowBasisIn:
      // Input basis and infeasibility marks are the problem state's own containers, so writes
      // through them reach the state. Slack, dual and output basis are new containers built on
      // each call.
      return data->rowBasis;
    case kRowInfeasible:
      return data->rowInfeasible;
    case kRowSlack:
      return std::make_shared<SolutionContainer>(data, kSlacks);
    case kRowDual:
      return std::make_shared<SolutionContainer>(data, kDuals);
    case kRowBasisOut:
      return std::make_shared<BasisSolutionContainer>(data, kRowBasis);
    default:
      return {};
  }
}

ObjDomain::Source sourceOf(const ezo::Id* context) {
  // Null means the domain is asked outside any callback, so it reads the problem itself.
  if (context == nullptr) {
    return ObjDomain::Source::kProblem;
  }
  // Example: {"ezo:context", 2} selects the callback view, while {"ezo:context", 3}, or any other
  // tag, gives kNone and leaves the domain with no ids.
  const bool known =
      context->tag == kContextTag && context->number >= 0 && context->number < kContextCount;
  return known ? ObjDomain::Source::kCallbackView : ObjDomain::Source::kNone;
}

const std::shared_ptr<ezo::idx::lib::Range>* objectivesOf(const Data& data, ObjKind kind) {
  switch (kind) {
    case kLinearObjectives:
      return &data.linObjs;
    case kQuadraticObjective:
      return &data.quadObj;
    case kNonlinearObjective:
      return &data.nonlinObj;
  }
  // Reached only for a kind value outside the enum, which container() then treats as having no
  // objective.
  return nullptr;
}

// The optimiser's attribute behind an id: inside a callback the objective value is that of the
// callback's problem, 2003, not the last optimisation's 2118.
int objectiveAttribute(int id, ObjDomain::Source source) {
  // The best bound uses the same attribute inside and outside a callback; only the objective value
  // switches with the source.
  if (id == kObjBound) {
    return XPRS_ATTR_BESTBOUND;
  }
  return source == ObjDomain::Source::kCallbackView ? XPRS_ATTR_CALLBACKOBJECTIVE
                                                    : XPRS_ATTR_OBJECTIVE;
}

// One double attribute as a one-item container, read when the container is read, with the
// optimiser's infinities.
ezo::attr::BaseContainer attributeContainer(std::weak_ptr<XpressProbInterface> target,
                                            int attribute) {
  ezo::attr::Item<double> attrib(
      std::make_shared<Attrib<XpressProbInterface, double>>(std::move(target), attribute));
  ezo::attr::Item<double> withInfinities(std::make_shared<DoubleValuesItem>(std::move(attrib)));
  return std::make_shared<ezo::attr::view::SingleItemContainer<ezo::attr::Item<double>>>(
      std::move(withInfinities));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// VarDomain
// ---------------------------------------------------------------------------------------------

VarDomain::~VarDomain() = default;

bool VarDomain::has(int id) const {
  // Ids 5 to 9; with an id space of 14, size() gives 5 and ids() lists 5, 6, 7, 8 and 9.
  return id >= kVarBasisIn && id <= kVarBasisOut;
}

ezo::attr::BaseContainer VarDomain::container(int id) const {
  const auto data = lockData();
  if (!data) {
    return {};
  }
  switch (id) {
    case kVarBasisIn:
      return data->columnBasis;
    case kVarInfeasible:
      return data->columnInfeasible;
    case kVarPoolValues:
      return std::make_shared<PoolSolutionContainer>(data);
    case kVarReducedCost:
      return std::make_shared<SolutionContainer>(data, kReducedCosts);
    case kVarBasisOut:
      return std::make_shared<BasisSolutionContainer>(data, kColumnBasis);
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------------------------
// LinConstrDomain
// ---------------------------------------------------------------------------------------------

LinConstrDomain::~LinConstrDomain() = default;

bool LinConstrDomain::has(int id) const {
  return id >= kRowBasisIn && id <= kRowBasisOut;
}

ezo::attr::BaseContainer LinConstrDomain::container(int id) const {
  const auto data = lockData();
  if (!data) {
    return {};
  }
  ezo::attr::BaseContainer allRows = rowContainer(data, id);
  // Example: with 10 rows of which 8 are linear, the sizes differ, so a slack container over 10
  // rows is seen through the 8 linear positions. With all 10 rows linear it is returned unchanged.
  const bool onlyLinearRows = data->linRows->size() == data->rows->count;
  // An absent container, from an id this domain does not serve, is returned before any view is
  // built around it.
  if (!allRows || onlyLinearRows) {
    return allRows;
  }
  return throughLinearRows(allRows, *data);
}

// ---------------------------------------------------------------------------------------------
// ObjDomain
// ---------------------------------------------------------------------------------------------

ObjDomain::ObjDomain(std::weak_ptr<Data> data, ObjKind kind, const ezo::Id* context)
    : ResultDomain(std::move(data)), kind_(kind), source_(sourceOf(context)) {}

ObjDomain::~ObjDomain() = default;

bool ObjDomain::has(int id) const {
  // The source is fixed at construction, so a domain built in an unknown context lists no ids and
  // serves no containers.
  return source_ != Source::kNone && (id == kObjValue || id == kObjBound);
}

ezo::attr::BaseContainer ObjDomain::container(int id) const {
  const auto data = lockData();
  if (!data || !has(id)) {
    return {};
  }
  const auto* objectives = objectivesOf(*data, kind_);
  // Exactly one objective of the kind is required; with none, or with two linear objectives, the
  // container is absent.
  if (objectives == nullptr || (*objectives)->size() != 1) {
    return {};
  }
  std::weak_ptr<XpressProbInterface> target;
  // Only a weak pointer is handed on, taken from either the callback view or the problem,
  // depending on where the domain was asked.
  if (source_ == Source::kCallbackView) {
    target = data->xprobView;
  } else {
    target = data->xprob;
  }
  return attributeContainer(std::move(target), objectiveAttribute(id, source_));
}

}  // namespace dvn
