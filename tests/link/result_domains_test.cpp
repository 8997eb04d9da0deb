/*
 * Checks the three result domains, each a dictionary from fixed ids to containers over a shared
 * problem state: VarDomain for columns, LinConstrDomain for linear rows and ObjDomain for one
 * objective. Each test builds a small model through the ResultTest fixture and may script an
 * optimisation. It then asks a domain for its ids, tags and containers and reads them back against
 * the scripted values. A domain looks at the state on each container request, so the state can
 * change after the domain is built. The domains do not keep the state alive: once it is released,
 * the containers they hand out are absent.
 */
#include "dvn/solver/result_domains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dvn/solver/solution_containers.h"
#include "ezo/attr/container.h"
#include "ezo/attr/view/list_of_container.h"
#include "result_fixture.h"

namespace {

using dvn::LinConstrDomain;
using dvn::ObjDomain;
using dvn::VarDomain;
using dvn_test::expectInjectedFailure;
using dvn_test::injectFailure;
using ezo::attr::BaseContainer;
using ezo::attr::Container;

// Context number 2 of the "ezo:context" tag, which the callback test expects to read through the
// callback view just like number 1.
constexpr ezo::Id kIntSolContext{"ezo:context", 2};

// Copies the dictionary's id list into a vector so a whole id set can be compared in one
// EXPECT_EQ.
std::vector<int> idsOf(const ezo::attr::AbstractContainerDict& dict) {
  const ezo::idx::List ids = dict.ids();
  std::vector<int> values;
  for (int k = 0; k < ids.size(); ++k) {
    values.push_back(ids.at(k));
  }
  return values;
}

// The dictionary keeps no names, and the tag of every id of its id space is as expected.
void expectTags(const ezo::attr::AbstractContainerDict& dict, const std::vector<int>& tags) {
  // Entry k of tags is the expected tag of id k, so the lists passed in run past the domain's last
  // id and give 0, the tag of an absent container, for the ids it does not serve.
  for (int id = 0; id < static_cast<int>(tags.size()); ++id) {
    EXPECT_EQ(dict.container(id).tag(), tags[static_cast<std::size_t>(id)]) << "id " << id;
  }
  // Id 5 is served by all three domains, so even a served id has no name; lookups by name find
  // nothing and yield an absent container.
  EXPECT_FALSE(dict.name(5).has_value());
  EXPECT_FALSE(dict.id("ezo:primal").has_value());
  EXPECT_FALSE(dict.has("ezo:primal"));
  EXPECT_EQ(dict.container("ezo:primal").tag(), 0);
}

// The container a variant holds, as the class the domain is expected to make.
template <typename C>
std::shared_ptr<const C> held(const BaseContainer& variant) {
  // dynamic_pointer_cast gives null when the variant holds another class, which callers catch with
  // ASSERT_NE before using the result.
  return std::dynamic_pointer_cast<const C>(variant.shared());
}

template <typename T>
std::vector<T> allValues(const BaseContainer& variant) {
  // Reads every item at value position 0 through a typed view; T is the value type the test
  // expects the container to hold.
  return Container<T>(variant).getAll(0);
}

class DomainTest : public dvn_test::ResultTest {
 protected:
  // Reserving a position in the linear objective set is all the domain needs to see a linear
  // objective; calling this twice leaves two, which makes the objective ambiguous.
  void addLinearObjective() { dvn::reservePositions(*data->linObjs, 1); }
  // A problem handle for the callback view to point at, as a context callback would.
  void enterCallback() {
    // A second problem started on its own, so values set on it differ from the main problem's; the
    // domain reads it through the view in a callback context.
    callbackProblem = std::make_shared<dvn::XpressProb>();
    callbackProblem->start();
    data->xprobView->setProb(callbackProblem->handle());
  }

  // Kept as a member so the callback problem lives as long as the view points at its handle.
  std::shared_ptr<dvn::XpressProb> callbackProblem;
};

// ---------------------------------------------------------------------------------------------
// Variables
// ---------------------------------------------------------------------------------------------

TEST_F(DomainTest, VariableDomainHandsOutItsFiveContainers) {
  addColumns(3);
  VarDomain domain(data);
  EXPECT_EQ(domain.size(), 5);
  // Five ids, 5 to 9; ids 4, 10, -1 and 13 fall on either side and are not served.
  EXPECT_EQ(idsOf(domain), (std::vector<int>{5, 6, 7, 8, 9}));
  for (int id : {4, 10, -1, 13}) {
    EXPECT_FALSE(domain.has(id)) << id;
  }
  // Three ids carry tag 2 and two carry tag 1, the same split as the three int and two double
  // containers read below; every other id is 0.
  expectTags(domain, {0, 0, 0, 0, 0, 2, 2, 1, 1, 2, 0, 0, 0, 0});

  // The host's basis statuses and the infeasibility marks are the problem state's own.
  EXPECT_EQ(domain.container(dvn::kVarBasisIn).shared(), data->columnBasis);
  EXPECT_EQ(domain.container(dvn::kVarInfeasible).shared(), data->columnInfeasible);
  // A write through the domain's container shows up in the state's own container, so both are the
  // same object.
  Container<int>(domain.container(dvn::kVarInfeasible)).set(1, 1, 0);
  EXPECT_EQ(data->columnInfeasible->get(1, 0), 1);

  // Each cast checks the class the domain builds for an id; a wrong class gives null and stops the
  // test at the ASSERT.
  const auto pool = held<dvn::PoolSolutionContainer>(domain.container(dvn::kVarPoolValues));
  ASSERT_NE(pool, nullptr);
  const auto redCosts = held<dvn::SolutionContainer>(domain.container(dvn::kVarReducedCost));
  ASSERT_NE(redCosts, nullptr);
  EXPECT_EQ(redCosts->kind(), dvn::kReducedCosts);
  const auto basis = held<dvn::BasisSolutionContainer>(domain.container(dvn::kVarBasisOut));
  ASSERT_NE(basis, nullptr);
  EXPECT_EQ(basis->side(), dvn::kColumnBasis);
  // Every request makes a new container.
  EXPECT_NE(domain.container(dvn::kVarReducedCost).shared(), redCosts);
}

TEST_F(DomainTest, VariableDomainReadsTheSolveThroughItsContainers) {
  addColumns(3);
  addLinearRows("L");
  xprs_test::Run run;
  run.x = std::vector<double>{1.0, 2.0, 3.0};
  run.redCosts = std::vector<double>{0.5, 0.0, -0.5};
  run.colBasis = std::vector<int>{1, 0, 3};
  run.rowBasis = std::vector<int>{1};
  optimise(run);
  VarDomain domain(data);
  EXPECT_EQ(allValues<double>(domain.container(dvn::kVarPoolValues)), *run.x);
  EXPECT_EQ(allValues<double>(domain.container(dvn::kVarReducedCost)), *run.redCosts);
  // Column statuses 1, 0 and 3 become 3, 1 and 4 by the table basisStatusFromXpress uses.
  EXPECT_EQ(allValues<int>(domain.container(dvn::kVarBasisOut)), (std::vector<int>{3, 1, 4}));
}

// ---------------------------------------------------------------------------------------------
// Linear constraints
// ---------------------------------------------------------------------------------------------

TEST_F(DomainTest, ConstraintDomainServesAllRowsWhileEveryRowIsLinear) {
  addColumns(1);
  addLinearRows("LGE");
  LinConstrDomain domain(data);
  EXPECT_EQ(domain.size(), 5);
  EXPECT_EQ(idsOf(domain), (std::vector<int>{3, 4, 5, 6, 7}));
  // Tags 2, 2, 1, 1, 2 for ids 3 to 7, the same pattern as the variable domain's ids 5 to 9.
  expectTags(domain, {0, 0, 0, 2, 2, 1, 1, 2, 0, 0});

  EXPECT_EQ(domain.container(dvn::kRowBasisIn).shared(), data->rowBasis);
  EXPECT_EQ(domain.container(dvn::kRowInfeasible).shared(), data->rowInfeasible);
  const auto slacks = held<dvn::SolutionContainer>(domain.container(dvn::kRowSlack));
  ASSERT_NE(slacks, nullptr);
  EXPECT_EQ(slacks->kind(), dvn::kSlacks);
  // With every row linear, the slack container covers all three rows.
  EXPECT_EQ(slacks->itemCount(), 3);
  const auto duals = held<dvn::SolutionContainer>(domain.container(dvn::kRowDual));
  ASSERT_NE(duals, nullptr);
  EXPECT_EQ(duals->kind(), dvn::kDuals);
  const auto basis = held<dvn::BasisSolutionContainer>(domain.container(dvn::kRowBasisOut));
  ASSERT_NE(basis, nullptr);
  EXPECT_EQ(basis->side(), dvn::kRowBasis);
}

TEST_F(DomainTest, ConstraintDomainSeesOnlyTheLinearRowsAmongOthers) {
  addColumns(1);
  addLinearRows("LL");  // rows 0 and 1
  addOtherRows(2);      // rows 2 and 3
  addLinearRows("G");   // row 4
  xprs_test::Run run;
  run.x = std::vector<double>{0.0};
  run.slacks = std::vector<double>{10.0, 11.0, 12.0, 13.0, 14.0};
  run.duals = std::vector<double>{-10.0, -11.0, -12.0, -13.0, -14.0};
  run.colBasis = std::vector<int>{1};
  // The linear rows 0, 1 and 4 report 0, 1 and 2; the statuses of rows 2 and 3 are not seen by the
  // domain.
  run.rowBasis = std::vector<int>{0, 1, 1, 1, 2};
  optimise(run);
  LinConstrDomain domain(data);

  const BaseContainer slacks = domain.container(dvn::kRowSlack);
  EXPECT_EQ(slacks.tag(), 1);
  EXPECT_EQ(slacks.itemCount(), 3);
  EXPECT_EQ(Container<double>(slacks).get(2, 0), 14.0);  // row linRows[2] = 4
  // Only linear rows 0, 1 and 4 are listed, so the values 12 and 13 of the other rows are skipped.
  EXPECT_EQ(allValues<double>(slacks), (std::vector<double>{10.0, 11.0, 14.0}));
  EXPECT_EQ(allValues<double>(domain.container(dvn::kRowDual)),
            (std::vector<double>{-10.0, -11.0, -14.0}));
  // 'L' at status 0 is at its upper limit, 'G' at status 2 at its lower limit.
  const BaseContainer basis = domain.container(dvn::kRowBasisOut);
  EXPECT_EQ(basis.tag(), 2);
  // Row 1 at status 1 takes the plain code 3, giving 2, 3, 1 for rows 0, 1 and 4.
  EXPECT_EQ(allValues<int>(basis), (std::vector<int>{2, 3, 1}));

  // The shared per-row containers are seen through the linear rows too; writes reach the state.
  const BaseContainer marks = domain.container(dvn::kRowInfeasible);
  EXPECT_EQ(marks.tag(), 2);
  using IntRows = ezo::attr::view::ListOfContainer<Container<int>>;
  // The marks come as a list view of the state's int container, picked at the linear rows.
  EXPECT_NE(held<IntRows>(marks), nullptr);
  ASSERT_EQ(marks.itemCount(), 3);
  // Item 2 of the view is row 4, so the 1 lands at the last of the state's five rows.
  Container<int>(marks).set(2, 1, 0);
  EXPECT_EQ(data->rowInfeasible->getAll(0), (std::vector<int>{0, 0, 0, 0, 1}));
}

// ---------------------------------------------------------------------------------------------
// Objectives
// ---------------------------------------------------------------------------------------------

TEST_F(DomainTest, ObjectiveDomainReadsValueAndBoundOfTheProblemWhenRead) {
  addLinearObjective();
  ObjDomain domain(data, dvn::kLinearObjectives, nullptr);
  EXPECT_EQ(domain.size(), 2);
  EXPECT_EQ(idsOf(domain), (std::vector<int>{5, 6}));
  expectTags(domain, {0, 0, 0, 0, 0, 1, 1, 0, 0});

  // Both containers are built before the attributes are set, so the values below show they read
  // the problem at each get.
  const Container<double> value(domain.container(dvn::kObjValue));
  const Container<double> bound(domain.container(dvn::kObjBound));
  EXPECT_EQ(value.itemCount(), 1);
  EXPECT_EQ(value.valueCount(), 1);
  xprs_test::setDblAttrib(prob(), XPRS_ATTR_OBJECTIVE, 12.5);
  xprs_test::setDblAttrib(prob(), XPRS_ATTR_BESTBOUND, 11.0);
  // Set so that a read of the callback attribute outside a callback would show up as -1.
  xprs_test::setDblAttrib(prob(), XPRS_ATTR_CALLBACKOBJECTIVE, -1.0);
  EXPECT_EQ(value.get(0, 0), 12.5);
  EXPECT_EQ(bound.get(0, 0), 11.0);

  // The optimiser's infinities.
  xprs_test::setDblAttrib(prob(), XPRS_ATTR_OBJECTIVE, 1e20);
  xprs_test::setDblAttrib(prob(), XPRS_ATTR_BESTBOUND, -1e25);
  // 1e20 and -1e25 both come back as infinities, covering the optimiser's infinity itself and a
  // value past it on the negative side.
  EXPECT_EQ(value.get(0, 0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(bound.get(0, 0), -std::numeric_limits<double>::infinity());

  // Only the next XPRSgetdblattrib call fails, and the read passes that failure up as an
  // XpressException.
  injectFailure("XPRSgetdblattrib");
  expectInjectedFailure([&] { value.get(0, 0); }, "XPRSgetdblattrib");
}

TEST_F(DomainTest, ObjectiveDomainInACallbackReadsTheCallbacksProblem) {
  addLinearObjective();
  enterCallback();
  xprs_test::setDblAttrib(callbackProblem->handle(), XPRS_ATTR_CALLBACKOBJECTIVE, 3.0);
  xprs_test::setDblAttrib(callbackProblem->handle(), XPRS_ATTR_BESTBOUND, 2.0);
  // The main problem gets other values, so a read that went to it would show 99 or 98.
  xprs_test::setDblAttrib(prob(), XPRS_ATTR_OBJECTIVE, 99.0);
  xprs_test::setDblAttrib(prob(), XPRS_ATTR_BESTBOUND, 98.0);

  // The context is the host's; the domain must not depend on it once asked.
  auto tag = std::make_unique<std::string>("ezo:context");
  auto context = std::make_unique<ezo::Id>(ezo::Id{*tag, 1});
  ObjDomain domain(data, dvn::kLinearObjectives, context.get());
  // Freeing both the Id and the string behind its tag before any read shows the domain copied what
  // it needed at construction.
  context.reset();
  tag.reset();

  EXPECT_EQ(domain.size(), 2);
  // In a callback the value is XPRS_ATTR_CALLBACKOBJECTIVE of the problem behind the view, 3.0,
  // and the bound is that problem's best bound, 2.0.
  EXPECT_EQ(Container<double>(domain.container(dvn::kObjValue)).get(0, 0), 3.0);
  EXPECT_EQ(Container<double>(domain.container(dvn::kObjBound)).get(0, 0), 2.0);
  // Context number 2 selects the callback view as well.
  EXPECT_EQ(ObjDomain(data, dvn::kLinearObjectives, &kIntSolContext).source(),
            ObjDomain::Source::kCallbackView);
}

TEST_F(DomainTest, ObjectiveDomainOfAnotherContextHasNothing) {
  addLinearObjective();
  // A number above 2, a negative number, another tag and a tag one letter longer are all outside
  // what the domain serves.
  for (const ezo::Id& context : {ezo::Id{"ezo:context", 3}, ezo::Id{"ezo:context", -1},
                                 ezo::Id{"ezo:command", 0}, ezo::Id{"ezo:contexts", 1}}) {
    SCOPED_TRACE(std::string(context.tag) + " " + std::to_string(context.number));
    ObjDomain domain(data, dvn::kLinearObjectives, &context);
    // Such a domain serves no ids at all, rather than absent containers.
    EXPECT_EQ(domain.size(), 0);
    EXPECT_FALSE(domain.has(dvn::kObjValue));
    EXPECT_FALSE(domain.has(dvn::kObjBound));
    EXPECT_EQ(domain.ids().size(), 0);
    EXPECT_EQ(domain.container(dvn::kObjValue).tag(), 0);
    EXPECT_EQ(domain.container(dvn::kObjBound).tag(), 0);
  }
}

TEST_F(DomainTest, ObjectiveDomainNeedsExactlyOneObjectiveOfItsKind) {
  // The domains are built before any objective exists; their tags follow the objectives added
  // later because each container request looks at the state.
  ObjDomain linear(data, dvn::kLinearObjectives, nullptr);
  ObjDomain quadratic(data, dvn::kQuadraticObjective, nullptr);
  ObjDomain nonlinear(data, dvn::kNonlinearObjective, nullptr);
  auto tagsOf = [](const ObjDomain& domain) {
    return std::vector<int>{domain.container(dvn::kObjValue).tag(),
                            domain.container(dvn::kObjBound).tag()};
  };
  const std::vector<int> absent = {0, 0};
  const std::vector<int> present = {1, 1};
  EXPECT_EQ(tagsOf(linear), absent);  // no objective yet
  addLinearObjective();
  EXPECT_EQ(tagsOf(linear), present);
  EXPECT_EQ(tagsOf(quadratic), absent);
  EXPECT_EQ(tagsOf(nonlinear), absent);
  EXPECT_TRUE(quadratic.has(dvn::kObjValue));  // has() does not look at the state
  dvn::reservePositions(*data->quadObj, 1);
  EXPECT_EQ(tagsOf(quadratic), present);
  // A second linear objective makes the count two, and the linear domain's containers turn absent
  // again.
  addLinearObjective();
  EXPECT_EQ(tagsOf(linear), absent);  // several linear objectives
}

// ---------------------------------------------------------------------------------------------
// Weak references
// ---------------------------------------------------------------------------------------------

TEST_F(DomainTest, DomainsThatOutliveTheProblemStateGiveOnlyAbsentContainers) {
  addColumns(2);
  addLinearRows("LL");
  addLinearObjective();
  VarDomain variables(data);
  LinConstrDomain constraints(data);
  ObjDomain objective(data, dvn::kLinearObjectives, nullptr);
  const BaseContainer kept = variables.container(dvn::kVarReducedCost);
  const BaseContainer value = objective.container(dvn::kObjValue);
  // Dropping the test's reference releases the state, since the domains do not keep it alive.
  data.reset();

  // Sizes stay as before: the id sets are fixed, and only the containers become absent.
  EXPECT_EQ(variables.size(), 5);
  EXPECT_EQ(constraints.size(), 5);
  EXPECT_EQ(objective.size(), 2);
  for (int id = 0; id < 14; ++id) {
    EXPECT_EQ(variables.container(id).tag(), 0) << id;
    EXPECT_EQ(constraints.container(id).tag(), 0) << id;
    EXPECT_EQ(objective.container(id).tag(), 0) << id;
  }
  // A container obtained before the release reads as empty rather than failing, and a single get
  // gives 0.0.
  EXPECT_EQ(kept.itemCount(), 0);
  EXPECT_EQ(kept.valueCount(), 0);
  EXPECT_EQ(value.valueCount(), 0);
  EXPECT_EQ(Container<double>(value).get(0, 0), 0.0);
}

}  // namespace
