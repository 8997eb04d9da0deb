/*
 * Tests the Solver by driving its public calls and reading the journal in which xprs_test records
 * every library function reached, with its arguments. Each test starts from a solver whose Data
 * holds an unstarted XpressProb, so start, clear, solve and destruction each show their own
 * sequence of calls. The table tests call TearDown and SetUp themselves between cases, so each
 * case begins on a new solver and an emptied library state. Refusals come from injectFailure,
 * which makes one named function fail at a given call number with a given code and text.
 */
#include "dvn/solver/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvn/adder/adder.h"
#include "dvn/solver/link_attribs.h"
#include "dvn/solver/result_domains.h"
#include "dvn/xpress/xpress_exception.h"
#include "dvn/xpress/xpress_prob.h"
#include "ezo/attr/container.h"
#include "ezo/attr/item.h"
#include "ezo/exception.h"
#include "ezo/opt/solve_status.h"
#include "link_run_fixture.h"
#include "support/batch_builders.h"
#include "xprs_testapi.h"

namespace {

using dvn::Solver;

// A solver as the entry point builds it, on a fresh stand-in library.
class SolverTest : public ::testing::Test {
 protected:
  // reset() runs before the solver exists, so the journal and the init count reflect only this
  // solver. SetUp attaches Data and an XpressProb but makes no library call, which
  // NeverStartedSolverMakesNoLibraryCall depends on.
  void SetUp() override {
    xprs_test::reset();
    solver = std::make_shared<Solver>();
    solver->data = std::make_shared<dvn::Data>();
    solver->data->xprob = std::make_shared<dvn::XpressProb>();
  }
  // Releasing the last reference runs the solver's destruction sequence. The loops that call
  // TearDown then SetUp rely on this to free the previous case's library objects before reset()
  // clears the state.
  void TearDown() override { solver.reset(); }

  // Keeps only the function names, in journal order, so a test can compare whole call sequences.
  // Arguments are read separately through xprs_test::calls.
  static std::vector<std::string> functionsCalled() {
    std::vector<std::string> names;
    for (const auto& call : xprs_test::journal()) {
      names.push_back(call.function);
    }
    return names;
  }

  std::shared_ptr<Solver> solver;
};

// A non-null context id, passed where a test checks how a factory or lookup answers inside a
// context rather than with null.
const ezo::Id kContext{"ezo:context", 1};

// Both the identity strings and the trait pair are available before start, with no library call.
TEST_F(SolverTest, DescribesItself) {
  EXPECT_EQ(solver->getName(), "Xpress");
  EXPECT_EQ(solver->getId(), "dvn");
  EXPECT_EQ(solver->getTraits().first, 0);
  EXPECT_EQ(solver->getTraits().second, 6);
}

// Start initialises, creates the problem, pool and enumerator, then routes messages from all
// three. Destruction unhooks the pool, detaches it from the problem, destroys pool and enumerator
// before the problem, and frees the library last, so the init count drops back to 0.
TEST_F(SolverTest, StartMakesTheLibraryObjectsAndDestructionReleasesThemInOrder) {
  EXPECT_FALSE(solver->isStarted());
  solver->start({}, "");
  EXPECT_TRUE(solver->isStarted());
  EXPECT_EQ(functionsCalled(),
            (std::vector<std::string>{"XPRSinit", "XPRScreateprob", "XPRS_msp_create",
                                      "XPRS_mse_create", "XPRSaddcbmessage",
                                      "XPRS_msp_setcbmsghandler", "XPRS_mse_setcbmsghandler"}));
  // The empty path given to start reaches XPRSinit as a null pointer rather than an empty string.
  EXPECT_TRUE(xprs_test::calls("XPRSinit").at(0).isNull("path"));
  // Cleared so that the next comparison sees only the calls made by destruction.
  xprs_test::clearJournal();
  solver.reset();
  EXPECT_EQ(functionsCalled(),
            (std::vector<std::string>{"XPRS_msp_setcbmsghandler", "XPRS_msp_probdetach",
                                      "XPRS_mse_setcbmsghandler", "XPRS_msp_destroy",
                                      "XPRS_mse_destroy", "XPRSdestroyprob", "XPRSfree"}));
  EXPECT_EQ(xprs_test::initCount(), 0);
}

// Nothing was created, so destruction must neither destroy a handle nor call XPRSfree.
TEST_F(SolverTest, NeverStartedSolverMakesNoLibraryCall) {
  solver.reset();
  EXPECT_TRUE(xprs_test::journal().empty());
}

// With an empty category, what() renders as a colon, a space and the message, so the whole string
// is compared.
TEST_F(SolverTest, NotStartedOperationsSayHowToProceed) {
  const std::string notStarted = ": Requires model to be started first.";
  // Returns the text of an ezo::Exception, or an empty string when nothing was thrown, so a
  // missing throw shows up as a mismatch instead of ending the test.
  const auto raised = [](auto&& f) {
    try {
      f();
    } catch (const ezo::Exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(raised([&] { solver->interrupt(); }), notStarted);
  EXPECT_EQ(raised([&] { solver->solve(); }), notStarted);
  EXPECT_EQ(raised([&] { solver->enableContext({"ezo:context", 2}); }), notStarted);
}

// A start refused after the problem was made leaves nothing that a later call would trip over,
// and the library initialisation is balanced when the solver goes.
class FailedStartTest : public SolverTest, public ::testing::WithParamInterface<const char*> {};

// Each parameter fails at its first call with code 7, so start stops part way through. The solver
// must stay usable: solve refuses instead of using a missing handle, and after clear a second
// start completes the objects. The init count is 1 after both starts and 0 once the solver is
// gone.
TEST_P(FailedStartTest, LeavesABalancedUsableSolver) {
  xprs_test::injectFailure(GetParam(), 1, 7, "refused");
  EXPECT_THROW(solver->start({}, ""), dvn::XpressException);
  // Only some of the failing steps come before the pool or the enumerator exists, so solve is
  // checked only when one of them is missing.
  if (!solver->data->solPool || !solver->data->solEnum) {
    EXPECT_THROW(solver->solve(), ezo::Exception);
  }
  solver->clear();
  // A second start finishes what the first began.
  solver->start({}, "");
  EXPECT_NE(solver->data->solPool, nullptr);
  EXPECT_NE(solver->data->solEnum, nullptr);
  EXPECT_EQ(xprs_test::initCount(), 1);
  solver.reset();
  EXPECT_EQ(xprs_test::initCount(), 0);
}

// The four steps after XPRSinit at which start can fail; a refused XPRSinit is covered by
// FailedInitialisationIsReported.
INSTANTIATE_TEST_SUITE_P(Steps, FailedStartTest,
                         ::testing::Values("XPRScreateprob", "XPRS_msp_create", "XPRS_mse_create",
                                           "XPRSaddcbmessage"));

// A host drives start and clear, one library call refused on its first try, and then solves:
// every message of the problem, the pool and the enumerator reaches its log exactly once.
struct LifecycleCase {
  // A label printed with every failure of the case.
  const char* what;
  const char* refused;  // refused at its call number `call`, so step `failing` raises; null: none
  // "start", "clear", or "host": start or clear, as isStarted() tells a host to.
  std::vector<std::string> steps;
  // The call number of `refused` that fails. With 1 the first start is refused. With 2 the first
  // start succeeds and the call made by a later step fails.
  int call = 1;
  // Index into steps of the step that must throw. For {start, clear, start} with call 2, index 1
  // is the clear that makes the pool or the enumerator again.
  std::size_t failing = 0;
};

class LifecycleTest : public SolverTest {
 protected:
  // "host" becomes clear when the solver reports itself started and start otherwise, then recurses
  // once with that step.
  void run(const std::string& step) {
    if (step == "host") {
      run(solver->isStarted() ? "clear" : "start");
    } else if (step == "start") {
      solver->start({}, "");
    } else {
      solver->clear();
    }
  }

  // Solves with a message from the problem, then lets the pool and the enumerator speak; the log
  // lines these messages became, in order.
  std::vector<std::string> messagesAfterSolving() {
    // RecordingLog keeps every line written, so a message delivered through two handlers would
    // appear twice.
    const auto log = std::make_shared<dvn_test::RecordingLog>();
    solver->setLog(log);
    XPRSprob prob = solver->data->xprob->handle();
    xprs_test::setScriptedOnly(prob);
    // Scripted so that one message from the problem is emitted during XPRSoptimize.
    xprs_test::scriptMessages(prob, "XPRSoptimize", {{.text = "Problem says\n"}});
    solver->solve();
    // The pool and the enumerator speak on their own handles after the solve, so their handlers
    // must still route to the solver's log.
    xprs_test::emitMessage(solver->data->solPool->handle(), "Pool says\n", 1, 0);
    xprs_test::emitMessage(solver->data->solEnum->handle(), "Enumerator says\n", 1, 0);
    std::vector<std::string> lines;
    // Keeps only the three test messages and drops any other log output the solve produced.
    std::copy_if(log->entries.begin(), log->entries.end(), std::back_inserter(lines),
                 [](const std::string& line) { return line.find(" says") != std::string::npos; });
    return lines;
  }
};

// Every case ends in a started solver, then one solve, and must log each of the three messages
// exactly once.
TEST_F(LifecycleTest, EveryMessageReachesTheLogOnceWhateverTheHostDid) {
  const std::vector<LifecycleCase> cases = {
      {"second start", nullptr, {"start", "start"}},
      {"start after the problem's callback was refused", "XPRSaddcbmessage", {"start", "start"}},
      {"start after the pool's handler was refused",
       "XPRS_msp_setcbmsghandler",
       {"start", "start"}},
      {"start after the enumerator's handler was refused",
       "XPRS_mse_setcbmsghandler",
       {"start", "start"}},
      {"start after the pool was refused", "XPRS_msp_create", {"start", "start"}},
      {"clear", nullptr, {"start", "clear"}},
      {"clear twice, then start", nullptr, {"start", "clear", "clear", "start"}},
      {"clear before start", nullptr, {"clear", "start"}},
      {"host after the problem was refused", "XPRScreateprob", {"start", "host"}},
      {"host after the pool was refused", "XPRS_msp_create", {"start", "host"}},
      {"host after the enumerator was refused", "XPRS_mse_create", {"start", "host"}},
      {"host after the problem's callback was refused", "XPRSaddcbmessage", {"start", "host"}},
      {"host after the pool's handler was refused",
       "XPRS_msp_setcbmsghandler",
       {"start", "host", "host"}},
      {"start after a clear could not renew the pool",
       "XPRS_msp_create",
       {"start", "clear", "start"},
       2,
       1},
      {"start after a clear could not renew the enumerator",
       "XPRS_mse_create",
       {"start", "clear", "start"},
       2,
       1},
  };
  // One write per message, in the order they were emitted. A handler registered twice would add a
  // second write of the same text.
  const std::vector<std::string> once = {"write(Problem says\n)", "write(Pool says\n)",
                                         "write(Enumerator says\n)"};
  for (const auto& c : cases) {
    // Replaces the solver and resets the library state, so no handler or object from the previous
    // case survives.
    TearDown();
    SetUp();
    if (c.refused != nullptr) {
      xprs_test::injectFailure(c.refused, c.call, 7, "refused");
    }
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // Only the step named by `failing` may throw. Every other step, including the ones after the
      // refusal, must succeed.
      if (c.refused != nullptr && i == c.failing) {
        EXPECT_THROW(run(c.steps[i]), dvn::XpressException) << c.what;
      } else {
        EXPECT_NO_THROW(run(c.steps[i])) << c.what << ", step " << i;
      }
    }
    // An unstarted solver cannot be solved, so the failure is recorded and the next case runs.
    if (!solver->isStarted()) {
      ADD_FAILURE() << c.what << ": not started";
      continue;
    }
    std::vector<std::string> lines;
    EXPECT_NO_THROW(lines = messagesAfterSolving()) << c.what;
    EXPECT_EQ(lines, once) << c.what;
    // The current problem must hold exactly one message callback, so a repeated or resumed start
    // must not add a second one.
    EXPECT_EQ(xprs_test::callbacks(solver->data->xprob->handle()).message.size(), 1u) << c.what;
  }
}

// A loaded model, then a clear refused at one of its library calls, then what the host does next:
// the old problem is gone from the first call on, so whatever step was refused, nothing of the
// old model may stay in the link's counts, its pool or its enumerator beside the new problem.
class RefusedClearOfALoadedModelTest : public LifecycleTest {
 protected:
  // Five columns, three rows and an objective, with initial values, priorities and link options.
  void loadOldModel() {
    // Fills every per-model record that clear must empty: counts, initial values, priorities, link
    // options and pool settings and solutions.
    solver->start({}, "");
    // Adders and domains are keyed by the space ids that Data assigns, so the variable space is
    // read from there.
    const auto space = solver->data->spaceIds[dvn::kVariableSpace];
    solver->createVariableAdder("ezo:interval_domain", nullptr)
        ->add(support::VariableBatchBuilder::continuous(5, 0.0, 10.0)
                  .initial({1, 2, 3, 4, 5})
                  .priorities({1, 2, 3, 4, 5})
                  .build());
    // The sum of x0 to x4 with constant -10, used for three bounded rows and for the objective.
    const Part sum{{0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, -10.0};
    solver->createConstraintAdder("ezo:linear_function", "ezo:static_bounded_domain", nullptr)
        ->add(Builder(Fn::kLinear, Dom::kStaticBounded)
                  .linearParts(space, {sum, sum, sum})
                  .types({1, 1, 1})
                  .build());
    solver->createConstraintAdder("ezo:linear_function", "ezo:sense_domain", nullptr)
        ->add(Builder(Fn::kLinear, Dom::kSense).linearParts(space, {sum}).types({0}).build());
    // Each link option gets one value at index 0, so expectNoModel can check that clear emptied
    // them.
    solver->data->linkAttribs->loadmipsol->set(1, 0);
    solver->data->linkAttribs->advbasis->set(1, 0);
    // Both pool options move away from the library defaults, 0 and -1, which the fresh pool must
    // show again.
    setOption("solnpoolDupPolicy", 2);
    setOption("solnpoolcullobj", 3);
    // Two solutions, so that the variable domain serves the pool's values.
    for (const double k : {1.0, 2.0}) {
      // Solutions with every value equal to k and objective 5k, so 5 and then 10.
      xprs_test::addPoolSolution(solver->data->solPool->handle(), {k, k, k, k, k}, 5.0 * k);
    }
  }

  // Sets an int in the "dvn" attribute set at index 0; option reads the same item back.
  void setOption(const char* name, int value) {
    ezo::attr::Item<int>(solver->createAttribs("dvn", nullptr)->item(name)).set(value, 0);
  }

  int option(const char* name) const {
    return ezo::attr::Item<int>(solver->createAttribs("dvn", nullptr)->item(name)).get(0);
  }

  // max 3x + 2y, x + y <= 4, x in [0, 3], y in [0, 10]: 3x + 2y = 2(x + y) + x <= 8 + 3, reached
  // only at (3, 1). The objective's space, for reading its value.
  std::uint64_t loadNewModel() {
    const auto space = solver->data->spaceIds[dvn::kVariableSpace];
    solver->createVariableAdder("ezo:interval_domain", nullptr)
        ->add(support::VariableBatchBuilder::continuous(2, 0.0, 10.0).upper({3.0, 10.0}).build());
    solver->createConstraintAdder("ezo:linear_function", "ezo:static_bounded_domain", nullptr)
        ->add(Builder(Fn::kLinear, Dom::kStaticBounded)
                  .linearParts(space, {{{0, 1}, {1.0, 1.0}, -4.0}})
                  .types({1})
                  .build());
    const auto objective =
        solver->createConstraintAdder("ezo:linear_function", "ezo:sense_domain", nullptr);
    objective->add(Builder(Fn::kLinear, Dom::kSense)
                       .linearParts(space, {{{0, 1}, {3.0, 2.0}, 0.0}})
                       .types({1})
                       .build());
    // The objective's own space, used later to read its value from the constraint domain.
    return objective->space();
  }

  void expectNoModel(const std::string& what) const {
    const dvn::Data& data = *solver->data;
    // The column, row and linear-objective sets must all be back to zero entries.
    for (const auto* set : {data.columns.get(), data.rows.get(), data.linObjs.get()}) {
      EXPECT_EQ(set->count, 0) << what;
    }
    EXPECT_EQ(data.linRows->size(), 0) << what;
    EXPECT_EQ(data.initialValues->itemCount(), 0) << what;
    EXPECT_EQ(data.priorities->itemCount(), 0) << what;
    EXPECT_EQ(data.rowBasis->itemCount(), 0) << what;
    EXPECT_EQ(data.linkAttribs->loadmipsol->valueCount(), 0) << what;
    EXPECT_EQ(data.linkAttribs->advbasis->valueCount(), 0) << what;
  }

  // The pool and the enumerator of the old model are gone, and the new ones have the library's
  // defaults and no solutions.
  void expectNoPoolOrEnumeratorState(const std::string& what) const {
    const dvn::Data& data = *solver->data;
    // Asserted because both handles are dereferenced just below.
    ASSERT_TRUE(data.solPool && data.solEnum) << what;
    // Exactly one pool and one enumerator are live in the library, the ones Data holds, so the old
    // ones were destroyed and none leaked.
    EXPECT_EQ(xprs_test::pools(), std::vector<XPRSsolpool>{data.solPool->handle()}) << what;
    EXPECT_EQ(xprs_test::enumerators(), std::vector<XPRSsolenum>{data.solEnum->handle()}) << what;
    EXPECT_EQ(option("solnpoolDupPolicy"), 0) << what;
    EXPECT_EQ(option("solnpoolcullobj"), -1) << what;
    EXPECT_TRUE(xprs_test::poolSolutions(data.solPool->handle()).empty()) << what;
  }

  using Builder = support::ConstraintBatchBuilder;
  using Part = Builder::LinearPart;
  using Fn = Builder::Function;
  using Dom = Builder::Domain;
};

// Six refused functions times three next steps give 18 cases. Each loads the old model, has clear
// refused, and then must load and solve the new model as if nothing came before.
TEST_F(RefusedClearOfALoadedModelTest, TheNextModelIsLoadedAndSolvedAlone) {
  const std::vector<const char*> refusals = {
      "XPRScreateprob",   "XPRS_msp_create",          "XPRS_mse_create",
      "XPRSaddcbmessage", "XPRS_msp_setcbmsghandler", "XPRS_mse_setcbmsghandler"};
  for (const char* refused : refusals) {
    for (const std::string next : {"start", "clear", "host"}) {
      const std::string what = std::string(refused) + " refused, then " + next;
      TearDown();
      SetUp();
      loadOldModel();
      // Call 1 counts from the injection, so the call refused is the first one that clear makes to
      // this function.
      xprs_test::injectFailure(refused, 1, 7, "refused");
      EXPECT_THROW(solver->clear(), dvn::XpressException) << what;
      // The step after the refused clear must succeed whatever it is, including "host", which
      // picks clear or start from isStarted().
      EXPECT_NO_THROW(run(next)) << what;
      expectNoModel(what);
      if (!solver->isStarted()) {
        ADD_FAILURE() << what << ": not started";
        continue;
      }

      std::uint64_t objectiveSpace = 0;
      // A throwing load is recorded as a failure so that the remaining cases still run.
      try {
        objectiveSpace = loadNewModel();
      } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
        continue;
      }
      expectNoPoolOrEnumeratorState(what);
      // Before its first solve the new model has no values, as on a fresh solver.
      const ezo::attr::Container<double> values(
          solver->getVariableDomain(solver->data->spaceIds[dvn::kVariableSpace], nullptr)
              .domain.container(dvn::kVarPoolValues));
      EXPECT_EQ(values.valueCount(), 0) << what;
      const auto model = xprs_test::model(solver->data->xprob->handle());
      EXPECT_EQ(solver->data->columns->count, 2) << what;
      EXPECT_EQ(model.columns.size(), 2u) << what;
      EXPECT_EQ(solver->data->rows->count, 1) << what;
      EXPECT_EQ(model.rows.size(), 1u) << what;
      EXPECT_EQ(solver->data->initialValues->itemCount(), 2) << what;
      EXPECT_EQ(solver->data->rowBasis->itemCount(), 1) << what;
      // The new model has a solution. Its objective is 3*3 + 2*1 = 11, at x = 3 and y = 1, read
      // back at indices 0 and 1.
      EXPECT_EQ(solver->solve(), ezo::opt::SolveStatus::kSolution) << what;
      const ezo::attr::Container<double> objective(
          solver->getConstraintDomain(objectiveSpace, nullptr).domain.container(dvn::kObjValue));
      EXPECT_NEAR(objective.get(0, 0), 11.0, 1e-9) << what;
      std::vector<double> x(2);
      solver->data->xprob->getSolution(x.data(), 0, 1);
      EXPECT_NEAR(x[0], 3.0, 1e-9) << what;
      EXPECT_NEAR(x[1], 1.0, 1e-9) << what;
    }
  }
}

// With nothing created, clear makes no library call and makes no pool or enumerator.
TEST_F(SolverTest, ClearOfASolverNeverStartedMakesNoLibraryCall) {
  solver->clear();
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_FALSE(solver->isStarted());
  EXPECT_EQ(solver->data->solPool, nullptr);
  EXPECT_EQ(solver->data->solEnum, nullptr);
}

// XPRSinit fails with code 3. The solver stays unstarted, and the failed initialisation must not
// leave an init for destruction to balance.
TEST_F(SolverTest, FailedInitialisationIsReported) {
  xprs_test::injectFailure("XPRSinit", 1, 3, "no licence");
  EXPECT_THROW(solver->start({}, ""), dvn::XpressException);
  EXPECT_FALSE(solver->isStarted());
  solver.reset();
  EXPECT_EQ(xprs_test::initCount(), 0);
}

// A null log or context handler is refused with false and leaves the stored value unchanged.
TEST_F(SolverTest, LogAndHandlerRefuseNull) {
  const auto log = std::make_shared<ezo::opt::AbstractLog>();
  EXPECT_TRUE(solver->setLog(log));
  EXPECT_FALSE(solver->setLog(nullptr));
  EXPECT_EQ(solver->getLog(), log);
  EXPECT_FALSE(solver->setContextHandler(nullptr));
  EXPECT_EQ(solver->getContextHandler(), nullptr);
}

// A distinct dynamic type, so the test can see that clear puts back a plain AbstractLog.
struct LogSubclass : ezo::opt::AbstractLog {};

// Clear keeps the solver started but empties the model, both in Data and in the library. It keeps
// the same rowBasis object, and an adder made before clear still works, numbering its new columns
// from 0.
TEST_F(SolverTest, ClearEmptiesTheModelAndKeepsHandedOutObjectsWorking) {
  solver->start({}, "");
  solver->setLog(std::make_shared<LogSubclass>());
  const auto vars = solver->createVariableAdder("ezo:interval_domain", nullptr);
  vars->add(support::VariableBatchBuilder::continuous(3, 0.0, 1.0).initial({1, 2, 3}).build());
  const auto basis = solver->data->rowBasis;

  solver->clear();

  EXPECT_TRUE(solver->isStarted());
  EXPECT_EQ(typeid(*solver->getLog()), typeid(ezo::opt::AbstractLog));
  EXPECT_EQ(solver->data->columns->count, 0);
  EXPECT_EQ(solver->data->initialValues->itemCount(), 0);
  EXPECT_EQ(solver->data->initialValues->valueCount(), 0);
  EXPECT_EQ(solver->data->rowBasis, basis);
  EXPECT_TRUE(xprs_test::model(solver->data->xprob->handle()).columns.empty());
  EXPECT_EQ(vars->add(support::VariableBatchBuilder::continuous(2, 0.0, 1.0).build()).first(), 0);
}

// Adders by their tags: the kind made, or null.
struct AdderCase {
  // Function and domain tags passed to createConstraintAdder.
  const char* function;
  const char* domain;
  const std::type_info* made;  // null: no adder
};

class ConstraintAdderFactoryTest : public SolverTest,
                                   public ::testing::WithParamInterface<AdderCase> {};

// The adder's dynamic type is compared with the expected one. The same tags given with a context
// must give no adder.
TEST_P(ConstraintAdderFactoryTest, MakesTheAdderOfTheTags) {
  const AdderCase& c = GetParam();
  const auto adder = solver->createConstraintAdder(c.function, c.domain, nullptr);
  if (c.made == nullptr) {
    EXPECT_EQ(adder, nullptr);
    return;
  }
  ASSERT_NE(adder, nullptr);
  EXPECT_EQ(typeid(*adder), *c.made);
  EXPECT_EQ(solver->createConstraintAdder(c.function, c.domain, &kContext), nullptr);
}

// The last four rows show that an unsupported pairing gives no adder, and so does a tag one
// character short or long, so tags must match exactly.
INSTANTIATE_TEST_SUITE_P(
    Tags, ConstraintAdderFactoryTest,
    ::testing::Values(
        AdderCase{"ezo:linear_function", "ezo:static_bounded_domain", &typeid(dvn::LinConstrAdder)},
        AdderCase{"ezo:quadratic_function", "ezo:static_bounded_domain",
                  &typeid(dvn::QuadConstrAdder)},
        AdderCase{"ezo:identity_function", "ezo:static_bounded_domain",
                  &typeid(dvn::NonlinConstrAdder)},
        AdderCase{"ezo:linear_function", "ezo:sense_domain", &typeid(dvn::LinObjAdder)},
        AdderCase{"ezo:quadratic_function", "ezo:sense_domain", &typeid(dvn::QuadObjAdder)},
        AdderCase{"ezo:identity_function", "ezo:sense_domain", &typeid(dvn::NonlinObjAdder)},
        AdderCase{"ezo:identity_function", "ezo:sos_domain", &typeid(dvn::SOSConstrAdder)},
        AdderCase{"ezo:linear_function", "ezo:sos_domain", nullptr},
        AdderCase{"ezo:linear_function", "ezo:interval_domain", nullptr},
        AdderCase{"ezo:linear_functio", "ezo:static_bounded_domain", nullptr},
        AdderCase{"ezo:linear_functionx", "ezo:sense_domain", nullptr}));

// The variable adder works in the variable space that Data assigns. A context, or a tag that
// differs by one character, gives null.
TEST_F(SolverTest, VariableAdderOnlyForTheIntervalDomainOutsideCallbacks) {
  const auto adder = solver->createVariableAdder("ezo:interval_domain", nullptr);
  ASSERT_NE(adder, nullptr);
  EXPECT_EQ(adder->space(), solver->data->spaceIds[dvn::kVariableSpace]);
  EXPECT_EQ(solver->createVariableAdder("ezo:interval_domain", &kContext), nullptr);
  EXPECT_EQ(solver->createVariableAdder("ezo:interval_domai", nullptr), nullptr);
  EXPECT_EQ(solver->createVariableAdder("ezo:interval_domainx", nullptr), nullptr);
}

TEST_F(SolverTest, IndicatorAdderOnlyForLinkZeroOverLinearOrQuadraticRows) {
  // The indicator form is fixed: an identity function over a static bounded domain, linked to rows
  // of the given function type.
  const auto make = [&](ezo::Id link, const char* rows, const ezo::Id* context) {
    return solver->createLinkedConstraintAdder(link, "ezo:identity_function",
                                               "ezo:static_bounded_domain", rows,
                                               "ezo:static_bounded_domain", context);
  };
  const ezo::Id link{"ezo:constr_link", 0};
  EXPECT_NE(make(link, "ezo:linear_function", nullptr), nullptr);
  EXPECT_NE(make(link, "ezo:quadratic_function", nullptr), nullptr);
  EXPECT_EQ(make(link, "ezo:identity_function", nullptr), nullptr);
  // Only link index 0 is accepted; the same tags with link 1 give null.
  EXPECT_EQ(make({"ezo:constr_link", 1}, "ezo:linear_function", nullptr), nullptr);
  EXPECT_EQ(make(link, "ezo:linear_function", &kContext), nullptr);
  // A sense domain on the indicator side is refused even when the row tags are valid.
  EXPECT_EQ(solver->createLinkedConstraintAdder(link, "ezo:identity_function", "ezo:sense_domain",
                                                "ezo:linear_function", "ezo:static_bounded_domain",
                                                nullptr),
            nullptr);
}

TEST_F(SolverTest, DomainsByTheAddersSpaces) {
  const auto& ids = solver->data->spaceIds;
  EXPECT_TRUE(solver->getVariableDomain(ids[dvn::kVariableSpace], nullptr).domain);
  EXPECT_FALSE(solver->getVariableDomain(ids[dvn::kVariableSpace], &kContext).domain);
  // A separate Data has its own space ids, which this solver must not recognise.
  dvn::Data other;
  EXPECT_FALSE(solver->getVariableDomain(other.spaceIds[dvn::kVariableSpace], nullptr).domain);

  EXPECT_TRUE(solver->getConstraintDomain(ids[dvn::kLinConstraintSpace], nullptr).domain);
  EXPECT_FALSE(solver->getConstraintDomain(ids[dvn::kLinConstraintSpace], &kContext).domain);
  // The objective spaces answer even inside a context, with a domain only: no function and no
  // extra domains.
  for (const auto space :
       {dvn::kLinObjectiveSpace, dvn::kQuadObjectiveSpace, dvn::kNonlinObjectiveSpace}) {
    const auto dicts = solver->getConstraintDomain(ids[space], &kContext);
    EXPECT_TRUE(dicts.domain) << space;
    EXPECT_FALSE(dicts.function);
    EXPECT_TRUE(dicts.extra.empty());
  }
  // These spaces have no domain to read, outside a context as well.
  for (const auto space : {dvn::kQuadConstraintSpace, dvn::kNonlinConstraintSpace, dvn::kSosSpace,
                           dvn::kIndicatorSpace}) {
    EXPECT_FALSE(solver->getConstraintDomain(ids[space], nullptr).domain) << space;
  }
  const auto extra = solver->getExtraDomains();
  EXPECT_FALSE(extra.first.domain);
  EXPECT_TRUE(extra.extra.empty());
}

// Attribute sets are found by exact tag, and "ezo:solver" also inside a context. The command is
// available only for id 0 and only outside a context.
TEST_F(SolverTest, AttributeSetsAndCommandByTag) {
  EXPECT_NE(solver->createAttribs("dvn", nullptr), nullptr);
  EXPECT_NE(solver->createAttribs("ezo:solver", &kContext), nullptr);
  EXPECT_EQ(solver->createAttribs("dvnx", nullptr), nullptr);
  EXPECT_NE(solver->createCommand({"ezo:command", 0}, nullptr), nullptr);
  EXPECT_EQ(solver->createCommand({"ezo:command", 0}, &kContext), nullptr);
  EXPECT_EQ(solver->createCommand({"ezo:command", 1}, nullptr), nullptr);
}

// The interrupt reaches the library once with XPRS_INTERRUPT_USER as its reason, and a refused
// interrupt comes back as an XpressException.
TEST_F(SolverTest, InterruptAsksTheLibraryToStopByUser) {
  solver->start({}, "");
  solver->interrupt();
  const auto calls = xprs_test::calls("XPRSinterrupt");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].integer("reason"), XPRS_INTERRUPT_USER);
  xprs_test::injectFailure("XPRSinterrupt", 1, 5, "busy");
  EXPECT_THROW(solver->interrupt(), dvn::XpressException);
}

}  // namespace
