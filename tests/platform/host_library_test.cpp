// The host-side library stand-in (libezo): how tovi::Link drives a solver, checked on a solver
// that records what it is asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ezo/exception.h"
#include "ezo/opt/exception.h"
#include "kel_rec.h"
#include "recording_solver.h"
#include "tovi/link.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Type = kelRec::ColumnType;
using Sense = kelRec::RowSense;

// Expected solver variable positions are written as p plus the host column index.
constexpr int p = fake::kVariableOffset;  // position of host column 0

// Five columns of every type, one row of every sense and a linear objective.
kelRec smallModel() {
  // Row band is ranged from 1 to 1 + 3 = 4, which the row tests expect as constants -1 and -4. Row
  // note is free and does not reach the solver's rows.
  kelRec model;
  model.name = "small";
  // Column b is binary with bounds -1 to 3, which the variables test expects narrowed to 0 to 1.
  model.columns = {{"x", 0, 4, Type::kContinuous},
                   {"n", 0, 10, Type::kInteger},
                   {"b", -1, 3, Type::kBinary},
                   {"s", 2, 6, Type::kSemiContinuous},
                   {"t", 1, 9, Type::kSemiInteger}};
  model.rows = {{"cap", Sense::kLessEqual, 10, 0, {0, 1}, {1, 1}},
                {"need", Sense::kGreaterEqual, 1, 0, {1, 2}, {1, 1}},
                {"bal", Sense::kEqual, 2, 0, {3, 0}, {1, -1}},
                {"band", Sense::kRanged, 1, 3, {0, 3, 4}, {1, 1, 1}},
                {"note", Sense::kFree, 0, 0, {0}, {1}}};
  model.objectiveName = "cost";
  model.objective = {1, 2, 0, 3, 0};
  model.objectiveConstant = 5;
  return model;
}

class HostLibraryTest : public ::testing::Test {
 protected:
  // callSolver returns kNotReady while the library is not initialised, so each test starts
  // initialised and finalises after itself.
  void SetUp() override { tovi::Link::initialize(); }
  void TearDown() override { tovi::Link::finalize(); }

  // readyAPI and callSolver on the model; the program's output is kept in `output`.
  int solve() {
    const int ready = link.readyAPI(&model);
    // A readyAPI failure returns its own code without any solve, so option and model errors keep
    // their codes.
    if (ready != tovi::kOk) {
      return ready;
    }
    ::testing::internal::CaptureStdout();
    const int result = link.callSolver();
    output = ::testing::internal::GetCapturedStdout();
    return result;
  }

  // The solver is shared with the link so tests can read what it recorded. A test that replaces it
  // must build a Link of its own, as the fixture's link keeps the first solver.
  std::shared_ptr<fake::RecordingSolver> solver = std::make_shared<fake::RecordingSolver>();
  tovi::LinkDef definition;
  // Tests that change the definition build a separate Link from it, rather than using this one.
  tovi::Link link{solver, definition};
  kelRec model = smallModel();
  std::string output;
};

TEST_F(HostLibraryTest, DrivesTheSolverFromStartThroughLoadingAndOptionsToResults) {
  model.options = {{"maxnode", "5"}};
  ASSERT_EQ(link.readyAPI(&model), tovi::kOk);
  // Taking the model, the library checks the options' names, then tries their values on the
  // solver, started for this, and clears it so that they are forgotten.
  EXPECT_THAT(solver->calls,
              ElementsAre("createAttribs dvn", "start", "createAttribs dvn", "clear"));
  // Calls are cleared so the checks below see only what callSolver asks.
  solver->calls.clear();
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(link.callSolver(), tovi::kOk) << model.results.message;
  ::testing::internal::GetCapturedStdout();
  // calledBefore checks each neighbouring pair, so the steps must come in this order, though other
  // calls may fall between them.
  const std::vector<std::string> order = {"clear",    "setLog",           "add variables",
                                          "add rows", "add objective",    "createAttribs dvn",
                                          "solve",    "getVariableDomain"};
  for (std::size_t k = 1; k < order.size(); ++k) {
    EXPECT_TRUE(solver->calledBefore(order[k - 1], order[k])) << order[k - 1] << " " << order[k];
  }
  EXPECT_THAT(solver->calls, ::testing::Contains("createVariableAdder ezo:interval_domain"));
  EXPECT_THAT(solver->calls,
              ::testing::Contains("createConstraintAdder ezo:linear_function ezo:sense_domain"));
  // The solver started by readyAPI is reused after clear; callSolver does not start it again.
  EXPECT_THAT(solver->calls, ::testing::Not(::testing::Contains("start")));

  // Without options nothing is started to take the model.
  kelRec withoutOptions = smallModel();
  solver->calls.clear();
  ASSERT_EQ(link.readyAPI(&withoutOptions), tovi::kOk);
  // readyAPI without options makes no solver calls at all.
  EXPECT_THAT(solver->calls, ::testing::IsEmpty());
}

TEST_F(HostLibraryTest, SolvingAgainClearsTheStartedSolverAndLoadsTheModelAfresh) {
  ASSERT_EQ(solve(), tovi::kOk);
  solver->calls.clear();
  ASSERT_EQ(solve(), tovi::kOk);
  // A second solve opens with clear, so the earlier load does not stay in the solver.
  EXPECT_EQ(solver->calls.front(), "clear");
  EXPECT_THAT(solver->calls, ::testing::Not(::testing::Contains("start")));
  ASSERT_TRUE(solver->variables);
  // After the second load, the recorded variables batch holds the model's five types.
  EXPECT_EQ(solver->variables->types.size(), 5u);
}

TEST_F(HostLibraryTest, VariablesCarryTheirTypesBoundsAndNames) {
  ASSERT_EQ(solve(), tovi::kOk);
  ASSERT_TRUE(solver->variables);
  const fake::VariablesBatch& batch = *solver->variables;
  // Codes 0 to 3 stand for continuous, integer, semi-continuous and semi-integer; the binary
  // column b goes over as integer.
  EXPECT_THAT(batch.types, ElementsAre(0, 1, 1, 2, 3));
  // A binary column's bounds are narrowed to [0, 1]; a semi-continuous one keeps its lower bound
  // as the limit.
  EXPECT_THAT(batch.lower, ElementsAre(0, 0, 0, 2, 1));
  EXPECT_THAT(batch.upper, ElementsAre(4, 10, 1, 6, 9));
  EXPECT_THAT(batch.names, ElementsAre("x", "n", "b", "s", "t"));
}

TEST_F(HostLibraryTest, NamesAreLeftOutUnlessEveryItemHasOne) {
  // One unnamed column is enough to send no column names at all, and one unnamed row does the same
  // for rows.
  model.columns[2].name.clear();
  model.rows[0].name.clear();
  ASSERT_EQ(solve(), tovi::kOk);
  EXPECT_TRUE(solver->variables->names.empty());
  EXPECT_TRUE(solver->rows->names.empty());
}

TEST_F(HostLibraryTest, RangedRowBecomesALowerAndAnUpperRowAndFreeRowsAreLeftOut) {
  ASSERT_EQ(solve(), tovi::kOk);
  ASSERT_TRUE(solver->rows);
  const fake::RowsBatch& rows = *solver->rows;
  // Types: 0 >=, 1 <=, 2 =; each row reads activity - bound compared with 0.
  EXPECT_THAT(rows.types, ElementsAre(1, 0, 2, 0, 1));
  EXPECT_THAT(rows.names, ElementsAre("cap", "need", "bal", "band", "band_upper"));
  ASSERT_EQ(rows.items.size(), 5u);
  // Each constant is minus the bound: cap -10, need -1, bal -2, band's lower -1 and its upper -(1
  // + 3) = -4.
  const std::vector<double> constants = {-10, -1, -2, -1, -4};
  for (std::size_t k = 0; k < constants.size(); ++k) {
    EXPECT_EQ(rows.items[k].constant, constants[k]) << k;
  }
  // Entries keep the model's order (column 3 before column 0) rather than being sorted.
  EXPECT_THAT(rows.items[2].variables, ElementsAre(p + 3, p + 0));
  EXPECT_THAT(rows.items[2].coefficients, ElementsAre(1, -1));
  for (std::size_t k : {3u, 4u}) {
    EXPECT_THAT(rows.items[k].variables, ElementsAre(p + 0, p + 3, p + 4));
  }
}

// A large model goes over in several row batches; a ranged row keeps its two parts in one.
TEST_F(HostLibraryTest, RowsGoOverInBatchesWhosePositionsFollowOneAnother) {
  model.rows.clear();
  constexpr int kRowCount = 12000;
  for (int r = 0; r < kRowCount; ++r) {
    const Sense sense = r == 4999 ? Sense::kRanged : Sense::kGreaterEqual;
    // Row r has bound r, range 1 and one entry on column r % 5, so row 4999 is ranged from 4999 to
    // 5000.
    model.rows.push_back({"", sense, static_cast<double>(r), 1, {r % 5}, {1}});
  }
  solver->script.primal = {1, 2, 1, 3, 0};
  for (int part = 0; part <= kRowCount; ++part) {
    // One dual per part, equal to the part's index, makes it visible which part each row's dual
    // came from.
    solver->script.duals.push_back(part);
    solver->script.rowBasis.push_back(1);
  }
  ASSERT_EQ(solve(), tovi::kOk) << model.results.message;
  // 12000 rows plus one extra part for the ranged row go over in three add rows calls.
  EXPECT_EQ(std::count(solver->calls.begin(), solver->calls.end(), "add rows"), 3);
  ASSERT_TRUE(solver->rows);
  ASSERT_EQ(solver->rows->types.size(), static_cast<std::size_t>(kRowCount + 1));
  EXPECT_EQ(solver->rows->items[5000].constant, -(4999.0 + 1));  // the upper part of row 4999
  EXPECT_EQ(solver->rows->types[5000], 1);
  // Part 5001 is row 5000's own part; every row after the ranged one sits one part further on.
  EXPECT_EQ(solver->rows->items[5001].constant, -5000.0);
  // Each row's dual comes from its own part: after the ranged row, one part further on.
  ASSERT_EQ(model.results.duals.size(), static_cast<std::size_t>(kRowCount));
  EXPECT_EQ(model.results.duals[4998], 4998);
  // Row 5000 reads part 5001, and the last row, 11999, reads part 12000.
  EXPECT_EQ(model.results.duals[5000], 5001);
  EXPECT_EQ(model.results.duals[kRowCount - 1], kRowCount);
}

TEST_F(HostLibraryTest, LinearObjectiveTakesItsNonZeroCoefficientsSenseConstantAndName) {
  model.maximise = true;
  ASSERT_EQ(solve(), tovi::kOk);
  ASSERT_TRUE(solver->objective);
  const fake::ObjectiveBatch& objective = *solver->objective;
  EXPECT_FALSE(objective.quadratic);
  EXPECT_THAT(objective.senses, ElementsAre(1));
  // Columns 2 and 4 have zero cost and are left out; sense 1 stands for maximise here.
  EXPECT_THAT(objective.linear.variables, ElementsAre(p + 0, p + 1, p + 3));
  EXPECT_THAT(objective.linear.coefficients, ElementsAre(1, 2, 3));
  EXPECT_EQ(objective.linear.constant, 5);
  EXPECT_THAT(objective.names, ElementsAre("cost"));
}

TEST_F(HostLibraryTest, QuadraticObjectiveGivesEachPairOfColumnsOnce) {
  model.objective.clear();
  // The pairs (0, 1) and (1, 0) are the same pair, and (4, 2) is given with the larger column
  // first.
  model.quadraticObjective = {{0, 1, 2.0}, {1, 1, 3.0}, {1, 0, 0.5}, {4, 2, 1.0}};
  ASSERT_EQ(solve(), tovi::kOk) << model.results.message;
  ASSERT_TRUE(solver->objective);
  const fake::ObjectiveBatch& objective = *solver->objective;
  EXPECT_TRUE(objective.quadratic);
  EXPECT_THAT(objective.senses, ElementsAre(0));
  // (0, 1) and (1, 0) merge into one term of 2 + 0.5 = 2.5, and (4, 2) goes over as (2, 4).
  EXPECT_THAT(objective.terms, ElementsAre(fake::QuadraticTerm{p + 0, p + 1, 2.5},
                                           fake::QuadraticTerm{p + 1, p + 1, 3.0},
                                           fake::QuadraticTerm{p + 2, p + 4, 1.0}));
  // With a quadratic objective every column is listed with its linear coefficient, here all 0
  // since the linear objective was cleared.
  EXPECT_THAT(objective.linear.variables, ElementsAre(p + 0, p + 1, p + 2, p + 3, p + 4));
  EXPECT_THAT(objective.linear.coefficients, ElementsAre(0, 0, 0, 0, 0));
  EXPECT_EQ(objective.linear.constant, 5);
}

TEST_F(HostLibraryTest, SetsReachTheSetAdderWithMembersTypesAndWeights) {
  model.sets = {{1, {0, 3}, {1, 2}}, {2, {4, 1, 2}, {5, 6, 7}}};
  ASSERT_EQ(solve(), tovi::kOk) << model.results.message;
  ASSERT_TRUE(solver->sets);
  // Set types 1 and 2 reach the adder as 0 and 1; members and weights keep the model's order.
  EXPECT_THAT(solver->sets->types, ElementsAre(0, 1));
  EXPECT_THAT(solver->sets->members,
              ElementsAre(ElementsAre(p + 0, p + 3), ElementsAre(p + 4, p + 1, p + 2)));
  EXPECT_THAT(solver->sets->weights, ElementsAre(ElementsAre(1, 2), ElementsAre(5, 6, 7)));
}

TEST_F(HostLibraryTest, AModelWithoutSetsOrBoundedRowsCallsNoAdderForThem) {
  model.rows = {{"note", Sense::kFree, 0, 0, {0}, {1}}};
  ASSERT_EQ(solve(), tovi::kOk);
  // With only a free row, no rows batch is sent and no set adder is asked for.
  EXPECT_FALSE(solver->rows);
  EXPECT_THAT(solver->calls, ::testing::Not(::testing::Contains(HasSubstr("sos_domain"))));
}

TEST_F(HostLibraryTest, OptionsReachTheSolversOwnSetByNameConvertedToTheirType) {
  model.options = {{"MaxNode", "+120"},
                   {"miprelstop", "1e-4"},
                   {"mpsoutputfile", "out.mps"},
                   {"solnpoolverbosity", "-1"}};
  ASSERT_EQ(solve(), tovi::kOk) << model.results.message;
  // Names arrive in lower case and values in the form of their type: +120 becomes 120 and 1e-4
  // becomes 0.0001.
  EXPECT_THAT(solver->optionValues,
              ::testing::UnorderedElementsAre(
                  std::pair<const std::string, std::string>{"maxnode", "120"},
                  std::pair<const std::string, std::string>{"miprelstop", "0.0001"},
                  std::pair<const std::string, std::string>{"mpsoutputfile", "out.mps"},
                  std::pair<const std::string, std::string>{"solnpoolverbosity", "-1"}));
}

struct BadOption {
  std::string name;
  std::string value;
  std::string message;
};

// Each is refused by readyAPI, before anything is loaded.
TEST_F(HostLibraryTest, BadOptionsStopBeforeTheSolveWithAnOptionErrorAndAMessage) {
  const std::vector<BadOption> cases = {
      {"nosuchoption", "1", "Unknown option \"nosuchoption\"."},
      {"maxnode", "abc", "Bad value \"abc\" for option \"maxnode\": an integer is expected."},
      {"maxnode", "12.5", "Bad value \"12.5\" for option \"maxnode\": an integer is expected."},
      {"maxnode", "", "Bad value \"\" for option \"maxnode\": an integer is expected."},
      // A number its type cannot hold is out of range, not malformed.
      {"maxnode", "99999999999", "Value \"99999999999\" is out of range for option \"maxnode\"."},
      {"miprelstop", "1e400", "Value \"1e400\" is out of range for option \"miprelstop\"."},
      {"miprelstop", "nan", "Bad value \"nan\" for option \"miprelstop\": a number is expected."},
      {"typeonly", "1", "Cannot set option \"typeonly\"."},
      // What only the started solver can tell: the range is the one its item takes.
      {"SolnPoolVerbosity", "7",
       "SolnPoolVerbosity=7: out of range; SolnPoolVerbosity takes an integer from -1 to 2."},
      {"readonly", "1", "Cannot set option \"readonly\"."},
      // No range to tell when the solver takes no value at all: its own reason instead.
      {"refusing", "1", "Cannot set option \"refusing\": "},
  };
  for (const BadOption& bad : cases) {
    SCOPED_TRACE(bad.name + "=" + bad.value);
    model.options = {{bad.name, bad.value}};
    // Calls are cleared so each case checks only what its own solve asked.
    solver->calls.clear();
    EXPECT_EQ(solve(), tovi::kOptionError);
    EXPECT_THAT(model.results.message, HasSubstr(bad.message));
    // lastMessage repeats the message stored in the model's results.
    EXPECT_EQ(link.lastMessage(), model.results.message);
    EXPECT_THAT(solver->calls, ::testing::Not(::testing::Contains("solve")));
    EXPECT_THAT(solver->calls, ::testing::Not(::testing::Contains("add variables")));
    EXPECT_FALSE(model.results.solveStatus);
  }
  // After the loop the message is from the last case, "refusing"; the solver's own reason follows
  // the option name.
  EXPECT_THAT(model.results.message, HasSubstr("The optimiser refused the value."));
}

TEST_F(HostLibraryTest, PluginOptionsStayWithTheLibraryWhenTheirPluginIsEnabled) {
  definition.enable(tovi::LinkDef::kMultiObjective);
  definition.setName(tovi::LinkDef::kMultiObjectiveSwitch, "multobj");
  definition.setName(tovi::LinkDef::kMipTraceFile, "miptrace");
  tovi::Link pluginLink(solver, definition);
  model.options = {{"MULTOBJ", "1"}};
  // MULTOBJ matches the switch name multobj whatever its case, so it is taken as the plug-in's
  // option.
  ASSERT_EQ(pluginLink.readyAPI(&model), tovi::kOk);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(pluginLink.callSolver(), tovi::kOk) << model.results.message;
  EXPECT_THAT(::testing::internal::GetCapturedStdout(),
              HasSubstr("Option MULTOBJ belongs to a plug-in that this host library does not "
                        "provide; it is ignored.\n"));
  // The plug-in's option is only reported and is never set on the solver.
  EXPECT_TRUE(solver->optionValues.empty());

  model.options = {{"miptrace", "trace.csv"}};
  // callSolver checks the options again without a new readyAPI. miptrace is named, but its plug-in
  // is not enabled.
  EXPECT_EQ(pluginLink.callSolver(), tovi::kOptionError);
  EXPECT_EQ(model.results.message,
            "Option \"miptrace\" belongs to a plug-in that the link does not enable.");
}

TEST_F(HostLibraryTest, ModelNameAndLimitsReachTheGenericSetById) {
  model.limits.iterationLimit = 100;
  model.limits.nodeLimit = 7;
  model.limits.timeLimit = 2.5;
  model.limits.threads = 4;
  model.limits.relativeGap = 0.01;
  model.limits.absoluteGap = 0.5;
  model.limits.cutoff = -3;
  ASSERT_EQ(solve(), tovi::kOk) << model.results.message;
  // Each limit arrives as its text, 2.5 and 0.01 as written, alongside the model name.
  EXPECT_THAT(solver->genericValues,
              ::testing::ElementsAre(::testing::Pair(0, "small"), ::testing::Pair(3, "100"),
                                     ::testing::Pair(5, "7"), ::testing::Pair(7, "2.5"),
                                     ::testing::Pair(9, "4"), ::testing::Pair(11, "0.01"),
                                     ::testing::Pair(12, "0.5"), ::testing::Pair(13, "-3")));
}

TEST_F(HostLibraryTest, ResultsAreReadThroughTheDomainsAndRangedRowsCombined) {
  solver->script.primal = {1, 2, 1, 3, 0};
  solver->script.reducedCosts = {0, 0, 0.5, 0, 1};
  solver->script.columnBasis = {3, 3, 1, 3, 1};
  model.rows.push_back({"band2", Sense::kRanged, 0, 2, {1}, {1}});
  // Row parts: cap, need, bal, band (lower, upper), band2 (lower, upper).
  solver->script.duals = {0.5, 0, -1, 0, -2, 1.5, 0};
  solver->script.rowBasis = {2, 3, 1, 3, 2, 1, 3};
  solver->script.objectiveValue = 19;
  solver->script.solutionStatus = 0;
  ASSERT_EQ(solve(), tovi::kOk) << model.results.message;
  const kelRec::Results& results = model.results;
  EXPECT_EQ(results.solveStatus, 0);
  EXPECT_EQ(results.solutionStatus, 0);
  EXPECT_TRUE(results.hasSolution);
  EXPECT_EQ(results.objectiveValue, 19);
  EXPECT_THAT(results.primal, ElementsAre(1, 2, 1, 3, 0));
  EXPECT_THAT(results.reducedCosts, ElementsAre(0, 0, 0.5, 0, 1));
  EXPECT_THAT(results.columnBasis, ElementsAre(3, 3, 1, 3, 1));
  // A ranged row sits at the bound whose part is not basic; the free row "note" has dual 0 and
  // is basic.
  EXPECT_THAT(results.duals, ElementsAre(0.5, 0, -1, -2, 0, 1.5));
  EXPECT_THAT(results.rowBasis, ElementsAre(2, 3, 1, 2, 3, 1));
}

struct PoolCase {
  std::optional<double> objective;
  std::vector<kelRec::QuadraticTerm> quadratic;
  std::vector<double> expected;
};

// With a pool, the primal values' positions are the pool's solutions in its own order; the values
// reported are those of the solution whose objective the solve reports.
TEST_F(HostLibraryTest, WithAPoolThePrimalValuesAreThoseOfTheReportedObjective) {
  // Objective 5 + x + 2n + 3s: 13, 19 and 7; with 1/2 x^2 + n*s: 13.5, 28.5 and 9.
  const std::vector<std::vector<double>> pool = {{1, 1, 0, 2, 1}, {1, 2, 1, 3, 0}, {2, 0, 0, 0, 3}};
  // 7.0000001 still picks the solution of objective 7, so matching allows a small difference. With
  // no reported objective, the pool's first solution is used.
  const std::vector<PoolCase> cases = {
      {19, {}, pool[1]},
      {7, {}, pool[2]},
      {7.0000001, {}, pool[2]},
      {13, {}, pool[0]},
      {28.5, {{0, 0, 0.5}, {1, 3, 1}}, pool[1]},
      {std::nullopt, {}, pool[0]},
  };
  for (const PoolCase& c : cases) {
    SCOPED_TRACE(c.objective.value_or(-1));
    // The model is rebuilt each pass, since solve writes its results into it and the quadratic
    // case changes it.
    model = smallModel();
    model.quadraticObjective = c.quadratic;
    solver->script.poolSolutions = pool;
    solver->script.objectiveValue = c.objective;
    ASSERT_EQ(solve(), tovi::kOk) << model.results.message;
    EXPECT_EQ(model.results.objectiveValue, c.objective);
    EXPECT_EQ(model.results.primal, c.expected);
  }
}

TEST_F(HostLibraryTest, WithoutASolutionOnlyTheStatusesAreReported) {
  solver->script.status = ezo::opt::SolveStatus::kInfeasible;
  solver->script.objectiveValue = 4;
  ASSERT_EQ(solve(), tovi::kOk);
  // Solve status 1 is the infeasible one. The scripted objective 4 is not reported because there
  // is no solution.
  EXPECT_EQ(model.results.solveStatus, 1);
  EXPECT_FALSE(model.results.solutionStatus);
  EXPECT_FALSE(model.results.hasSolution);
  EXPECT_FALSE(model.results.objectiveValue);
  EXPECT_TRUE(model.results.primal.empty());
  EXPECT_TRUE(model.results.duals.empty());
}

TEST_F(HostLibraryTest, MissingDualsAndBasisLeaveThoseResultsEmpty) {
  // Only primal values are scripted, so the reduced costs, duals and both bases come back empty.
  solver->script.primal = {1, 2, 1, 3, 0};
  ASSERT_EQ(solve(), tovi::kOk);
  EXPECT_EQ(model.results.primal.size(), 5u);
  EXPECT_TRUE(model.results.reducedCosts.empty());
  EXPECT_TRUE(model.results.columnBasis.empty());
  EXPECT_TRUE(model.results.duals.empty());
  EXPECT_TRUE(model.results.rowBasis.empty());
}

TEST_F(HostLibraryTest, TheSolversLogReachesTheProgramsOutputLineByLine) {
  ASSERT_EQ(solve(), tovi::kOk);
  // solve captures standard output, which carries the recording solver's log.
  EXPECT_THAT(output, HasSubstr("--- recording solver at work\n"));
}

struct SolverFailure {
  std::string what;
  std::function<void(fake::Script&)> arrange;
  std::string message;
};

TEST_F(HostLibraryTest, EveryFailureOfTheSolverBecomesAResultCodeAndAMessage) {
  const std::vector<SolverFailure> cases = {
      {"framework exception in solve",
       [](fake::Script& s) {
         s.duringSolve = [] { throw ezo::opt::SupportException("Input not supported"); };
       },
       "Input not supported"},
      {"standard exception in start",
       [](fake::Script& s) { s.duringStart = [] { throw std::runtime_error("no licence"); }; },
       "no licence"},
      {"exception of another type", [](fake::Script& s) { s.duringSolve = [] { throw 42; }; },
       "The solver failed with an exception of unknown type."},
      {"no quadratic objectives",
       [this](fake::Script& s) {
         s.offersQuadratic = false;
         model.quadraticObjective = {{0, 0, 1.0}};
       },
       "The solver does not load quadratic objectives."},
      {"no sets",
       [this](fake::Script& s) {
         s.offersSets = false;
         model.sets = {{1, {0, 1}, {1, 2}}};
       },
       "The solver does not load special ordered sets."},
      {"positions missing", [](fake::Script& s) { s.missingVariablePositions = 1; },
       "The solver returned 4 positions for 5 variables."},
  };
  for (const SolverFailure& failure : cases) {
    // A fresh solver for each case, so the previous case's arrangement does not carry over.
    solver = std::make_shared<fake::RecordingSolver>();
    failure.arrange(solver->script);
    // Primal values are scripted so that only the arranged failure keeps the results empty.
    solver->script.primal = {1, 1, 1, 1, 1};
    // A new link over the fresh solver, since the fixture's link keeps the first one.
    tovi::Link failing(solver, definition);
    ASSERT_EQ(failing.readyAPI(&model), tovi::kOk);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(failing.callSolver(), tovi::kSolverError) << failure.what;
    ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(model.results.message, HasSubstr(failure.message)) << failure.what;
    EXPECT_FALSE(model.results.solveStatus) << failure.what;
    EXPECT_TRUE(model.results.primal.empty()) << failure.what;
    // Some arrangements change the model, so it is restored before the next case.
    model = smallModel();
  }
}

struct LoadingFailure {
  std::string what;
  std::function<void()> raise;
  int code;
  std::string message;
};

// The solver's own error while it takes the model's data (an exception of the solver's kind,
// which carries its error code) is a refusal of the data; the framework's checks of the batches,
// an unsupported request, an error without the solver's code and any other failure are failures
// of the libraries, and memory that runs out is neither. Either way the link loads a good model
// next.
TEST_F(HostLibraryTest, DataTheSolverRefusesWhileLoadingIsAModelErrorOtherFailuresAreNot) {
  const std::vector<LoadingFailure> cases = {
      {"solver's own error",
       [] { throw ezo::Exception("Solver", "Column 2 appears twice in one set.", 32, "addsets"); },
       tovi::kModelError,
       "The solver refused the model: Solver (32): Column 2 appears twice in one set. [Trace: "
       "addsets]"},
      {"framework check", [] { throw ezo::CheckException("sizes differ", ezo::kCheckEqual); },
       tovi::kSolverError, "sizes differ"},
      {"unsupported", [] { throw ezo::opt::SupportException("Input not supported"); },
       tovi::kSolverError, "Input not supported"},
      {"error without a code",
       [] { throw ezo::Exception({}, "Requires model to be started first."); }, tovi::kSolverError,
       "Requires model to be started first."},
      // Memory that runs out, the library's or the solver's, is neither: the model was not
      // solved for want of it.
      {"memory", [] { throw std::bad_alloc(); }, tovi::kOutOfMemory,
       "Out of memory while loading the model."},
      {"solver's memory", [] { throw ezo::Exception("Solver", "Out of memory.", 32, "addcols"); },
       tovi::kOutOfMemory, "Out of memory while loading the model."},
  };
  for (const LoadingFailure& failure : cases) {
    SCOPED_TRACE(failure.what);
    // The failure is raised while the solver takes the variables, before any rows or the solve.
    solver->script.duringVariables = failure.raise;
    EXPECT_EQ(solve(), failure.code);
    EXPECT_THAT(model.results.message, HasSubstr(failure.message));
    EXPECT_FALSE(model.results.solveStatus);
    EXPECT_THAT(solver->calls, ::testing::Not(::testing::Contains("solve")));

    // Without the failure the same link loads and solves the same model, starting from clear.
    solver->script.duringVariables = nullptr;
    solver->script.primal = {1, 0, 1, 2, 3};
    solver->calls.clear();
    ASSERT_EQ(solve(), tovi::kOk) << model.results.message;
    EXPECT_THAT(solver->calls, ::testing::Contains("clear"));
    EXPECT_THAT(model.results.primal, ElementsAre(1, 0, 1, 2, 3));
    solver->calls.clear();
  }
}

// The last line of the solver's own messages during the solve comes back with the results: where
// the solver did not solve the model, it is the reason it gave. Status lines, prefixed lines and
// lines before the solve are not its messages.
TEST_F(HostLibraryTest, TheSolversLastMessageDuringTheSolveComesBackWithTheResults) {
  definition.enable(tovi::LinkDef::kMultiObjective);
  definition.setName(tovi::LinkDef::kMultiObjectiveSwitch, "multobj");
  tovi::Link pluginLink(solver, definition);
  model.options = {{"multobj", "1"}};
  solver->script.status = ezo::opt::SolveStatus::kUnknown;
  // The two writes join into one line. The blank and whitespace-only lines after them, the status
  // line and the prefixed line do not replace it as the last message.
  solver->script.duringSolve = [this] {
    solver->log->writeLine("Run starts");
    solver->log->write("The engine cannot ");
    solver->log->write("solve this.\n\n   \n");
    solver->log->statusLine("stop status: unknown (7)");
    solver->log->prefixedLine("Warning", "a control");
  };
  ASSERT_EQ(pluginLink.readyAPI(&model), tovi::kOk);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(pluginLink.callSolver(), tovi::kOk) << model.results.message;
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(model.results.lastSolverMessage, "The engine cannot solve this.");
  // Status lines are printed behind "--- " and prefixed lines as "*** " with their prefix, so both
  // still reach the output.
  EXPECT_THAT(output,
              HasSubstr("Run starts\nThe engine cannot solve this.\n\n   \n--- stop status: "
                        "unknown (7)\n*** Warning: a control\n"));

  // A message left without its line end counts; a silent solve gives none, even after a message
  // of the library before it.
  solver->script.duringSolve = [this] { solver->log->write("no line end"); };
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(pluginLink.callSolver(), tovi::kOk);
  ::testing::internal::GetCapturedStdout();
  // The options still hold multobj, so each later callSolver prints the plug-in notice again.
  EXPECT_EQ(model.results.lastSolverMessage, "no line end");
  solver->script.duringSolve = nullptr;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(pluginLink.callSolver(), tovi::kOk);
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("Option multobj belongs"));
  // That notice is the library's, printed before the solve, so it does not count as the solver's
  // message.
  EXPECT_EQ(model.results.lastSolverMessage, "");
}

struct ModelFault {
  std::string what;
  std::function<void(kelRec&)> spoil;
  std::string message;
};

TEST_F(HostLibraryTest, ReadyRejectsAnInconsistentModelAndKeepsTheModelItHad) {
  // A good model is taken first, so each rejection below can be checked against it staying in
  // place.
  ASSERT_EQ(link.readyAPI(&model), tovi::kOk);
  const std::vector<ModelFault> cases = {
      {"column out of range", [](kelRec& m) { m.rows[1].columns[1] = 5; },
       "Row 1 (need) refers to column 5; the model has 5 columns."},
      {"negative column", [](kelRec& m) { m.rows[0].columns[0] = -1; }, "refers to column -1"},
      {"entries and coefficients differ", [](kelRec& m) { m.rows[2].values.pop_back(); },
       "Row 2 (bal) has 2 columns but 1 coefficients."},
      {"NaN coefficient", [](kelRec& m) { m.rows[0].values[0] = std::nan(""); }, "holds a NaN"},
      {"NaN bound", [](kelRec& m) { m.columns[4].upper = std::nan(""); },
       "Column 4 has a NaN bound."},
      {"unknown column type", [](kelRec& m) { m.columns[1].type = static_cast<Type>(9); },
       "Column 1 has an unknown type."},
      {"negative range", [](kelRec& m) { m.rows[3].range = -1; }, "negative or NaN range"},
      {"unknown sense", [](kelRec& m) { m.rows[0].sense = static_cast<Sense>('X'); },
       "unknown sense"},
      {"objective length", [](kelRec& m) { m.objective.push_back(1); },
       "The objective has 6 coefficients; the model has 5 columns."},
      {"quadratic term column",
       [](kelRec& m) {
         m.quadraticObjective = {{0, 9, 1.0}};
       },
       "A quadratic objective term refers to column 9"},
      {"set type",
       [](kelRec& m) {
         m.sets = {{3, {0}, {1}}};
       },
       "Set 0 has type 3"},
      {"set weights",
       [](kelRec& m) {
         m.sets = {{1, {0, 1}, {1}}};
       },
       "Set 0 has 2 members but 1 weights."},
  };
  for (const ModelFault& fault : cases) {
    kelRec bad = smallModel();
    fault.spoil(bad);
    // Each spoiled copy gets its error in its own results, while the link keeps the good model.
    EXPECT_EQ(link.readyAPI(&bad), tovi::kModelError) << fault.what;
    EXPECT_THAT(bad.results.message, HasSubstr(fault.message)) << fault.what;
    EXPECT_EQ(link.model(), &model) << fault.what;
  }
  EXPECT_EQ(link.readyAPI(nullptr), tovi::kModelError);
  EXPECT_EQ(link.lastMessage(), "No model was given.");
  EXPECT_EQ(link.model(), &model);
}

// A host that needs the columns and rows no more once they are loaded gets them freed before the
// solve, with the same load and results; their names stay (an empty one too), the model then
// refuses a second load, which would go without them.
TEST_F(HostLibraryTest, ColumnsAndRowsFreedAfterTheLoadLeaveNamesAndResultsAndRefuseASecondLoad) {
  solver->script.primal = {1, 2, 1, 3, 0};
  // Five parts: cap, need, bal, band's 0 and -2; note has none. The results below give band -2 and
  // note 0.
  solver->script.duals = {0.5, 0, -1, 0, -2};
  solver->script.objectiveValue = 19;
  model.columns[2].name.clear();
  model.loadedData = kelRec::LoadedData::kFreeAfterLoad;
  ASSERT_EQ(solve(), tovi::kOk) << model.results.message;
  ASSERT_TRUE(solver->rows);
  EXPECT_THAT(solver->rows->items[2].variables, ElementsAre(p + 3, p + 0));
  EXPECT_THAT(solver->rows->items[2].coefficients, ElementsAre(1, -1));
  EXPECT_EQ(model.loadedData, kelRec::LoadedData::kFreed);
  // The vectors' capacity is 0, so their memory is released and not only cleared.
  EXPECT_EQ(model.columns.capacity(), 0U);
  EXPECT_EQ(model.rows.capacity(), 0U);
  // Counts and names stay available after the columns and rows are freed.
  ASSERT_EQ(model.columnCount(), 5U);
  ASSERT_EQ(model.rowCount(), 5U);
  const std::vector<std::string_view> columnNames = {"x", "n", "", "s", "t"};
  const std::vector<std::string_view> rowNames = {"cap", "need", "bal", "band", "note"};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(model.columnName(k), columnNames[k]);
    EXPECT_EQ(model.rowName(k), rowNames[k]);
  }
  EXPECT_THAT(model.objective, ElementsAre(1, 2, 0, 3, 0));
  EXPECT_EQ(model.results.objectiveValue, 19);
  EXPECT_THAT(model.results.primal, ElementsAre(1, 2, 1, 3, 0));
  EXPECT_THAT(model.results.duals, ElementsAre(0.5, 0, -1, -2, 0));

  solver->calls.clear();
  // A second load is refused by callSolver and by readyAPI, and neither reaches the solver.
  EXPECT_EQ(link.callSolver(), tovi::kModelError);
  EXPECT_THAT(model.results.message, HasSubstr("freed after its last load"));
  EXPECT_FALSE(model.results.hasSolution);
  EXPECT_EQ(link.readyAPI(&model), tovi::kModelError);
  EXPECT_TRUE(solver->calls.empty());
}

TEST_F(HostLibraryTest, CallSolverNeedsAModelAndAnInitialisedLibrary) {
  // callSolver before any readyAPI is refused.
  EXPECT_EQ(link.callSolver(), tovi::kNotReady);
  EXPECT_EQ(link.lastMessage(), "No model: readyAPI has not taken one.");
  ASSERT_EQ(link.readyAPI(&model), tovi::kOk);
  tovi::Link::finalize();
  EXPECT_FALSE(tovi::Link::isInitialized());
  EXPECT_EQ(link.callSolver(), tovi::kNotReady);
  EXPECT_EQ(model.results.message, "The host library is not initialised.");
  // The library is initialised again so that TearDown's finalize has something to finalise.
  tovi::Link::initialize();
  // readyAPI without options makes no solver calls, and the refused callSolver makes none either.
  EXPECT_TRUE(solver->calls.empty());
}

TEST_F(HostLibraryTest, TheLinkKeepsTheSolverAndDefinitionItWasGiven) {
  definition.enable(tovi::LinkDef::kMipTrace);
  const tovi::Link other(solver, definition);
  EXPECT_EQ(other.solver(), solver);
  // The link's definition holds the same calls in the same order as the one it was given.
  EXPECT_EQ(other.definition().calls(), definition.calls());
}

TEST(LinkDef, KeepsItsCallsInOrder) {
  tovi::LinkDef definition;
  definition.enable(tovi::LinkDef::kMipFixing);
  definition.setName(tovi::LinkDef::kMipFixingSwitch, "mipcleanup");
  // A plug-in given by its number is recorded like a named one, as plug-in 2.
  definition.enable(static_cast<tovi::LinkDef::Plugin>(2));
  using Call = tovi::LinkDef::Call;
  // kMipFixing and its switch name both appear as plug-in 1, in the order they were called.
  EXPECT_THAT(definition.calls(),
              ElementsAre(Call{Call::kEnable, 1, ""}, Call{Call::kSetName, 1, "mipcleanup"},
                          Call{Call::kEnable, 2, ""}));
  EXPECT_TRUE(definition.isEnabled(tovi::LinkDef::kSolutionReport));
  EXPECT_FALSE(definition.isEnabled(tovi::LinkDef::kMultiObjective));
}

TEST(LinkDef, FindsAttributesByTheirLatestNameWithoutRegardToCase) {
  tovi::LinkDef definition;
  definition.setName(tovi::LinkDef::kMipTraceFile, "miptrace");
  definition.setName(tovi::LinkDef::kMipStopVerbosity, "oldname");
  definition.setName(tovi::LinkDef::kMipStopVerbosity, "mipstopexprverbosity");
  // The name was set in lower case and is found in mixed case.
  EXPECT_EQ(definition.attribNamed("MipTrace"), tovi::LinkDef::kMipTraceFile);
  EXPECT_EQ(definition.attribNamed("mipstopexprverbosity"), tovi::LinkDef::kMipStopVerbosity);
  // A replaced name is no longer found, and neither is a shortened one.
  EXPECT_FALSE(definition.attribNamed("oldname"));
  EXPECT_FALSE(definition.attribNamed("miptrac"));
  EXPECT_EQ(tovi::LinkDef::pluginOf(tovi::LinkDef::kMipStopVerbosity),
            tovi::LinkDef::kMipStopExpression);
  EXPECT_EQ(tovi::LinkDef::pluginOf(tovi::LinkDef::kMultiObjectiveRelTol),
            tovi::LinkDef::kMultiObjective);
  // An attribute outside the known ones belongs to no plug-in.
  EXPECT_FALSE(tovi::LinkDef::pluginOf(static_cast<tovi::LinkDef::PluginAttrib>(3)));
}

}  // namespace
