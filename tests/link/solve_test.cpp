/*
 * Checks how solveModel turns link options and host-loaded model data into optimiser calls, and
 * how it turns a run into a status, log lines and infeasibility marks. Each test loads a model
 * from a ModelSpec, sets link options with the local set helper, may script the next run's
 * statuses and events, calls solve, and then inspects the call journal, the recorded problem
 * setup, control values and the log. Table-driven tests call restart and load a fresh model for
 * every case, so each case is judged by its own solve. The groups cover step choice, start values,
 * basis and priorities, pool and enumerator, cutoffs, outcomes, re-solving, infeasibility marks
 * and the not-started checks.
 */
#include "dvn/solver/solve.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "dvn/solver/fix_command.h"
#include "solve_fixture.h"

namespace {

using dvn_test::ModelSpec;
using dvn_test::raised;
using dvn_test::SolveTest;
using ezo::opt::SolveStatus;
using Strings = std::vector<std::string>;

// A two-column model with every kind of host value solve can pass on: start values, column and row
// basis statuses, and priorities; integer makes it a MIP. Both priorities are 4.0, a spread of
// zero, so no XPRSloaddirs step appears for it (see the "defaults, MIP" case).
ModelSpec modelWithHostValues(bool integer) {
  ModelSpec spec;
  spec.integer = integer;
  spec.initial = std::vector<double>{1.0, 2.0};
  spec.columnBasis = std::vector<int>{1, 3};
  spec.rowBasis = std::vector<int>{3};
  spec.priorities = std::vector<double>{4.0, 4.0};
  return spec;
}

// Joining with filesystem::path gives one separator whether or not TempDir ends in one.
std::string tempFile(const char* name) {
  return (std::filesystem::path(::testing::TempDir()) / name).string();
}

// ---- Options

struct OptionCase {
  const char* what;
  bool mip;
  // Applied to the link options after the model is loaded and before solve.
  std::function<void(dvn::LinkAttribs&)> configure;
  // The expected calls among kStepCalls, in journal order, as steps() returns them.
  Strings steps;
};

template <typename T>
void set(const std::shared_ptr<ezo::attr::AbstractItem<T>>& option, T value) {
  option->set(value, 0);
}

// A linear model loads its basis by default, a MIP only with advbasis 2. loadmipsol adds a MIP
// start for a MIP only, and solnpoolpop 2 replaces XPRSoptimize with XPRS_mse_opt for a MIP only.
// The tuner replaces the optimise call and also wins over enumeration. A capacity of 2 adds an
// attach, yet every case ends with XPRS_msp_probdetach, including those that never attached. The
// files case shows problem and save before the run, and the solution print and basis after it.
TEST_F(SolveTest, LinkOptionsChooseTheSteps) {
  const std::string problemFile = tempFile("solve_test_problem.lp");
  const std::string basisFile = tempFile("solve_test_basis.bss");
  // Leaves every option at its default.
  const auto none = [](dvn::LinkAttribs&) {};
  const std::vector<OptionCase> cases = {
      {"defaults", false, none, {"XPRSloadbasis", "XPRSoptimize", "XPRS_msp_probdetach"}},
      {"defaults, MIP", true, none, {"XPRSoptimize", "XPRS_msp_probdetach"}},
      {"advbasis 0",
       false,
       [](auto& o) { set(o.advbasis, 0); },
       {"XPRSoptimize", "XPRS_msp_probdetach"}},
      {"advbasis 2",
       false,
       [](auto& o) { set(o.advbasis, 2); },
       {"XPRSloadbasis", "XPRSoptimize", "XPRS_msp_probdetach"}},
      {"advbasis 2, MIP",
       true,
       [](auto& o) { set(o.advbasis, 2); },
       {"XPRSloadbasis", "XPRSoptimize", "XPRS_msp_probdetach"}},
      {"loadmipsol, MIP",
       true,
       [](auto& o) { set(o.loadmipsol, 1); },
       {"XPRSaddmipsol", "XPRSoptimize", "XPRS_msp_probdetach"}},
      {"loadmipsol, LP",
       false,
       [](auto& o) { set(o.loadmipsol, 1); },
       {"XPRSloadbasis", "XPRSoptimize", "XPRS_msp_probdetach"}},
      {"solnpoolcapacity 2",
       true,
       [](auto& o) { set(o.solnpoolcapacity, 2); },
       {"XPRS_msp_probattach", "XPRSoptimize", "XPRS_msp_probdetach"}},
      {"xslp_multistartpreset",
       true,
       [](auto& o) { set(o.xslpMultistartpreset, 1); },
       {"XPRSmsaddpreset", "XPRSoptimize", "XPRS_msp_probdetach"}},
      {"solnpoolpop 2, MIP",
       true,
       [](auto& o) { set(o.solnpoolpop, 2); },
       {"XPRS_mse_opt", "XPRS_msp_probdetach"}},
      {"solnpoolpop 2, LP",
       false,
       [](auto& o) { set(o.solnpoolpop, 2); },
       {"XPRSloadbasis", "XPRSoptimize", "XPRS_msp_probdetach"}},
      {"tuner",
       false,
       [](auto& o) { set(o.tuner, 1); },
       {"XPRSloadbasis", "XPRStune", "XPRS_msp_probdetach"}},
      {"tuner before enumeration",
       true,
       [](auto& o) {
         set(o.tuner, 1);
         set(o.solnpoolpop, 2);
       },
       {"XPRStune", "XPRS_msp_probdetach"}},
      {"files",
       false,
       [&](auto& o) {
         set(o.mpsoutputfile, problemFile);
         set(o.savefile, 1);
         set(o.writeprtsol, 1);
         set(o.basisout, basisFile);
       },
       {"XPRSloadbasis", "XPRSwriteprob", "XPRSsave", "XPRSoptimize", "XPRS_msp_probdetach",
        "XPRSwriteprtsol", "XPRSwritebasis"}},
  };
  for (const auto& c : cases) {
    restart();
    loadModel(modelWithHostValues(c.mip));
    c.configure(*data->linkAttribs);
    solve();
    EXPECT_EQ(steps(), c.steps) << c.what;
  }
}

// The files are removed first, so the existence checks show that this solve wrote them. The
// requests come in the order problem, save, solution print, basis; all have empty flags, and only
// the problem and basis requests carry a file name.
TEST_F(SolveTest, FilesAreWrittenWithTheNamesAndFlagsGiven) {
  loadModel(modelWithHostValues(false));
  const std::string problemFile = tempFile("solve_test_named.lp");
  const std::string basisFile = tempFile("solve_test_named.bss");
  std::filesystem::remove(problemFile);
  std::filesystem::remove(basisFile);
  set(data->linkAttribs->mpsoutputfile, problemFile);
  set(data->linkAttribs->basisout, basisFile);
  set(data->linkAttribs->writeprtsol, 1);
  set(data->linkAttribs->savefile, 1);
  solve();
  using File = std::vector<std::string>;
  // Each request is flattened to function, name and flags, so the whole list compares at once.
  std::vector<File> requested;
  for (const auto& file : xprs_test::setup(prob()).files) {
    requested.push_back({file.function, file.filename, file.flags});
  }
  EXPECT_EQ(requested, (std::vector<File>{{"XPRSwriteprob", problemFile, ""},
                                          {"XPRSsave", "", ""},
                                          {"XPRSwriteprtsol", "", ""},
                                          {"XPRSwritebasis", basisFile, ""}}));
  EXPECT_TRUE(std::filesystem::exists(problemFile));
  EXPECT_TRUE(std::filesystem::exists(basisFile));
}

// ---- Start values, basis and priorities

struct StartValueCase {
  const char* what;
  bool mip;
  bool nonlinear;
  int loadmipsol;
  bool withValues;
  Strings calls;
};

// A linear MIP with loadmipsol 1 and values gets XPRSaddmipsol. A nonlinear continuous model gets
// XPRSnlpsetinitval whether loadmipsol is 0 or 1, and so does a nonlinear MIP with loadmipsol 0.
// Without values, or for a linear continuous model, neither call is made.
TEST_F(SolveTest, StartValuesGoToTheMipStartOrTheNonlinearSolver) {
  const std::vector<StartValueCase> cases = {
      {"MIP start", true, false, 1, true, {"XPRSaddmipsol"}},
      {"MIP start without values", true, true, 1, false, {}},
      {"nonlinear MIP without loadmipsol", true, true, 0, true, {"XPRSnlpsetinitval"}},
      {"nonlinear", false, true, 0, true, {"XPRSnlpsetinitval"}},
      {"nonlinear with loadmipsol", false, true, 1, true, {"XPRSnlpsetinitval"}},
      {"nonlinear without values", false, true, 0, false, {}},
      {"linear", false, false, 1, true, {}},
  };
  for (const auto& c : cases) {
    restart();
    ModelSpec spec;
    spec.integer = c.mip;
    if (c.withValues) {
      spec.initial = std::vector<double>{1.5, 2.5};
    }
    loadModel(spec);
    if (c.nonlinear) {
      markNonlinear();
    }
    set(data->linkAttribs->loadmipsol, c.loadmipsol);
    solve();
    EXPECT_EQ(dvn_test::callsAmong({"XPRSaddmipsol", "XPRSnlpsetinitval"}), c.calls) << c.what;
  }
}

// The MIP start is passed dense: length equals the column count, the values are in column order,
// and the index list and name are null.
TEST_F(SolveTest, StartValuesArePassedForEveryColumn) {
  ModelSpec spec;
  spec.integer = true;
  spec.initial = std::vector<double>{1.5, 2.5};
  loadModel(spec);
  set(data->linkAttribs->loadmipsol, 1);
  solve();
  const auto start = xprs_test::calls("XPRSaddmipsol").at(0);
  EXPECT_EQ(start.integer("length"), 2);
  EXPECT_EQ(start.reals("solval"), (std::vector<double>{1.5, 2.5}));
  EXPECT_TRUE(start.isNull("colind"));
  EXPECT_TRUE(start.isNull("name"));

  // The same values for a continuous nonlinear model, whose start lists the column indices 0 and 1
  // explicitly.
  restart();
  spec.integer = false;
  loadModel(spec);
  markNonlinear();
  solve();
  const auto initial = xprs_test::calls("XPRSnlpsetinitval").at(0);
  EXPECT_EQ(initial.ints("colind"), (std::vector<int>{0, 1}));
  EXPECT_EQ(initial.reals("initial"), (std::vector<double>{1.5, 2.5}));
}

struct BasisCase {
  const char* what;
  bool mip;
  bool quadratic;
  int advbasis;
  bool columnBasis;
  bool rowBasis;
  bool loaded;
};

// A basis is loaded only when both column and row statuses exist and no row is quadratic. advbasis
// 0 never loads it, 1 loads it for an LP only, and 2 loads it for a MIP as well.
TEST_F(SolveTest, StartingBasisIsLoadedOnlyForLinearModelsThatAskForIt) {
  const std::vector<BasisCase> cases = {
      {"LP, advbasis 1", false, false, 1, true, true, true},
      {"LP, advbasis 2", false, false, 2, true, true, true},
      {"LP, advbasis 0", false, false, 0, true, true, false},
      {"MIP, advbasis 1", true, false, 1, true, true, false},
      {"MIP, advbasis 2", true, false, 2, true, true, true},
      {"quadratic row", false, true, 1, true, true, false},
      {"no row statuses", false, false, 1, true, false, false},
      {"no column statuses", false, false, 1, false, true, false},
  };
  for (const auto& c : cases) {
    restart();
    ModelSpec spec;
    spec.integer = c.mip;
    if (c.columnBasis) {
      spec.columnBasis = std::vector<int>{1, 2};
    }
    if (c.rowBasis) {
      spec.rowBasis = std::vector<int>{3};
    }
    loadModel(spec);
    if (c.quadratic) {
      markQuadratic();
    }
    set(data->linkAttribs->advbasis, c.advbasis);
    solve();
    EXPECT_EQ(xprs_test::callCount("XPRSloadbasis"), c.loaded ? 1u : 0u) << c.what;
  }
}

// Host status 1 becomes LOWER, 2 UPPER and 3 BASIC, while 0, 9 and -1 all become FREE, for rows
// and columns alike.
TEST_F(SolveTest, BasisStatusesAreTranslatedRowsFirst) {
  ModelSpec spec;
  spec.columns = 4;
  spec.rows = 2;
  spec.columnBasis = std::vector<int>{1, 2, 3, 0};
  spec.rowBasis = std::vector<int>{3, 9};
  loadModel(spec);
  solve();
  const auto loaded = xprs_test::setup(prob());
  EXPECT_EQ(loaded.basisCols, (std::vector<int>{XPRS_BASIS_LOWER, XPRS_BASIS_UPPER,
                                                XPRS_BASIS_BASIC, XPRS_BASIS_FREE}));
  EXPECT_EQ(loaded.basisRows, (std::vector<int>{XPRS_BASIS_BASIC, XPRS_BASIS_FREE}));
  EXPECT_EQ(dvn::basisStatusToXpress(-1), XPRS_BASIS_FREE);
}

struct PriorityCase {
  const char* what;
  std::vector<double> values;
  std::vector<int> expected;  // empty: none loaded
};

// The smallest priority maps to 0 and the largest to 1000, linearly and rounded half up. For
// example, 0.0005 over a spread of 1 gives 0.5, which rounds to 1, and descending values keep
// their order (3 gives 1000). A spread of 0.00009 lies within the tolerance, so no directives are
// loaded. With -max and max the spread exceeds the largest double, yet 0 still lands at 500.
TEST_F(SolveTest, BranchingPrioritiesAreScaledFromZeroToAThousand) {
  const double huge = std::numeric_limits<double>::max();
  const std::vector<PriorityCase> cases = {
      {"evenly spread", {5.0, 10.0, 15.0}, {0, 500, 1000}},
      {"shared smallest", {5.0, 5.0, 9.0}, {0, 0, 1000}},
      {"descending", {3.0, 2.0, 1.0}, {1000, 500, 0}},
      {"rounded half up", {0.0, 0.0005, 1.0}, {0, 1, 1000}},
      {"within the tolerance", {2.0, 2.00005, 2.00009}, {}},
      {"spread beyond the largest double", {-huge, huge, 0.0}, {0, 1000, 500}},
  };
  for (const auto& c : cases) {
    restart();
    ModelSpec spec;
    spec.columns = 3;
    spec.integer = true;
    spec.priorities = c.values;
    loadModel(spec);
    solve();
    // The directives the problem received: one set over columns 0 to 2, passed without directions
    // or pseudo costs.
    const auto directives = xprs_test::setup(prob()).directives;
    if (c.expected.empty()) {
      EXPECT_TRUE(directives.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(directives.size(), 1u) << c.what;
    EXPECT_EQ(directives[0].priorities, c.expected) << c.what;
    EXPECT_EQ(directives[0].cols, (std::vector<int>{0, 1, 2})) << c.what;
    const auto call = xprs_test::calls("XPRSloaddirs").at(0);
    EXPECT_TRUE(call.isNull("dir") && call.isNull("uppseudo") && call.isNull("downpseudo"));
  }
}

// A NaN priority is accepted for a continuous model and no directives are loaded, so its
// priorities go unchecked.
TEST_F(SolveTest, PrioritiesOfAContinuousModelAreNotUsed) {
  ModelSpec spec;
  spec.priorities = std::vector<double>{1.0, std::nan("")};
  loadModel(spec);
  EXPECT_NO_THROW(solve());
  EXPECT_EQ(xprs_test::callCount("XPRSloaddirs"), 0u);
}

// NaN and both infinities raise a CheckException that names the column index. Options for a MIP
// start, pool attach and save are set, yet the journal holds only XPRSgetintattrib calls and
// nothing is logged, so the check runs before any step or setting.
TEST_F(SolveTest, PriorityThatIsNoNumberIsRefusedBeforeAnythingChanges) {
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    restart();
    ModelSpec spec;
    spec.columns = 3;
    spec.integer = true;
    spec.initial = std::vector<double>{1.0, 1.0, 1.0};
    spec.priorities = std::vector<double>{1.0, 2.0, bad};
    loadModel(spec);
    set(data->linkAttribs->loadmipsol, 1);
    set(data->linkAttribs->solnpoolcapacity, 3);
    set(data->linkAttribs->savefile, 1);
    EXPECT_EQ(raised<ezo::CheckException>([&] { solve(); }),
              "Check Error (1): Branching priority of column 2 is not a finite number.")
        << bad;
    for (const auto& call : xprs_test::journal()) {
      EXPECT_EQ(call.function, "XPRSgetintattrib") << "priority " << bad;
    }
    EXPECT_TRUE(log->entries.empty());
  }
}

// ---- Pool, fixed problems and multistart

TEST_F(SolveTest, PoolIsAttachedOnlyForTheRun) {
  loadModel(modelWithHostValues(true));
  set(data->linkAttribs->solnpoolcapacity, 2);
  auto next = run(0, 1, 1);
  next.events.emplace_back(
      xprs_test::Message{"pool message during the run", 1, 0, xprs_test::Source::Pool, false, -1});
  script(next);
  solve();
  // A pool message scripted during the run reaches the host log while the pool is attached.
  EXPECT_EQ(log->entries.at(0), "writeLine(pool message during the run)");
  EXPECT_TRUE(xprs_test::attached(pool()).empty());
  // One handler is installed before the detach and one after, and the one after restores cbMessage
  // with the link data as its user pointer.
  const auto handlers = xprs_test::calls("XPRS_msp_setcbmsghandler");
  ASSERT_EQ(handlers.size(), 2u);
  EXPECT_EQ(data->solPool->messageTarget().messageCallback, dvn::cbMessage);
  EXPECT_EQ(data->solPool->messageTarget().messageData, data.get());
  EXPECT_EQ(
      dvn_test::callsAmong({"XPRS_msp_setcbmsghandler", "XPRS_msp_probdetach"}),
      (Strings{"XPRS_msp_setcbmsghandler", "XPRS_msp_probdetach", "XPRS_msp_setcbmsghandler"}));

  // After solve, the pool still delivers messages to the host log through the restored callback.
  log->entries.clear();
  xprs_test::emitMessage(pool(), "pool message after solve", 1, 0);
  EXPECT_EQ(log->entries, Strings{"writeLine(pool message after solve)"});
}

// With the capacity left at its default, the pool is never attached and its scripted message is
// not logged; detach is still called once.
TEST_F(SolveTest, PoolOfCapacityOneIsNotAttached) {
  loadModel(modelWithHostValues(true));
  auto next = run(0, 1, 1);
  next.events.emplace_back(
      xprs_test::Message{"not attached", 1, 0, xprs_test::Source::Pool, false, -1});
  script(next);
  solve();
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_probattach"), 0u);
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_probdetach"), 1u);
  EXPECT_EQ(log->entries, statusLines("normal (0)", "optimal (1)"));
}

// Each solution left in the pool is removed with its own XPRS_msp_delsol call, two here, leaving
// the pool empty after the run.
TEST_F(SolveTest, PoolSolutionsOfAnEarlierSolveAreDiscarded) {
  loadModel(modelWithHostValues(true));
  const std::size_t columns = xprs_test::model(data->xprob->handle()).columns.size();
  xprs_test::addPoolSolution(pool(), std::vector<double>(columns, 1.0), 3.0);
  xprs_test::addPoolSolution(pool(), std::vector<double>(columns, 2.0), 4.0);
  script(run(0, 1, 1));
  solve();
  EXPECT_TRUE(xprs_test::poolSolutions(pool()).empty());
  EXPECT_EQ(xprs_test::callCount("XPRS_msp_delsol"), 2u);
}

// After makeFixCommand, solve sets the NLP solver control to 1 before optimising and back to -1
// afterwards. A second solve of the same problem sets it no more.
TEST_F(SolveTest, FixedProblemIsOptimisedWithTheNlpSolverOneAndGetsItsValueBack) {
  loadModel(modelWithHostValues(true));
  dvn::makeFixCommand(data)->run();
  xprs_test::clearJournal();
  solve();
  EXPECT_EQ(intSets(XPRS_XSLP_NLPSOLVER), (std::vector<long long>{1, -1}));
  const auto order = dvn_test::callsAmong({"XPRSsetintcontrol", "XPRSoptimize"});
  EXPECT_EQ(order, (Strings{"XPRSsetintcontrol", "XPRSoptimize", "XPRSsetintcontrol"}));
  EXPECT_EQ(xprs_test::intControl(prob(), XPRS_XSLP_NLPSOLVER), -1);

  xprs_test::clearJournal();
  solve();
  EXPECT_TRUE(intSets(XPRS_XSLP_NLPSOLVER).empty());
}

// When the host chose the solver, solve only reads the control; that read is the first
// XPRSgetintcontrol call, and nothing is set.
TEST_F(SolveTest, NlpSolverChosenByTheHostIsKeptForAFixedProblem) {
  loadModel(modelWithHostValues(true));
  data->xprob->setIntControl(XPRS_XSLP_NLPSOLVER, 2);
  dvn::makeFixCommand(data)->run();
  xprs_test::clearJournal();
  solve();
  EXPECT_TRUE(intSets(XPRS_XSLP_NLPSOLVER).empty());
  EXPECT_EQ(xprs_test::calls("XPRSgetintcontrol").at(0).integer("control"), XPRS_XSLP_NLPSOLVER);
}

struct PresetCase {
  int option;
  int maxSolves;
  int preset;
  int count;
};

// Option 1 maps to preset 0, option 2 to 6, 3 to 2, 4 to 3 and 7 to 0. The job count is the
// max-solves control unless that is -1; with -1 it is 10 for options 1 and 2 and stays -1 for
// options 3 and 7.
TEST_F(SolveTest, MultistartPresetFollowsTheOption) {
  const std::vector<PresetCase> cases = {
      {1, -1, 0, 10}, {1, 4, 0, 4}, {2, -1, 6, 10}, {2, 7, 6, 7},
      {3, -1, 2, -1}, {3, 5, 2, 5}, {4, 5, 3, 5},   {7, -1, 0, -1},
  };
  for (const auto& c : cases) {
    restart();
    loadModel(ModelSpec{});
    setRawInt(XPRS_XSLP_MULTISTART_MAXSOLVES, c.maxSolves);
    xprs_test::clearJournal();
    set(data->linkAttribs->xslpMultistartpreset, c.option);
    solve();
    const auto presets = xprs_test::calls("XPRSmsaddpreset");
    ASSERT_EQ(presets.size(), 1u) << c.option;
    EXPECT_EQ(presets[0].integer("preset"), c.preset) << c.option << " " << c.maxSolves;
    EXPECT_EQ(presets[0].integer("maxjobs"), c.count) << c.option << " " << c.maxSolves;
    EXPECT_TRUE(presets[0].isNull("description"));
    EXPECT_EQ(presets[0].integer("data"), 0);
  }
  // Without the option no preset is added, and exactly one control is read.
  restart();
  loadModel(ModelSpec{});
  solve();
  EXPECT_EQ(xprs_test::callCount("XPRSmsaddpreset"), 0u);
  EXPECT_EQ(xprs_test::callCount("XPRSgetintcontrol"), 1u);
}

// ---- Enumeration

class EnumerationTest : public SolveTest {
 protected:
  // Every enumeration test starts from a MIP with host values and solnpoolpop 2, which sends a MIP
  // to the enumerator.
  void SetUp() override {
    SolveTest::SetUp();
    loadModel(modelWithHostValues(true));
    set(data->linkAttribs->solnpoolpop, 2);
  }
};

// Capacity 5 becomes maxSolutions, cull rounds -3 clamp to 0, verbosity 7 clamps to 2, and the 4
// cull rounds left from before are reset to 0. The enumeration call receives the problem, the
// pool, the enumerator's context by address, and the capacity.
TEST_F(EnumerationTest, EnumeratorIsSetUpFromTheOptions) {
  set(data->linkAttribs->solnpoolcapacity, 5);
  set(data->linkAttribs->solnpoolcullrounds, -3);
  set(data->linkAttribs->solnpoolverbosity, 7);
  data->solEnum->enumContext.cullRoundsDone = 4;
  solve();
  const auto& enumerator = *data->solEnum;
  EXPECT_EQ(enumerator.maxSolutions, 5);
  EXPECT_EQ(enumerator.enumContext.maxCullRounds, 0);
  EXPECT_EQ(enumerator.enumContext.verbosity, 2);
  EXPECT_EQ(enumerator.enumContext.cullRoundsDone, 0);
  const auto call = xprs_test::calls("XPRS_mse_opt").at(0);
  EXPECT_EQ(call.handle, enumerator.handle());
  EXPECT_EQ(call.integer("prob"), reinterpret_cast<long long>(prob()));
  EXPECT_EQ(call.integer("msp"), reinterpret_cast<long long>(pool()));
  EXPECT_EQ(call.integer("context"), reinterpret_cast<long long>(&enumerator.enumContext));
  EXPECT_EQ(call.integer("maxsols"), 5);

  // Verbosity -1 clamps to 0. The other options are back at their defaults after restart and reach
  // the enumerator as 1 solution and 999999999 cull rounds.
  restart();
  set(data->linkAttribs->solnpoolverbosity, -1);
  solve();
  EXPECT_EQ(data->solEnum->enumContext.verbosity, 0);
  EXPECT_EQ(data->solEnum->maxSolutions, 1);
  EXPECT_EQ(data->solEnum->enumContext.maxCullRounds, 999999999);
}

// Controls set raw are changed without a warning. Heuremphasis, symmetry and precomponents go to
// 0; bits 0x28 are cleared from presolveops 511 and bit 0x10 from mippresolve -1. The five are set
// in this order, and the log holds only the status lines.
TEST_F(EnumerationTest, ControlsThatSpoilEnumerationAreSwitchedOffSilently) {
  setRawInt(XPRS_HEUREMPHASIS, 2);
  xprs_test::clearJournal();
  script(run(0, 0, 1));
  solve();
  EXPECT_EQ(xprs_test::intControl(prob(), XPRS_HEUREMPHASIS), 0);
  EXPECT_EQ(xprs_test::intControl(prob(), XPRS_SYMMETRY), 0);
  EXPECT_EQ(xprs_test::intControl(prob(), XPRS_PRECOMPONENTS), 0);
  EXPECT_EQ(xprs_test::intControl(prob(), XPRS_PRESOLVEOPS), 511 & ~0x28);
  EXPECT_EQ(xprs_test::intControl(prob(), XPRS_MIPPRESOLVE), -1 & ~0x10);
  EXPECT_EQ(log->entries, statusLines("normal (0)", "not available (0)"));
  std::vector<long long> controls;
  for (const auto& call : xprs_test::calls("XPRSsetintcontrol")) {
    controls.push_back(call.integer("control"));
  }
  EXPECT_EQ(controls, (std::vector<long long>{XPRS_HEUREMPHASIS, XPRS_SYMMETRY, XPRS_PRECOMPONENTS,
                                              XPRS_PRESOLVEOPS, XPRS_MIPPRESOLVE}));
}

// Host-set controls are left unchanged and none is set. Instead one warning per control is logged
// first, citing its value, so 0x28|1 shows as 41 and 0x10 as 16.
TEST_F(EnumerationTest, ControlsTheHostChoseAreKeptWithAWarning) {
  auto& problem = *data->xprob;
  problem.setIntControl(XPRS_HEUREMPHASIS, 2);
  problem.setIntControl(XPRS_SYMMETRY, 1);
  problem.setIntControl(XPRS_PRECOMPONENTS, 1);
  problem.setIntControl(XPRS_PRESOLVEOPS, 0x28 | 1);
  problem.setIntControl(XPRS_MIPPRESOLVE, 0x10);
  xprs_test::clearJournal();
  solve();
  const Strings warnings = {
      "prefixedLine(Warning|Setting 'heuremphasis' to 2 may result in duplicate solutions in "
      "solution pool.)",
      "prefixedLine(Warning|Setting 'symmetry' to 1 may limit solution enumeration.)",
      "prefixedLine(Warning|Setting 'precomponents' to 1 may limit solution enumeration.)",
      "prefixedLine(Warning|Setting 'presolveops' to 41 may limit solution enumeration.)",
      "prefixedLine(Warning|Setting 'mippresolve' to 16 may limit solution enumeration.)",
  };
  EXPECT_EQ(Strings(log->entries.begin(), log->entries.begin() + 5), warnings);
  EXPECT_EQ(xprs_test::callCount("XPRSsetintcontrol"), 0u);
  EXPECT_EQ(xprs_test::intControl(prob(), XPRS_HEUREMPHASIS), 2);
  EXPECT_EQ(xprs_test::intControl(prob(), XPRS_PRESOLVEOPS), 41);
}

// Host values that keep the harmful bits clear raise no warning: 0x101 has neither 0x08 nor 0x20,
// 0x3 lacks 0x10, and symmetry is 0.
TEST_F(EnumerationTest, HostValuesThatDoNotHarmNeedNoWarning) {
  auto& problem = *data->xprob;
  problem.setIntControl(XPRS_SYMMETRY, 0);
  problem.setIntControl(XPRS_PRESOLVEOPS, 0x101);
  problem.setIntControl(XPRS_MIPPRESOLVE, 0x3);
  xprs_test::clearJournal();
  script(run(0, 0, 1));
  solve();
  EXPECT_EQ(log->entries, statusLines("normal (0)", "not available (0)"));
  EXPECT_EQ(xprs_test::intControl(prob(), XPRS_PRESOLVEOPS), 0x101);
  EXPECT_EQ(xprs_test::intControl(prob(), XPRS_MIPPRESOLVE), 0x3);
}

// With capacity 2 and one cull round, four candidates fill the pool, start cull round 1, and then
// hit the round limit, which ends the enumeration with stop status 9. The host therefore sees
// kInterrupted. Every candidate's handler returned 0, two solutions remain, and the pool is
// detached.
TEST_F(EnumerationTest, CullingRunsInsideTheEnumerationAndWritesToTheLog) {
  set(data->linkAttribs->solnpoolcapacity, 2);
  set(data->linkAttribs->solnpoolverbosity, 1);
  set(data->linkAttribs->solnpoolcullrounds, 1);
  auto next = run(0, 2, 1);
  for (double objective : {3.0, 2.0, 1.0, 0.5}) {
    next.events.emplace_back(xprs_test::Candidate{{1.0, 1.0}, objective});
  }
  script(next);
  const auto status = solve();
  EXPECT_EQ(status, SolveStatus::kInterrupted);
  const auto record = xprs_test::runs().back();
  EXPECT_EQ(record.handlerResults, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(log->entries,
            (Strings{"write(MIP soln pool is full: starting cull round 1\n)",
                     "write(Terminating MIP solution enumerator: the pool is full (cap = 2)\n)",
                     "write(and we have reached the limit (1) on culling rounds\n)",
                     "statusLine(XPRESS stop status: user interrupt (9))",
                     "statusLine(XPRESS sol status: feasible (2))", "newline"}));
  EXPECT_EQ(xprs_test::poolSolutions(pool()).size(), 2u);
  EXPECT_TRUE(xprs_test::attached(pool()).empty());
}

// ---- Cutoffs

struct CutoffCase {
  double addCutoff;
  double absStop;
  double expected;
};

// The add-cutoff is clamped in magnitude to the absolute stop and keeps its sign: -50 with stop 10
// becomes -10, 50 becomes 10, and 5 and -10 stay as they are.
TEST_F(SolveTest, AddCutoffIsLoweredInMagnitudeToTheAbsoluteStop) {
  const std::vector<CutoffCase> cases = {
      {-50.0, 10.0, -10.0}, {50.0, 10.0, 10.0}, {5.0, 10.0, 5.0}, {-10.0, 10.0, -10.0}};
  for (const auto& c : cases) {
    restart();
    loadModel(ModelSpec{});
    setRawDbl(XPRS_MIPADDCUTOFF, c.addCutoff);
    setRawDbl(XPRS_MIPABSSTOP, c.absStop);
    solve();
    EXPECT_EQ(xprs_test::dblControl(prob(), XPRS_MIPADDCUTOFF), c.expected) << c.addCutoff;
  }
}

// A cutoff of 0.5 over a relative stop of 0.01 becomes 0.01, while 0.001 is already below it and
// stays.
TEST_F(SolveTest, RelativeCutoffIsLoweredToTheRelativeStop) {
  for (double cutoff : {0.5, 0.001}) {
    restart();
    loadModel(ModelSpec{});
    setRawDbl(XPRS_MIPRELCUTOFF, cutoff);
    setRawDbl(XPRS_MIPRELSTOP, 0.01);
    solve();
    EXPECT_EQ(xprs_test::dblControl(prob(), XPRS_MIPRELCUTOFF), std::min(cutoff, 0.01));
  }
}

// Cutoffs set by the host are neither read nor written, even when they exceed the stops.
TEST_F(SolveTest, CutoffsTheHostSetAreLeftAlone) {
  loadModel(ModelSpec{});
  data->xprob->setDblControl(XPRS_MIPADDCUTOFF, -50.0);
  data->xprob->setDblControl(XPRS_MIPRELCUTOFF, 0.5);
  setRawDbl(XPRS_MIPABSSTOP, 10.0);
  setRawDbl(XPRS_MIPRELSTOP, 0.01);
  xprs_test::clearJournal();
  solve();
  EXPECT_EQ(xprs_test::callCount("XPRSsetdblcontrol"), 0u);
  EXPECT_EQ(xprs_test::callCount("XPRSgetdblcontrol"), 0u);
  EXPECT_EQ(xprs_test::dblControl(prob(), XPRS_MIPADDCUTOFF), -50.0);
  EXPECT_EQ(xprs_test::dblControl(prob(), XPRS_MIPRELCUTOFF), 0.5);
}

// ---- Optimisation and outcome

TEST_F(SolveTest, OptimalLinearRunLeavesTheStatusLines) {
  loadModel(ModelSpec{});
  // The two scripted messages reach the log in order, the first through writeLine and the second
  // through write with its newline kept. The status lines follow, and optimise is called with
  // empty flags.
  auto next = run(0, 1, 0);
  next.events.emplace_back(
      xprs_test::Message{"Optimiser says hello", 1, 0, xprs_test::Source::Problem, false, -1});
  next.events.emplace_back(
      xprs_test::Message{"Done\n", 3, 0, xprs_test::Source::Problem, false, -1});
  script(next);
  EXPECT_EQ(solve(), SolveStatus::kSolution);
  EXPECT_EQ(log->entries, (Strings{"writeLine(Optimiser says hello)", "write(Done\n)",
                                   "statusLine(XPRESS stop status: normal (0))",
                                   "statusLine(XPRESS sol status: optimal (1))", "newline"}));
  const auto call = xprs_test::calls("XPRSoptimize").at(0);
  EXPECT_EQ(call.text("flags"), "");
}

// Tuner and enumerator runs are judged by the solution status attribute: 2 after tuning gives
// kSolution, and 4 after enumeration gives kUnbounded.
TEST_F(SolveTest, TunerAndEnumeratorTakeTheSolutionStatusFromTheAttribute) {
  loadModel(ModelSpec{});
  set(data->linkAttribs->tuner, 1);
  script(run(0, 2, 0));
  EXPECT_EQ(solve(), SolveStatus::kSolution);
  EXPECT_EQ(xprs_test::calls("XPRStune").at(0).text("flags"), "");
  EXPECT_EQ(log->entries, statusLines("normal (0)", "feasible (2)"));

  restart();
  loadModel(modelWithHostValues(true));
  set(data->linkAttribs->solnpoolpop, 2);
  script(run(0, 4, 1));
  EXPECT_EQ(solve(), SolveStatus::kUnbounded);
}

// A model marked nonlinear that runs as type 2 takes nonlinear stop 1 (time limit) although the
// ordinary stop is 0. A type-0 run takes its ordinary stop 4 and ignores the nonlinear one. Type 2
// with a normal stop and an infeasible solution is reported as locally infeasible.
TEST_F(SolveTest, NonlinearRunsTakeTheirOwnStopStatus) {
  loadModel(ModelSpec{});
  markNonlinear();
  auto next = run(0, 3, 2);
  next.nlpStopStatus = 1;
  script(next);
  EXPECT_EQ(solve(), SolveStatus::kTimeLimit);
  EXPECT_EQ(log->entries, statusLines("time limit (1)", "infeasible (3)"));

  restart();
  loadModel(ModelSpec{});
  next = run(4, 3, 0);
  next.nlpStopStatus = 1;
  script(next);
  EXPECT_EQ(solve(), SolveStatus::kIterationLimit);

  restart();
  loadModel(ModelSpec{});
  script(run(0, 3, 2));
  EXPECT_EQ(solve(), SolveStatus::kLocallyInfeasible);
}

// Another thread takes part; the ThreadSanitizer build runs the ...ThreadsTest suites.
using SolveThreadsTest = SolveTest;

// The scripted run waits up to ten seconds for an interrupt. The other thread first waits until
// the run is in progress, so the interrupt cannot arrive before it. The thread is joined before
// the checks.
TEST_F(SolveThreadsTest, InterruptFromAnotherThreadStopsTheRun) {
  loadModel(ModelSpec{});
  auto next = run(0, 2, 0);
  next.events.emplace_back(xprs_test::WaitForInterrupt{std::chrono::seconds(10)});
  script(next);
  std::thread interrupter([this] {
    ASSERT_TRUE(xprs_test::waitUntilRunning(std::chrono::seconds(10)));
    data->xprob->interrupt(XPRS_INTERRUPT_USER);
  });
  const auto status = solve();
  interrupter.join();
  EXPECT_EQ(status, SolveStatus::kInterrupted);
  EXPECT_TRUE(xprs_test::runs().back().interrupted);
  EXPECT_EQ(log->entries, statusLines("user interrupt (9)", "feasible (2)"));
}

// The failure is not raised: solve reports from the status attributes, which read normal stop and
// no solution available, and so returns kNoSolution.
TEST_F(SolveTest, FailedOptimiseCallLeavesNoSolutionStatus) {
  loadModel(ModelSpec{});
  script(run(0, 1, 0));
  xprs_test::injectFailure("XPRSoptimize", 1, 32, "out of licences");
  EXPECT_EQ(solve(), SolveStatus::kNoSolution);
  EXPECT_EQ(log->entries, statusLines("normal (0)", "not available (0)"));
}

// ---- Re-solve without presolve

struct ResolveCase {
  const char* what;
  bool mip;
  bool nonlinear;
  int solStatus;
  int rerun;
  int presolve;
  bool resolved;
  std::vector<long long> defaultAlg;
};

// A re-solve happens only for a continuous model with an infeasible or unbounded solution, rerun 1
// and presolve 1. It sets presolve to 0, sets default algorithm 3 for a linear model only, and
// logs a status line first. The stop status reported is the first run's 0 and the solution the
// second run's 1, which gives kSolution although the second run stopped with 4.
TEST_F(SolveTest, UnsolvedContinuousModelIsSolvedAgainWithoutPresolve) {
  const std::vector<ResolveCase> cases = {
      {"infeasible LP", false, false, 3, 1, 1, true, {3}},
      {"unbounded LP", false, false, 4, 1, 1, true, {3}},
      {"infeasible nonlinear", false, true, 3, 1, 1, true, {}},
      {"feasible LP", false, false, 2, 1, 1, false, {}},
      {"infeasible MIP", true, false, 3, 1, 1, false, {}},
      {"rerun off", false, false, 3, 0, 1, false, {}},
      {"presolve off", false, false, 3, 1, 0, false, {}},
  };
  for (const auto& c : cases) {
    restart();
    ModelSpec spec;
    spec.integer = c.mip;
    loadModel(spec);
    if (c.nonlinear) {
      markNonlinear();
    }
    setRawInt(XPRS_PRESOLVE, c.presolve);
    set(data->linkAttribs->rerun, c.rerun);
    xprs_test::clearJournal();
    script(run(0, c.solStatus, c.mip ? 1 : 0));
    // Only consumed when a re-solve happens.
    script(run(4, 1, 0));
    const auto status = solve();
    EXPECT_EQ(xprs_test::callCount("XPRSoptimize"), c.resolved ? 2u : 1u) << c.what;
    EXPECT_EQ(intSets(XPRS_DEFAULTALG), c.defaultAlg) << c.what;
    if (!c.resolved) {
      continue;
    }
    EXPECT_EQ(intSets(XPRS_PRESOLVE), std::vector<long long>{0}) << c.what;
    // The solution status is the re-solve's, the stop status the first run's.
    EXPECT_EQ(status, SolveStatus::kSolution) << c.what;
    Strings expected = {"statusLine(Re-solving model with presolve turned off.)"};
    const Strings lines = statusLines("normal (0)", "optimal (1)");
    expected.insert(expected.end(), lines.begin(), lines.end());
    EXPECT_EQ(log->entries, expected) << c.what;
  }
}

// ---- Infeasibility marks

TEST_F(SolveTest, InfeasibleColumnsAndRowsOfALinearRunAreMarked) {
  ModelSpec spec;
  spec.columns = 3;
  spec.rows = 2;
  loadModel(spec);
  // Column 1 and row 0 are reported infeasible and marked with 1 at those indices.
  auto next = run(0, 3, 0);
  next.infeasibleCols = {1};
  next.infeasibleRows = {0};
  script(next);
  solve();
  EXPECT_EQ(data->columnInfeasible->getAll(0), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(data->rowInfeasible->getAll(0), (std::vector<int>{1, 0}));

  // A MIP run afterwards clears every mark and marks nothing, though it reports column 2.
  auto mip = run(0, 3, 1);
  mip.infeasibleCols = {2};
  script(mip);
  solve();
  EXPECT_EQ(data->columnInfeasible->getAll(0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(data->rowInfeasible->getAll(0), (std::vector<int>{0, 0}));
}

// A column and a row added directly through the optimiser calls lie outside the link's two columns
// and one row. So column index 2 and row 1 are dropped, column 0 is still marked, and the marks
// keep the link's sizes.
TEST_F(SolveTest, InfeasibleIndexOutsideTheKnownModelIsIgnored) {
  loadModel(ModelSpec{});
  // A column and a row the problem state does not know of.
  const double bound = 1.0;
  ASSERT_EQ(XPRSaddcols64(prob(), 1, 0, nullptr, nullptr, nullptr, nullptr, &bound, &bound), 0);
  const char type = 'N';
  const double rhs = 0.0;
  ASSERT_EQ(XPRSaddrows64(prob(), 1, 0, &type, &rhs, nullptr, nullptr, nullptr, nullptr), 0);
  auto next = run(0, 3, 0);
  next.infeasibleCols = {2, 0};
  next.infeasibleRows = {1};
  script(next);
  solve();
  EXPECT_EQ(data->columnInfeasible->getAll(0), (std::vector<int>{1, 0}));
  EXPECT_EQ(data->rowInfeasible->getAll(0), (std::vector<int>{0}));
}

// ---- Not started

TEST_F(SolveTest, SolveBeforeStartFails) {
  // A Data that was never started, holding only a problem object: solve raises the not-started
  // error before any optimiser call.
  dvn::Data unstarted;
  unstarted.xprob = std::make_shared<dvn::XpressProb>();
  xprs_test::clearJournal();
  EXPECT_EQ(raised<ezo::Exception>([&] { dvn::solveModel(unstarted); }), dvn_test::kNotStarted);
  EXPECT_TRUE(xprs_test::journal().empty());
}

// Without the pool, solve raises the same error and runs no step.
TEST_F(SolveTest, SolveWithoutPoolOrEnumeratorFailsBeforeAnythingChanges) {
  loadModel(modelWithHostValues(false));
  data->solPool.reset();
  EXPECT_EQ(raised<ezo::Exception>([&] { solve(); }), dvn_test::kNotStarted);
  EXPECT_TRUE(steps().empty());
}

}  // namespace
