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

// Calls whose failure solve does not raise, by how the failure shows instead.
enum class Quiet {
  kNo,
  kRun,                // nothing ran: solve reports what the status attributes say, no solution
  kCullingHandler,     // the culling handler returns 1, which ends the enumeration
  kHandlerInterrupt,   // the handler still rejects and returns 0; the run is not interrupted
  kInfeasibleColumns,  // the probe of the column list: no column is marked
  kInfeasibleRows,     // the probe of the row list: no row is marked
};

Quiet quietKind(const std::string& function, int nth) {
  if (function == "XPRSoptimize" || function == "XPRStune" || function == "XPRS_mse_opt") {
    return Quiet::kRun;
  }
  if (function == "XPRS_mse_getintattrib" || function == "XPRS_mse_getintcontrol" ||
      function == "XPRS_mse_getcullchoice" || function == "XPRS_msp_delsol") {
    return Quiet::kCullingHandler;
  }
  if (function == "XPRSinterrupt") {
    return Quiet::kHandlerInterrupt;
  }
  // Each list of infeasible indices is asked for with a probe first, the columns' and then the
  // rows'.
  if (function == "XPRSgetscaledinfeas" && nth % 2 == 1) {
    return nth % 4 == 1 ? Quiet::kInfeasibleColumns : Quiet::kInfeasibleRows;
  }
  return Quiet::kNo;
}

// What a clean solve of a scenario left.
struct CleanSolve {
  std::vector<std::string> calls;
  std::vector<xprs_test::RunRecord> runs;
  std::vector<int> columnMarks;
  std::vector<int> rowMarks;
};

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
    second.infeasibleRows = {0};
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

  // What the quiet failure of a call left, in a solve that returned status.
  void expectQuietOutcome(Quiet quiet, const CleanSolve& clean, ezo::opt::SolveStatus status,
                          const std::string& where) {
    switch (quiet) {
      case Quiet::kNo:
        return;
      case Quiet::kRun:
        EXPECT_EQ(status, ezo::opt::SolveStatus::kNoSolution) << where;
        return;
      case Quiet::kInfeasibleColumns:
      case Quiet::kInfeasibleRows:
        expectNoMarksFromFailedProbe(quiet == Quiet::kInfeasibleRows, clean, where);
        return;
      case Quiet::kCullingHandler:
      case Quiet::kHandlerInterrupt:
        expectHandlerAnswers(quiet == Quiet::kHandlerInterrupt, clean, where);
        return;
    }
  }

  // The list whose probe failed is not asked for and marks nothing; the other list marks as in
  // the clean solve.
  void expectNoMarksFromFailedProbe(bool rows, const CleanSolve& clean, const std::string& where) {
    EXPECT_EQ(xprs_test::callCount("XPRSgetscaledinfeas") + 1,
              static_cast<std::size_t>(
                  std::count(clean.calls.begin(), clean.calls.end(), "XPRSgetscaledinfeas")))
        << where;
    const std::vector<int> noColumns(clean.columnMarks.size(), 0);
    const std::vector<int> noRows(clean.rowMarks.size(), 0);
    EXPECT_EQ(data->columnInfeasible->getAll(0), rows ? clean.columnMarks : noColumns) << where;
    EXPECT_EQ(data->rowInfeasible->getAll(0), rows ? noRows : clean.rowMarks) << where;
  }

  // A failed call of the culling handler ends the handler call it came in with 1, the calls
  // before it answered as in the clean solve; a failed interrupt leaves the handler's answers as
  // they were, but the run is not interrupted.
  static void expectHandlerAnswers(bool interrupt, const CleanSolve& clean,
                                   const std::string& where) {
    const std::vector<xprs_test::RunRecord> runs = xprs_test::runs();
    ASSERT_EQ(runs.size(), clean.runs.size()) << where;
    const xprs_test::RunRecord& failed = runs.back();
    const xprs_test::RunRecord& cleanRun = clean.runs.back();
    if (interrupt) {
      EXPECT_EQ(failed.handlerResults, cleanRun.handlerResults) << where;
      EXPECT_EQ(failed.rejectFlags, cleanRun.rejectFlags) << where;
      EXPECT_TRUE(cleanRun.interrupted) << where;
      EXPECT_FALSE(failed.interrupted) << where;
      return;
    }
    ASSERT_FALSE(failed.handlerResults.empty()) << where;
    EXPECT_EQ(failed.handlerResults.back(), 1) << where;
    const std::vector<int> before(failed.handlerResults.begin(), failed.handlerResults.end() - 1);
    EXPECT_EQ(before, std::vector<int>(cleanRun.handlerResults.begin(),
                                       cleanRun.handlerResults.begin() +
                                           static_cast<std::ptrdiff_t>(before.size())))
        << where;
  }

  CleanSolve cleanSolve(const Scenario& scenario) {
    restart();
    (this->*scenario.prepare)();
    xprs_test::clearJournal();
    solve();
    CleanSolve clean;
    for (const auto& call : xprs_test::journal()) {
      clean.calls.push_back(call.function);
    }
    clean.runs = xprs_test::runs();
    clean.columnMarks = data->columnInfeasible->getAll(0);
    clean.rowMarks = data->rowInfeasible->getAll(0);
    for (const auto& record : clean.runs) {
      EXPECT_EQ(std::count(record.handlerResults.begin(), record.handlerResults.end(), 1), 0)
          << scenario.name << ": a handler of the clean solve failed";
    }
    return clean;
  }

  void sweep(const Scenario& scenario) {
    const CleanSolve clean = cleanSolve(scenario);
    const std::vector<std::string>& reference = clean.calls;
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
      const Quiet quiet = quietKind(function, nth);
      try {
        const ezo::opt::SolveStatus status = solve();
        EXPECT_NE(quiet, Quiet::kNo) << where << ": no exception";
        expectQuietOutcome(quiet, clean, status, where);
      } catch (const dvn::XpressException& e) {
        EXPECT_EQ(quiet, Quiet::kNo) << where;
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
