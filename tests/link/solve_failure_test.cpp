#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dvn/solver/fix_command.h"
#include "dvn/solver/solve.h"
#include "dvn/xpress/xpress_exception.h"
#include "solve_fixture.h"

namespace {

using dvn_test::ModelSpec;

constexpr int kInjectedCode = 77;

// Calls whose failure solve does not see as an exception: the three runs, whose outcome shows in
// the status attributes, and the calls of the culling handler, which reports a failure to the
// enumerator by its result.
bool failureIsNotRaised(const std::string& function, int nth) {
  static const std::vector<std::string> unchecked = {
      "XPRSoptimize",           "XPRStune",        "XPRS_mse_opt",  "XPRS_mse_getintattrib",
      "XPRS_mse_getintcontrol", "XPRS_msp_delsol", "XPRSinterrupt", "XPRS_mse_getcullchoice"};
  // Each list of infeasible indices is asked for with a probe first, which fails quietly.
  const bool probe = function == "XPRSgetscaledinfeas" && nth % 2 == 1;
  return probe || std::find(unchecked.begin(), unchecked.end(), function) != unchecked.end();
}

class SolveFailureTest : public dvn_test::SolveTest {
 public:
  struct Scenario {
    const char* name;
    void (SolveFailureTest::*prepare)();
  };

  // A MIP that uses every step up to an enumeration with culling, on a fixed problem.
  void prepareEnumeratedMip() {
    ModelSpec spec;
    spec.columns = 3;
    spec.integer = true;
    spec.initial = std::vector<double>{1.0, 2.0, 3.0};
    spec.priorities = std::vector<double>{1.0, 2.0, 3.0};
    loadModel(spec);
    auto& options = *data->linkAttribs;
    set(options.loadmipsol, 1);
    set(options.solnpoolcapacity, 2);
    set(options.solnpoolpop, 2);
    set(options.solnpoolverbosity, 1);
    set(options.xslpMultistartpreset, 2);
    set(options.mpsoutputfile, tempFile("solve_failure_problem.lp"));
    set(options.savefile, 1);
    set(options.writeprtsol, 1);
    set(options.basisout, tempFile("solve_failure_basis.bss"));
    data->solEnum->setIntControl(XPRS_SOLNPOOLCULLOBJ, 1);
    dvn::makeFixCommand(data)->run();
    auto next = run(0, 2, 1);
    for (double objective : {3.0, 2.0, 1.0}) {
      next.events.emplace_back(xprs_test::Candidate{{1.0, 1.0, 1.0}, objective});
    }
    script(next);
    xprs_test::clearJournal();
  }

  // An infeasible LP with a basis that is solved again without presolve and marks what is
  // infeasible.
  void prepareResolvedLp() {
    ModelSpec spec;
    spec.columnBasis = std::vector<int>{1, 3};
    spec.rowBasis = std::vector<int>{3};
    loadModel(spec);
    set(data->linkAttribs->rerun, 1);
    set(data->linkAttribs->solnpoolcapacity, 3);
    auto first = run(0, 3, 0);
    first.infeasibleCols = {1};
    first.infeasibleRows = {0};
    script(first);
    auto second = run(0, 3, 0);
    second.infeasibleCols = {0};
    script(second);
  }

  // A nonlinear model with start values, tuned.
  void prepareTunedNonlinear() {
    ModelSpec spec;
    spec.initial = std::vector<double>{1.0, 2.0};
    loadModel(spec);
    markNonlinear();
    set(data->linkAttribs->tuner, 1);
    script(run(0, 1, 2));
  }

 protected:
  template <typename T>
  static void set(const std::shared_ptr<ezo::attr::AbstractItem<T>>& option, T value) {
    option->set(value, 0);
  }

  static std::string tempFile(const char* name) { return ::testing::TempDir() + name; }

  // Nothing a failed solve may leave behind: the problem attached to the pool, pool messages
  // dropped, the nonlinear solver of a fixed problem changed.
  void expectNothingLeftBehind(const std::string& where) {
    EXPECT_TRUE(xprs_test::attached(pool()).empty()) << where;
    EXPECT_EQ(data->solPool->messageTarget().messageCallback, dvn::cbMessage) << where;
    EXPECT_EQ(xprs_test::intControl(prob(), XPRS_XSLP_NLPSOLVER), -1) << where;
  }

  void sweep(const Scenario& scenario) {
    restart();
    (this->*scenario.prepare)();
    xprs_test::clearJournal();
    solve();
    std::vector<std::string> reference;
    for (const auto& call : xprs_test::journal()) {
      reference.push_back(call.function);
    }
    ASSERT_FALSE(reference.empty());
    for (std::size_t k = 0; k < reference.size(); ++k) {
      const std::string& function = reference[k];
      const int nth =
          static_cast<int>(std::count(reference.begin(), reference.begin() + k + 1, function));
      const std::string where =
          std::string(scenario.name) + ": " + function + " #" + std::to_string(nth);
      restart();
      (this->*scenario.prepare)();
      xprs_test::clearJournal();
      xprs_test::injectFailure(function, nth, kInjectedCode, "injected " + function);
      try {
        solve();
        EXPECT_TRUE(failureIsNotRaised(function, nth)) << where << ": no exception";
      } catch (const dvn::XpressException& e) {
        EXPECT_FALSE(failureIsNotRaised(function, nth)) << where;
        EXPECT_EQ(e.code(), kInjectedCode) << where;
        EXPECT_EQ(e.message(), "injected " + function) << where;
        EXPECT_EQ(e.traces().front(), function) << where;
      }
      expectNothingLeftBehind(where);
      EXPECT_NO_THROW(solve()) << where << ": the next solve";
      expectNothingLeftBehind(where + ", after the next solve");
    }
  }
};

TEST_F(SolveFailureTest, EveryOptimiserCallOfSolveCanFailWithoutLeavingStateBehind) {
  const std::vector<Scenario> scenarios = {
      {"enumerated MIP", &SolveFailureTest::prepareEnumeratedMip},
      {"re-solved LP", &SolveFailureTest::prepareResolvedLp},
      {"tuned nonlinear model", &SolveFailureTest::prepareTunedNonlinear},
  };
  for (const auto& scenario : scenarios) {
    sweep(scenario);
  }
}

TEST_F(SolveFailureTest, ScenariosReachTheCallsTheSweepIsMeantToCover) {
  const std::vector<std::pair<Scenario, std::vector<const char*>>> cases = {
      {{"enumerated MIP", &SolveFailureTest::prepareEnumeratedMip},
       {"XPRSaddmipsol", "XPRSloaddirs", "XPRS_msp_probattach", "XPRSmsaddpreset", "XPRSwriteprob",
        "XPRSsave", "XPRS_mse_opt", "XPRS_mse_getcullchoice", "XPRS_msp_delsol", "XPRSwriteprtsol",
        "XPRSwritebasis", "XPRSsetdblcontrol"}},
      {{"re-solved LP", &SolveFailureTest::prepareResolvedLp},
       {"XPRSloadbasis", "XPRSgetscaledinfeas"}},
      {{"tuned nonlinear model", &SolveFailureTest::prepareTunedNonlinear},
       {"XPRSnlpsetinitval", "XPRStune"}},
  };
  for (const auto& [scenario, functions] : cases) {
    restart();
    (this->*scenario.prepare)();
    xprs_test::clearJournal();
    solve();
    for (const char* function : functions) {
      EXPECT_GT(xprs_test::callCount(function), 0u) << scenario.name << ": " << function;
    }
    if (scenario.prepare == &SolveFailureTest::prepareEnumeratedMip) {
      EXPECT_EQ(intSets(XPRS_XSLP_NLPSOLVER), (std::vector<long long>{1, -1}));
    }
    if (scenario.prepare == &SolveFailureTest::prepareResolvedLp) {
      EXPECT_EQ(xprs_test::callCount("XPRSoptimize"), 2u);
    }
  }
}

TEST_F(SolveFailureTest, StepThatFailsWhileThePoolIsAttachedStillDetachesIt) {
  prepareEnumeratedMip();
  xprs_test::injectFailure("XPRSwriteprob", 1, kInjectedCode, "disk full");
  EXPECT_THROW(solve(), dvn::XpressException);
  const auto order = dvn_test::callsAmong(
      {"XPRS_msp_probattach", "XPRSsetintcontrol", "XPRSwriteprob", "XPRS_msp_probdetach"});
  EXPECT_EQ(order.front(), "XPRS_msp_probattach");
  EXPECT_EQ(order.back(), "XPRSsetintcontrol");
  EXPECT_NE(std::find(order.begin(), order.end(), "XPRS_msp_probdetach"), order.end());
  expectNothingLeftBehind("after a failed problem file");
  // Solve's own settings before the failure stay made.
  EXPECT_TRUE(data->xprob->isControlSet(XPRS_HEUREMPHASIS));
}

}  // namespace
