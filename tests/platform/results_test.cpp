// Results belong to the model they were computed for, and a scripted outcome must fit the model.

#include <functional>

#include "stand_in_fixture.h"

namespace {

// Like the fixture's intAttrib: the value starts at -99, so a failing call that writes nothing
// returns -99 while the expectation reports the failure.
double dblAttrib(XPRSprob prob, int attrib) {
  double value = -99;
  EXPECT_EQ(XPRSgetdblattrib(prob, attrib, &value), 0);
  return value;
}

// Three columns, two rows; column 2 is binary so that it can carry an indicator.
class ResultsTest : public StandInTest {
 protected:
  // Rows are x0 + x1 <= 4 and x1 - x2 >= 1. The base SetUp first resets the library and creates a
  // fresh problem, so calling this again gives a clean model.
  void SetUp() override {
    StandInTest::SetUp();
    addColumns(3);
    addRow('L', 4.0, {0, 1}, {1.0, 1.0});
    addRow('G', 1.0, {1, 2}, {1.0, -1.0});
    int col = 2;
    ASSERT_EQ(XPRSchgcoltype(prob, 1, &col, "B"), 0);
  }

  // A scripted run with every kind of result, sized for the three columns and two rows built in
  // SetUp so that scriptRun accepts it; the misfit test spoils one field at a time from it.
  xprs_test::Run fullRun() const {
    xprs_test::Run run;
    run.solStatus = 1;
    run.x = std::vector<double>{1.0, 2.0, 0.0};
    run.redCosts = std::vector<double>{0.0, 0.0, 1.0};
    run.slacks = std::vector<double>{1.0, 0.0};
    run.duals = std::vector<double>{0.0, -1.0};
    run.rowBasis = std::vector<int>{XPRS_BASIS_BASIC, XPRS_BASIS_LOWER};
    run.colBasis = std::vector<int>{XPRS_BASIS_BASIC, XPRS_BASIS_BASIC, XPRS_BASIS_LOWER};
    run.infeasibleRows = {1};
    return run;
  }

  void optimize() { ASSERT_EQ(XPRSoptimize(prob, "", nullptr, nullptr), 0); }

  // Whether each kind of result of the last optimisation can still be read.
  struct Availability {
    bool solution, redCosts, slacks, duals, basis, infeasibilities;
  };

  // The solution, reduced-cost, slack and dual getters are expected to return 0 either way and
  // report through status, nonzero meaning values exist; the basis and infeasibility getters
  // instead signal absent results by a nonzero return. The three-element buffer also serves the
  // two-row reads.
  Availability availability() {
    Availability seen{};
    int status = 0;
    double x[3];
    EXPECT_EQ(XPRSgetsolution(prob, &status, x, 0, 2), 0);
    seen.solution = status != 0;
    EXPECT_EQ(XPRSgetredcosts(prob, &status, x, 0, 2), 0);
    seen.redCosts = status != 0;
    EXPECT_EQ(XPRSgetslacks(prob, &status, x, 0, 1), 0);
    seen.slacks = status != 0;
    EXPECT_EQ(XPRSgetduals(prob, &status, x, 0, 1), 0);
    seen.duals = status != 0;
    int rows[2], cols[3];
    seen.basis = XPRSgetbasis(prob, rows, cols) == 0;
    int n = 0;
    seen.infeasibilities =
        XPRSgetscaledinfeas(prob, &n, &n, &n, &n, nullptr, nullptr, nullptr, nullptr) == 0;
    return seen;
  }

  // Every kind must match, so results that go stale only in part fail too.
  void expectAvailable(bool expected) {
    Availability seen = availability();
    for (bool each : {seen.solution, seen.redCosts, seen.slacks, seen.duals, seen.basis,
                      seen.infeasibilities}) {
      EXPECT_EQ(each, expected);
    }
  }
};

// A named model change; the call returns the library's status code, 0 when it took the change.
struct Change {
  const char* what;
  std::function<int(XPRSprob)> call;
};

const int kCol0[] = {0};
const int kCol2[] = {2};
const int kRow0[] = {0};
const double kOne[] = {1.0};

TEST_F(ResultsTest, EveryChangeOfTheModelMakesTheResultsStale) {
  const Change changes[] = {
      {"add a column",
       [](XPRSprob p) {
         return XPRSaddcols64(p, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"add a row",
       [](XPRSprob p) {
         xprs_int64_t start = 0;
         return XPRSaddrows64(p, 1, 1, "E", kOne, nullptr, &start, kCol0, kOne);
       }},
      {"change an objective coefficient",
       [](XPRSprob p) { return XPRSchgobjn(p, 0, 1, kCol0, kOne); }},
      {"add an objective", [](XPRSprob p) { return XPRSchgobjn(p, 1, 1, kCol0, kOne); }},
      {"change an objective's weight",
       [](XPRSprob p) { return XPRSsetobjdblcontrol(p, 0, XPRS_OBJECTIVE_WEIGHT, 2.0); }},
      {"change the sense", [](XPRSprob p) { return XPRSchgobjsense(p, XPRS_OBJ_MAXIMIZE); }},
      {"change a column type", [](XPRSprob p) { return XPRSchgcoltype(p, 1, kCol0, "I"); }},
      {"quadratic row terms",
       [](XPRSprob p) { return XPRSaddqmatrix64(p, 0, 1, kCol0, kCol0, kOne); }},
      {"quadratic objective", [](XPRSprob p) { return XPRSchgmqobj64(p, 1, kCol0, kCol0, kOne); }},
      {"add a set",
       [](XPRSprob p) {
         // start {0, 1} gives the one set a single member, column 0, of type 1.
         xprs_int64_t start[] = {0, 1};
         return XPRSaddsets64(p, 1, 1, "1", start, kCol0, kOne);
       }},
      {"set an indicator",
       [](XPRSprob p) {
         int flag = 1;
         return XPRSsetindicators(p, 1, kRow0, kCol2, &flag);
       }},
      {"add a formula",
       [](XPRSprob p) {
         // start {0, 2} makes the single formula span both tokens, a column token then the end
         // token.
         int start[] = {0, 2};
         int types[] = {XPRS_TOKEN_COLUMN, XPRS_TOKEN_END};
         double values[] = {0, 0};
         return XPRSnlpaddformulas(p, 1, kRow0, start, 1, types, values);
       }},
  };
  // Each change runs on a solved problem whose results were all readable; afterwards none may be,
  // and the solution status and objective value drop to 0.
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    SetUp();  // a fresh problem for each change
    xprs_test::scriptRun(prob, fullRun());
    optimize();
    expectAvailable(true);
    ASSERT_EQ(change.call(prob), 0) << lastError();
    expectAvailable(false);
    EXPECT_EQ(intAttrib(prob, XPRS_ATTR_SOLSTATUS), 0);
    EXPECT_EQ(dblAttrib(prob, XPRS_ATTR_OBJECTIVE), 0.0);
  }
}

TEST_F(ResultsTest, CallsThatLeaveTheModelAsItWasKeepTheResults) {
  xprs_test::scriptRun(prob, fullRun());
  optimize();
  // Naming columns, setting a control and adding a MIP start touch no model data, so after all
  // three plus a refused type change the run's results stay readable with solution status 1.
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_COLUMN, "a\0b\0c", 0, 2), 0);
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, 0), 0);
  ASSERT_EQ(XPRSaddmipsol(prob, 3, std::vector<double>{0, 0, 1}.data(), nullptr, nullptr), 0);
  // A refused change changes nothing, the results included.
  EXPECT_NE(XPRSchgcoltype(prob, 1, kCol0, "X"), 0);
  expectAvailable(true);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_SOLSTATUS), 1);
}

TEST_F(ResultsTest, ObjectiveValueAndBestBoundFollowTheSolutionUnlessScripted) {
  int cols[] = {-1, 0, 1};
  double coefs[] = {-10.0, 2.0, 3.0};  // constant 10
  ASSERT_EQ(XPRSchgobjn(prob, 0, 3, cols, coefs), 0);
  int c1[] = {1};
  double q[] = {4.0};  // 0.5 * 4 * x1^2
  ASSERT_EQ(XPRSchgmqobj64(prob, 1, c1, c1, q), 0);
  xprs_test::Run computed = fullRun();
  xprs_test::Run scripted = fullRun();
  scripted.dblAttribs[XPRS_ATTR_OBJECTIVE] = 7.5;
  scripted.dblAttribs[XPRS_ATTR_BESTBOUND] = 6.0;
  xprs_test::Run withoutSolution;
  // The three runs are queued and each optimize takes the next in order: computed values, then
  // scripted attributes, then a run with no solution, whose objective reads 0.
  xprs_test::scriptRun(prob, computed);
  xprs_test::scriptRun(prob, scripted);
  xprs_test::scriptRun(prob, withoutSolution);

  optimize();
  // With fullRun's x = {1, 2, 0}: constant 10, linear 2*1 + 3*2 = 8, quadratic 0.5*4*2^2 = 8,
  // total 26; the best bound, not scripted, takes the same 26.
  EXPECT_DOUBLE_EQ(dblAttrib(prob, XPRS_ATTR_OBJECTIVE), 10.0 + 2.0 + 6.0 + 8.0);
  EXPECT_DOUBLE_EQ(dblAttrib(prob, XPRS_ATTR_BESTBOUND), 26.0);
  optimize();
  EXPECT_EQ(dblAttrib(prob, XPRS_ATTR_OBJECTIVE), 7.5);
  EXPECT_EQ(dblAttrib(prob, XPRS_ATTR_BESTBOUND), 6.0);
  optimize();
  EXPECT_EQ(dblAttrib(prob, XPRS_ATTR_OBJECTIVE), 0.0);
}

// why is the exact message that scriptRun's std::invalid_argument must carry.
struct Misfit {
  const char* what;
  std::function<void(xprs_test::Run&)> spoil;
  const char* why;
};

TEST_F(ResultsTest, ScriptsThatDoNotFitTheModelAreRefused) {
  const Misfit misfits[] = {
      {"short solution",
       [](auto& r) {
         r.x = std::vector<double>{1.0, 2.0};
       },
       "Solution: 2 values for 3 columns."},
      {"long reduced costs", [](auto& r) { r.redCosts = std::vector<double>(4, 0.0); },
       "Reduced costs: 4 values for 3 columns."},
      {"slacks per column", [](auto& r) { r.slacks = std::vector<double>(3, 0.0); },
       "Slacks: 3 values for 2 rows."},
      {"no duals for a row", [](auto& r) { r.duals = std::vector<double>{0.0}; },
       "Duals: 1 values for 2 rows."},
      {"row basis of three", [](auto& r) { r.rowBasis = std::vector<int>(3, XPRS_BASIS_BASIC); },
       "Row basis: 3 values for 2 rows."},
      {"column basis of two", [](auto& r) { r.colBasis = std::vector<int>(2, XPRS_BASIS_BASIC); },
       "Column basis: 2 values for 3 columns."},
      {"basis status out of range", [](auto& r) { (*r.colBasis)[0] = 7; }, "Invalid basis status."},
      {"infeasible column past the end", [](auto& r) { r.infeasibleCols = {3}; },
       "Infeasible column index 3 is outside the model."},
      {"negative infeasible row", [](auto& r) { r.infeasibleRows = {-1}; },
       "Infeasible row index -1 is outside the model."},
      {"short pool solution",
       [](auto& r) {
         // One pool entry whose value vector holds a single value, against three columns.
         r.poolSolutions = {{{1.0}, 1.0}};
       },
       "Pool solution: 1 values for 3 columns."},
      {"long enumeration candidate",
       [](auto& r) {
         // An enumeration candidate is checked as a pool solution, hence the pool message for its
         // four values.
         r.events = {xprs_test::Candidate{{1, 2, 3, 4}, 1.0}};
       },
       "Pool solution: 4 values for 3 columns."},
  };
  for (const auto& misfit : misfits) {
    SCOPED_TRACE(misfit.what);
    // Each misfit spoils its own copy of fullRun; scriptRun must reject it with the exact message
    // and queue nothing, as the pendingRuns check after the loop confirms.
    xprs_test::Run run = fullRun();
    misfit.spoil(run);
    try {
      xprs_test::scriptRun(prob, run);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), misfit.why);
    }
  }
  EXPECT_EQ(xprs_test::pendingRuns(prob), 0u);
}

TEST_F(ResultsTest, AScriptThatNoLongerFitsFailsTheOptimisation) {
  xprs_test::scriptRun(prob, fullRun());
  // The script fitted three columns when queued; the added column makes it stale, so optimize
  // checks it again, fails, and still consumes it.
  addColumns(1);
  EXPECT_NE(XPRSoptimize(prob, "", nullptr, nullptr), 0);
  EXPECT_EQ(lastError(), "Scripted run does not fit the model. Solution: 3 values for 4 columns.");
  EXPECT_EQ(xprs_test::pendingRuns(prob), 0u);
}

}  // namespace
