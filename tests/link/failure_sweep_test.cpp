// Every optimiser call the whole path makes is made to fail in turn: the failure must surface as
// its call site promises (an exception naming the function, or a quiet handling where the call's
// outcome shows elsewhere), the later steps must work or fail cleanly, and freeing the solver must
// release what the library handed out.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "failure_sweep_path.h"
#include "support/expression_evaluation.h"

namespace sweep {
namespace {

using support::ConstraintBatchBuilder;
using support::var;
using support::VariableBatchBuilder;
using support::variables;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;
namespace tags = ezo::opt::tags;

constexpr int kInjectedCode = 77;

std::string tempFile(const char* name) {
  return ::testing::TempDir() + name;
}

// ---- Model rows ----------------------------------------------------------------------------

// Six columns: continuous, integer, semi-continuous, binary (an indicator) and two continuous ones
// in a set; two linear rows, a quadratic row and an indicator row; one objective with its
// controls; names, start values, basis statuses and priorities everywhere the host gives them.
void loadMip(HostPath& path) {
  path.addVariables(VariableBatchBuilder::continuous(6, 0.0, 10.0)
                        .types({0, 1, 2, 1, 0, 0})
                        .lower({0.0, 0.0, 1.0, 0.0, 0.0, 0.0})
                        .upper({10.0, 10.0, 5.0, 1.0, 4.0, 4.0})
                        .initial({1.0, 2.0, 0.0, 1.0, 1.0, 0.0})
                        .basis({1, 1, 1, 1, 1, 1})
                        .names({"x", "n", "s", "b", "u", "v"})
                        .priorities({1.0, 2.0, 3.0, 4.0, 5.0, 6.0})
                        .build());
  const auto space = path.variableSpace();
  path.addRows(tags::kLinearFunction, ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
                                          .linearParts(space, {{{0, 1, 2}, {1.0, 1.0, 1.0}, -10.0},
                                                               {{4, 5}, {1.0, 1.0}, -1.0}})
                                          .types({1, 0})
                                          .basis({3, 3})
                                          .names({"cap", "cover"})
                                          .build());
  path.addRows(tags::kQuadraticFunction,
               ConstraintBatchBuilder(Fn::kQuadratic, Dom::kStaticBounded)
                   .symbols({variables(space, {0, 1})})
                   .quadraticTerms({support::tripletMatrix(2, 2, {0}, {1}, {1.0})})
                   .constants({-20.0})
                   .types({1})
                   .names({"q"})
                   .build());
  path.addIndicators(
      support::indicatorBatch({var(space, 3)}, {3},
                              ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
                                  .linearParts(space, {{{0, 4}, {1.0, 1.0}, -8.0}})
                                  .types({1})
                                  .names({"ind"})
                                  .build()));
  path.addObjective(tags::kLinearFunction,
                    ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                        .linearParts(space, {{{0, 1, 2, 4, 5}, {1.0, 2.0, 1.0, -1.0, 1.0}, 0.5}})
                        .types({0})
                        .priorities({0})
                        .weights({1.0})
                        .absTolerances({0.0})
                        .relTolerances({0.0})
                        .names({"cost"})
                        .build());
  path.addSets(ConstraintBatchBuilder(Fn::kIdentity, Dom::kSos)
                   .symbols({variables(space, {4, 5})})
                   .types({0})
                   .setWeights({support::denseVector({1.0, 2.0})})
                   .build());
}

// The MIP start, priorities, a multistart preset, an enumeration into a pool of two with one
// culling round, files, and controls of the problem, the pool and the enumerator of every type,
// set, read back and reset.
void setMipOptions(HostPath& path) {
  path.setOption("loadmipsol", 1);
  path.setOption("solnpoolcapacity", 2);
  path.setOption("solnpoolpop", 2);
  path.setOption("solnpoolverbosity", 1);
  path.setOption("solnpoolcullrounds", 1);
  path.setOption("xslp_multistartpreset", 2);
  path.setOption("savefile", 1);
  path.setOption("writeprtsol", 1);
  path.setOption<std::string>("mpsoutputfile", tempFile("failure_sweep_mip.lp"));
  path.setOption("maxNode", 100000);
  path.setOption("mipRelStop", 1e-4);
  path.setOption<std::string>("tunerOutputPath", ::testing::TempDir());
  path.setOption("refineOps_lpOptimal", 1);
  path.setOption("solnpoolDupPolicy", 1);
  path.setOption("solnpoolCullObj", 1);
  path.option<int>("maxNode");
  path.option<double>("mipRelStop");
  path.option<std::string>("tunerOutputPath");
  path.option<int>("solnpoolDupPolicy");
  path.option<int>("solnpoolCullObj");
  path.resetOption("maxNode");
  path.setGeneric<std::string>(0, "sweep");
  path.setGeneric<unsigned long>(5, 1000);
}

// Four candidates for a pool of two: two are stored, the third starts the one culling round and
// the fourth ends the enumeration; every callback context fires on the way.
std::optional<xprs_test::Run> enumeratedMipRun() {
  xprs_test::Run run;
  run.solStatus = 1;
  run.optimizeType = 1;
  run.x = std::vector<double>{1.0, 2.0, 0.0, 1.0, 1.0, 0.0};
  run.slacks = std::vector<double>{7.0, 0.0, 18.0, 6.0};
  run.events = {xprs_test::Message{"sweep message"}, xprs_test::IntSol{}, xprs_test::OptNode{},
                xprs_test::CheckTime{}};
  for (double objective : {4.0, 3.0, 2.0, 1.0}) {
    run.events.emplace_back(xprs_test::Candidate{*run.x, objective});
  }
  return run;
}

// Two columns with start values, a nonlinear row and a quadratic objective, tuned.
void loadNonlinear(HostPath& path) {
  path.addVariables(
      VariableBatchBuilder::continuous(2, 0.0, 4.0).initial({1.0, 2.0}).names({"p", "r"}).build());
  const auto space = path.variableSpace();
  path.addRows(
      tags::kIdentityFunction,
      ConstraintBatchBuilder(Fn::kIdentity, Dom::kStaticBounded)
          .symbols({ezo::math::Symbol<double>::makeExpression(ezo::math::ExpressionSymbol<double>(
              {var(space, 0), support::hostCall(support::tag::kSin)}))})
          .types({1})
          .names({"wave"})
          .build());
  path.addObjective(tags::kQuadraticFunction,
                    ConstraintBatchBuilder(Fn::kQuadratic, Dom::kSense)
                        .symbols({variables(space, {0, 1})})
                        .quadraticTerms({support::tripletMatrix(2, 2, {0}, {1}, {1.0})})
                        .types({0})
                        .names({"f"})
                        .build());
}

void setTunerOptions(HostPath& path) {
  path.setOption("tuner", 1);
}

std::optional<xprs_test::Run> tunedRun() {
  xprs_test::Run run;
  run.solStatus = 1;
  run.optimizeType = 2;
  run.x = std::vector<double>{1.0, 2.0};
  run.slacks = std::vector<double>{0.0};
  return run;
}

const std::vector<ModelRow>& modelRows() {
  static const std::vector<ModelRow> rows = {
      {"enumerated MIP", loadMip, setMipOptions, true, enumeratedMipRun, true},
      {"tuned nonlinear model", loadNonlinear, setTunerOptions, false, tunedRun, false},
  };
  return rows;
}

// ---- What a failure of a call site must look like --------------------------------------------

const std::set<std::string>& runFunctions() {
  static const std::set<std::string> functions = {"XPRSoptimize", "XPRStune", "XPRS_mse_opt"};
  return functions;
}

// The release calls, which nothing checks: what they fail to release is left behind.
bool isRelease(const std::string& function) {
  static const std::set<std::string> functions = {"XPRSdestroyprob", "XPRS_msp_destroy",
                                                  "XPRS_mse_destroy", "XPRSfree"};
  return functions.contains(function);
}

// The text a failed creation raises instead of the library's own.
std::string creationMessage(const std::string& function) {
  if (function == "XPRSinit") {
    return "Cannot initialise the optimiser library.";
  }
  if (function == "XPRScreateprob") {
    return "Cannot create problem.";
  }
  if (function == "XPRS_msp_create") {
    return "Cannot create solution pool.";
  }
  if (function == "XPRS_mse_create") {
    return "Cannot create solution enumerator.";
  }
  return "";
}

// Calls made from inside a run (callbacks, the culling handler): they follow the run's call in
// the journal and come before solve reads the run's outcome from the problem it ran. Their
// failures end in the callback or in the handler's result, never in solve.
bool insideARun(const RunRecord& clean, std::size_t k) {
  const StepRecord& step = *clean.stepOfCall(k);
  std::size_t run = k;
  while (run > step.firstCall && !runFunctions().contains(clean.calls[run - 1].function)) {
    --run;
  }
  if (run == step.firstCall) {
    return false;
  }
  const xprs_test::Call& runCall = clean.calls[run - 1];
  const void* problem = runCall.function == "XPRS_mse_opt"
                            ? reinterpret_cast<const void*>(runCall.integer("prob"))
                            : runCall.handle;
  for (std::size_t i = run; i <= k; ++i) {
    if (clean.calls[i].function == "XPRSgetintattrib" && clean.calls[i].handle == problem) {
      return false;
    }
  }
  return true;
}

// How the failure of a call must show when its step raises nothing.
enum class Quiet {
  kNo,                  // the step raises
  kRelease,             // the object stays behind (see expectCleanAftermath)
  kRun,                 // the run did not happen; solve reports what the status attributes say
  kCallback,            // the callback returns normally and the run goes on as it would have
  kCullingHandler,      // the handler returns 1, which ends the enumeration
  kHandlerInterrupt,    // the handler still rejects and returns 0; the run is not interrupted
  kValueCountProbe,     // the container holds no values
  kInfeasibilityProbe,  // no infeasible index is asked for, none is marked
};

Quiet quietKind(const RunRecord& clean, std::size_t k, int nth) {
  const std::string& function = clean.calls[k].function;
  const std::string& step = clean.stepOfCall(k)->name;
  if (isRelease(function) || step == "free") {
    return Quiet::kRelease;
  }
  if (runFunctions().contains(function)) {
    return Quiet::kRun;
  }
  // Each list of infeasible indices is asked for with a probe first, so the probes are the odd
  // calls.
  if (function == "XPRSgetscaledinfeas" && nth % 2 == 1) {
    return Quiet::kInfeasibilityProbe;
  }
  // Counting the values a result container holds asks the optimiser, and a refusal means none.
  static const std::set<std::string> probes = {"XPRSgetsolution", "XPRSgetredcosts",
                                               "XPRSgetslacks", "XPRSgetduals", "XPRSgetbasisval"};
  if (step.ends_with(" count") && probes.contains(function)) {
    return Quiet::kValueCountProbe;
  }
  if (!insideARun(clean, k)) {
    return Quiet::kNo;
  }
  if (function == "XPRSinterrupt") {
    return Quiet::kHandlerInterrupt;
  }
  if (function.starts_with("XPRS_mse_") || function == "XPRS_msp_delsol") {
    return Quiet::kCullingHandler;
  }
  return Quiet::kCallback;
}

// The position among the runs of the run that clean entry k is, or is made inside of.
std::size_t runIndexOfCall(const RunRecord& clean, std::size_t k) {
  std::size_t runs = 0;
  for (std::size_t i = 0; i < k; ++i) {
    runs += runFunctions().contains(clean.calls[i].function) ? 1 : 0;
  }
  return runFunctions().contains(clean.calls[k].function) ? runs : runs - 1;
}

std::size_t callsOf(const RunRecord& run, const StepRecord& step, const std::string& function) {
  return static_cast<std::size_t>(
      std::count_if(run.calls.begin() + static_cast<std::ptrdiff_t>(step.firstCall),
                    run.calls.begin() + static_cast<std::ptrdiff_t>(step.endCall),
                    [&](const xprs_test::Call& call) { return call.function == function; }));
}

// What the callbacks and the culling handler answered inside a run, and how it ended.
void expectSameAnswers(const xprs_test::RunRecord& run, const xprs_test::RunRecord& clean,
                       const std::string& where) {
  EXPECT_EQ(run.nodeFeasible, clean.nodeFeasible) << where;
  EXPECT_EQ(run.checkTimeResults, clean.checkTimeResults) << where;
  EXPECT_EQ(run.handlerResults, clean.handlerResults) << where;
  EXPECT_EQ(run.rejectFlags, clean.rejectFlags) << where;
  EXPECT_EQ(run.cutoffFlags, clean.cutoffFlags) << where;
  EXPECT_EQ(run.interrupted, clean.interrupted) << where;
}

// The functions of a run's journal entries [first, end).
std::vector<std::string> functionNames(const RunRecord& run, std::size_t first, std::size_t end) {
  std::vector<std::string> names;
  for (std::size_t i = first; i < end; ++i) {
    names.push_back(run.calls[i].function);
  }
  return names;
}

RunRecord runPath(const ModelRow& row) {
  return HostPath(row).run();
}

class FailureSweepTest : public ::testing::Test {
 protected:
  void SetUp() override { xprs_test::reset(); }
  void TearDown() override { xprs_test::reset(); }

  // The path with the nth call of function failing.
  static RunRecord runFailing(const ModelRow& row, const std::string& function, int nth) {
    xprs_test::reset();
    xprs_test::injectFailure(function, nth, kInjectedCode, "injected " + function);
    return runPath(row);
  }

  static void expectRaised(const StepRecord& step, const std::string& function,
                           const std::string& where) {
    ASSERT_TRUE(step.threw) << where << ": nothing raised";
    EXPECT_TRUE(step.xpress) << where << ": " << step.what;
    EXPECT_EQ(step.code, kInjectedCode) << where;
    const std::string fixed = creationMessage(function);
    EXPECT_EQ(step.message, fixed.empty() ? "injected " + function : fixed) << where;
    EXPECT_EQ(step.trace, function) << where;
    EXPECT_NE(step.what.find(function), std::string::npos) << where << ": " << step.what;
  }

  // What the quiet failure of clean entry k left to be seen.
  static void expectQuietOutcome(Quiet quiet, const RunRecord& clean, const RunRecord& run,
                                 std::size_t k, const std::string& where) {
    const StepRecord& cleanStep = *clean.stepOfCall(k);
    const StepRecord& step = *run.step(cleanStep.name);
    switch (quiet) {
      case Quiet::kNo:
      case Quiet::kRelease:
        return;
      case Quiet::kRun:
        // Nothing ran: the problem has no solution to report.
        EXPECT_EQ(run.optimisations.size(), clean.optimisations.size() - 1) << where;
        EXPECT_EQ(step.result, static_cast<int>(ezo::opt::SolveStatus::kNoSolution)) << where;
        return;
      case Quiet::kValueCountProbe:
        EXPECT_EQ(step.result, 0) << where;
        EXPECT_EQ(run.step(cleanStep.name.substr(0, cleanStep.name.size() - 5) + "read"), nullptr)
            << where;
        return;
      case Quiet::kInfeasibilityProbe:
        EXPECT_EQ(callsOf(run, step, "XPRSgetscaledinfeas"),
                  callsOf(clean, cleanStep, "XPRSgetscaledinfeas") - 1)
            << where << ": the indices were asked for after the probe failed";
        expectNoInfeasibilityMarks(run, cleanStep.name == "solve" ? "1: " : "2: ", where);
        return;
      default:
        break;
    }
    // A failure inside a run: the run took place, and what its callbacks and the culling handler
    // answered shows in the run's record.
    const std::size_t index = runIndexOfCall(clean, k);
    ASSERT_LT(index, run.optimisations.size()) << where;
    const xprs_test::RunRecord& cleanRun = clean.optimisations[index];
    const xprs_test::RunRecord& failedRun = run.optimisations[index];
    if (quiet == Quiet::kCallback) {
      expectSameAnswers(failedRun, cleanRun, where);
      EXPECT_EQ(step.result, cleanStep.result) << where;
    } else if (quiet == Quiet::kHandlerInterrupt) {
      EXPECT_EQ(failedRun.handlerResults, cleanRun.handlerResults) << where;
      EXPECT_EQ(failedRun.rejectFlags, cleanRun.rejectFlags) << where;
      EXPECT_TRUE(cleanRun.interrupted) << where;
      EXPECT_FALSE(failedRun.interrupted) << where;
    } else {
      // The handler reports the failure with 1 at the call the failure came in; the calls before
      // answered as in the clean run.
      ASSERT_FALSE(failedRun.handlerResults.empty()) << where;
      EXPECT_EQ(failedRun.handlerResults.back(), 1) << where;
      const std::vector<int> before(failedRun.handlerResults.begin(),
                                    failedRun.handlerResults.end() - 1);
      EXPECT_EQ(before, std::vector<int>(cleanRun.handlerResults.begin(),
                                         cleanRun.handlerResults.begin() +
                                             static_cast<std::ptrdiff_t>(before.size())))
          << where;
    }
  }

  static void expectNoInfeasibilityMarks(const RunRecord& run, const std::string& phase,
                                         const std::string& where) {
    for (const std::string& name : {phase + "variables " + std::to_string(dvn::kVarInfeasible),
                                    phase + "rows " + std::to_string(dvn::kRowInfeasible)}) {
      const StepRecord* read = run.step(name + " read");
      ASSERT_NE(read, nullptr) << where << ": " << name;
      for (const double mark : read->values) {
        EXPECT_EQ(mark, 0.0) << where << ": " << name;
      }
    }
  }

  // Nothing outside the framework's family, and nothing the library handed out left behind
  // but what it refused to release.
  static void expectCleanAftermath(const RunRecord& run, const std::string& function,
                                   const std::string& where) {
    for (const auto& step : run.steps) {
      EXPECT_TRUE(!step.threw || step.inFamily)
          << where << ": step " << step.name << " raised " << step.what;
    }
    EXPECT_EQ(run.initCount, function == "XPRSfree" ? 1 : 0) << where;
    EXPECT_EQ(run.liveProblems, function == "XPRSdestroyprob" ? 1u : 0u) << where;
    EXPECT_EQ(run.livePools, function == "XPRS_msp_destroy" ? 1u : 0u) << where;
    EXPECT_EQ(run.liveEnumerators, function == "XPRS_mse_destroy" ? 1u : 0u) << where;
  }

  // A failure after start and before the clear leaves nothing the clear does not replace: from
  // the clear on, the run makes the clean run's calls and every step works.
  static void expectClearStartsAfresh(const RunRecord& clean, const RunRecord& run,
                                      const std::string& where) {
    const StepRecord* cleanClear = clean.step("clear");
    const StepRecord* clear = run.step("clear");
    ASSERT_TRUE(cleanClear && clear) << where;
    EXPECT_EQ(functionNames(run, clear->firstCall, run.step("free")->firstCall),
              functionNames(clean, cleanClear->firstCall, clean.step("free")->firstCall))
        << where;
    bool afterClear = false;
    for (const auto& step : run.steps) {
      afterClear = afterClear || &step == clear;
      EXPECT_TRUE(!afterClear || !step.threw) << where << ": " << step.name << ": " << step.what;
    }
  }

  void sweep(const ModelRow& row) {
    xprs_test::reset();
    const RunRecord clean = runPath(row);
    for (const auto& step : clean.steps) {
      ASSERT_FALSE(step.threw) << row.name << ": the clean run's " << step.name << ": "
                               << step.what;
    }
    for (const auto& optimisation : clean.optimisations) {
      EXPECT_EQ(
          std::count(optimisation.handlerResults.begin(), optimisation.handlerResults.end(), 1), 0)
          << row.name << ": a handler of the clean run failed";
    }
    expectCleanAftermath(clean, "", std::string(row.name) + ", clean run");
    const std::size_t end =
        row.sweepFromTheClear ? clean.calls.size() : clean.step("clear")->firstCall;
    for (std::size_t k = 0; k < end; ++k) {
      const std::string& function = clean.calls[k].function;
      int nth = 0;
      for (std::size_t i = 0; i <= k; ++i) {
        nth += clean.calls[i].function == function ? 1 : 0;
      }
      const StepRecord& cleanStep = *clean.stepOfCall(k);
      const std::string where = std::string(row.name) + ": " + function + " #" +
                                std::to_string(nth) + " in " + cleanStep.name;
      const RunRecord run = runFailing(row, function, nth);

      // The run is the clean one up to the failing call, which is where it was in the clean run.
      ASSERT_GT(run.calls.size(), k) << where;
      EXPECT_EQ(run.calls[k].function, function) << where;
      EXPECT_EQ(run.calls[k].result, kInjectedCode) << where;
      const StepRecord* failedStep = run.stepOfCall(k);
      ASSERT_NE(failedStep, nullptr) << where;
      ASSERT_EQ(failedStep->name, cleanStep.name) << where;

      const std::size_t stepIndex = static_cast<std::size_t>(&cleanStep - clean.steps.data());
      const Quiet quiet = quietKind(clean, k, nth);
      if (quiet != Quiet::kNo) {
        EXPECT_FALSE(failedStep->threw) << where << ": " << failedStep->what;
        expectQuietOutcome(quiet, clean, run, k, where);
      } else {
        expectRaised(*failedStep, function, where);
      }
      expectCleanAftermath(run, function, where);
      const bool beforeClear =
          stepIndex < static_cast<std::size_t>(clean.step("clear") - clean.steps.data());
      if (cleanStep.name != "start" && beforeClear) {
        expectClearStartsAfresh(clean, run, where);
      }
    }
  }
};

TEST_F(FailureSweepTest, EveryOptimiserCallOfThePathFailsCleanly) {
  for (const ModelRow& row : modelRows()) {
    sweep(row);
  }
}

// The clean runs, and so the sweep, reach exactly the functions the link calls on this path. Not
// in the list: the three last-error reads (the library never journals them; every failure above
// reads one for its message) and the double controls of the pool and the enumerator, which the
// library does not have.
TEST_F(FailureSweepTest, TheSweepReachesEveryFunctionOfThePath) {
  const std::set<std::string> required = {
      // start, contexts and release
      "XPRSinit", "XPRScreateprob", "XPRS_msp_create", "XPRS_mse_create", "XPRSaddcbmessage",
      "XPRS_msp_setcbmsghandler", "XPRS_mse_setcbmsghandler", "XPRSaddcboptnode", "XPRSaddcbintsol",
      "XPRSaddcbchecktime", "XPRSdestroyprob", "XPRS_msp_destroy", "XPRS_mse_destroy", "XPRSfree",
      // loading
      "XPRSaddcols64", "XPRSchgcoltype", "XPRSchgglblimit", "XPRSaddnames", "XPRSaddrows64",
      "XPRSaddqmatrix64", "XPRSnlpaddformulas", "XPRSchgobjsense", "XPRSchgobjn", "XPRSchgmqobj64",
      "XPRSsetobjintcontrol", "XPRSsetobjdblcontrol", "XPRSaddsets64", "XPRSsetindicators",
      // options and generic attributes
      "XPRSgetintcontrol", "XPRSsetintcontrol", "XPRSgetdblcontrol", "XPRSsetdblcontrol",
      "XPRSgetstringcontrol", "XPRSgetstrcontrol", "XPRSsetstrcontrol", "XPRSsetdefaultcontrol",
      "XPRS_msp_getintcontrol", "XPRS_msp_setintcontrol", "XPRS_mse_getintcontrol",
      "XPRS_mse_setintcontrol", "XPRSgetprobname", "XPRSsetprobname", "XPRSfixmipentities",
      // solve, culling and interrupt
      "XPRSgetintattrib", "XPRSaddmipsol", "XPRSnlpsetinitval", "XPRSloadbasis", "XPRSloaddirs",
      "XPRS_msp_getintattrib", "XPRS_msp_getsollist", "XPRS_msp_delsol", "XPRS_msp_probattach",
      "XPRS_msp_probdetach", "XPRSmsaddpreset", "XPRSwriteprob", "XPRSsave", "XPRStune",
      "XPRS_mse_opt", "XPRSoptimize", "XPRS_mse_getintattrib", "XPRS_mse_getcullchoice",
      "XPRSinterrupt", "XPRSwriteprtsol", "XPRSwritebasis", "XPRSgetscaledinfeas",
      // results
      "XPRSgetsolution", "XPRSgetredcosts", "XPRSgetslacks", "XPRSgetduals", "XPRSgetbasis",
      "XPRSgetbasisval", "XPRSgetrowtype", "XPRS_msp_getsol", "XPRSgetdblattrib"};
  std::set<std::string> covered;
  for (const ModelRow& row : modelRows()) {
    xprs_test::reset();
    for (const auto& call : runPath(row).calls) {
      covered.insert(call.function);
    }
  }
  std::vector<std::string> missing;
  std::set_difference(required.begin(), required.end(), covered.begin(), covered.end(),
                      std::back_inserter(missing));
  EXPECT_TRUE(missing.empty()) << "not reached: " << ::testing::PrintToString(missing);
  std::vector<std::string> unlisted;
  std::set_difference(covered.begin(), covered.end(), required.begin(), required.end(),
                      std::back_inserter(unlisted));
  EXPECT_TRUE(unlisted.empty()) << "not listed: " << ::testing::PrintToString(unlisted);
}

}  // namespace
}  // namespace sweep
