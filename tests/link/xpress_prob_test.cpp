/*
 * Tests XpressProb, which owns one library problem, and XpressProbView, which points at a problem
 * it does not own, by reading the journal xprs_test keeps of every library call. Before start,
 * each method must throw the plain "Requires model" ezo::Exception and reach no library function.
 * start creates the problem once, clear destroys it and makes a new one, and destruction destroys
 * it. forwardingCases pairs one wrapper method with its library function and feeds two table
 * tests: one checks the single call and its arguments, the other checks that a refusal becomes an
 * XpressException naming that function. Further tests cover the record of set controls, the fixed
 * mark, and reads that need several library calls.
 */
#include "dvn/xpress/xpress_prob.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dvn/xpress/xpress_exception.h"
#include "ezo/exception.h"
#include "xprs_fixture.h"

namespace {

using dvn_test::XprsWrapperTest;

// A string control of the problem (tunerMethodFile).
constexpr int kStrControl = 6017;

// The catch order separates three outcomes: no throw, an XpressException, which means the library
// was reached, and the plain ezo::Exception. XpressException is caught first because an
// ezo::Exception handler also catches it, as FailedAddRowsRendersCodeLibraryTextAndFunction shows.
void expectRequiresModel(const std::function<void()>& call, const std::string& name) {
  try {
    call();
    ADD_FAILURE() << name << " did not throw";
  } catch (const dvn::XpressException& e) {
    ADD_FAILURE() << name << " reached the library: " << e.what();
  } catch (const ezo::Exception& e) {
    // The message stands alone, with no category, no code and no trace entry.
    EXPECT_EQ(e.message(), "Requires model to be started first.") << name;
    EXPECT_EQ(e.category(), "") << name;
    EXPECT_FALSE(e.code().has_value()) << name;
    EXPECT_TRUE(e.traces().empty()) << name;
  }
}

// Expects an XpressException naming function, with the given code and text.
void expectXpressFailure(const std::function<void()>& call, const std::string& function, int code,
                         const std::string& text) {
  // The trace must hold the failing function's name as its only entry.
  try {
    call();
    ADD_FAILURE() << function << ": no exception";
  } catch (const dvn::XpressException& e) {
    EXPECT_EQ(e.category(), "Xpress") << function;
    EXPECT_EQ(e.code(), code) << function;
    EXPECT_EQ(e.message(), text) << function;
    ASSERT_FALSE(e.traces().empty()) << function;
    EXPECT_EQ(e.traces().front(), function);
    // The entry after the first one is already the end, so the trace has exactly one entry.
    EXPECT_EQ(std::next(e.traces().begin()), e.traces().end()) << function << ": one trace entry";
  }
}

// ---------------------------------------------------------------------------------------------
// Before start and around creation
// ---------------------------------------------------------------------------------------------

// Two columns (0..10 and 0..1) and one row x0 + x1 <= 4.
void loadSmallModel(dvn::XpressProb& prob);

// A call with a readable name for the failure messages.
struct UnstartedCall {
  const char* name;
  std::function<void(dvn::XpressProb&)> call;
};

// Each method is tried on a new unstarted wrapper. It must throw before any library call and
// record no control and no fixed mark.
TEST_F(XprsWrapperTest, EveryCallBeforeStartRequiresAModelAndReachesNoLibrary) {
  // One-element buffers are enough because no call may reach the library and write into them.
  double x[1] = {};
  int stat[1] = {};
  const std::vector<UnstartedCall> calls = {
      {"addRows",
       [](dvn::XpressProb& p) {
         p.addRows(0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"getSolution", [&](dvn::XpressProb& p) { p.getSolution(x, 0, 0); }},
      {"getBasis", [&](dvn::XpressProb& p) { p.getBasis(stat, stat); }},
      {"getScaledInfeasColPrimal", [](dvn::XpressProb& p) { p.getScaledInfeasColPrimal(); }},
      {"getStrControl", [](dvn::XpressProb& p) { p.getStrControl(kStrControl); }},
      {"setIntControl", [](dvn::XpressProb& p) { p.setIntControl(8011, 0); }},
      {"setObjDblControl", [](dvn::XpressProb& p) { p.setObjDblControl(0, 20002, 1.0); }},
      {"fixMipEntities", [](dvn::XpressProb& p) { p.fixMipEntities(1); }},
      {"isMip", [](dvn::XpressProb& p) { p.isMip(); }},
      {"interrupt", [](dvn::XpressProb& p) { p.interrupt(9); }},
  };
  for (const UnstartedCall& c : calls) {
    xprs_test::clearJournal();
    // A new wrapper per case, so a record left by one case cannot hide a failure in the next.
    dvn::XpressProb prob;
    expectRequiresModel([&] { c.call(prob); }, c.name);
    EXPECT_TRUE(xprs_test::journal().empty()) << c.name;
    EXPECT_FALSE(prob.isControlSet(8011)) << c.name;
    EXPECT_FALSE(prob.isControlSet(20002)) << c.name;
    EXPECT_FALSE(prob.isFixed()) << c.name;
  }
}

// Clear on an unstarted wrapper leaves the handle null and makes no call.
TEST_F(XprsWrapperTest, ClearBeforeStartDoesNothing) {
  dvn::XpressProb prob;
  xprs_test::clearJournal();
  EXPECT_NO_THROW(prob.clear());
  EXPECT_EQ(prob.handle(), nullptr);
  EXPECT_TRUE(xprs_test::journal().empty());
}

// Leaving the scope destroys the problem exactly once, and prob() and handle() return the same
// pointer.
TEST_F(XprsWrapperTest, StartCreatesAProblemThatDestructionDestroys) {
  XPRSprob handle = nullptr;
  {
    dvn::XpressProb prob;
    prob.start();
    handle = prob.handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(prob.prob(), handle);
    EXPECT_TRUE(xprs_test::isLive(handle));
  }
  EXPECT_FALSE(xprs_test::isLive(handle));
  EXPECT_EQ(xprs_test::callCount("XPRSdestroyprob"), 1u);
}

// A second start is a no-op: same handle, no call at all, the two columns still loaded and the
// control record kept.
TEST_F(XprsWrapperTest, SecondStartKeepsTheProblemAndItsModel) {
  {
    dvn::XpressProb prob;
    prob.start();
    loadSmallModel(prob);
    prob.setIntControl(XPRS_THREADS, 2);
    XPRSprob first = prob.handle();
    xprs_test::clearJournal();

    prob.start();

    EXPECT_EQ(prob.handle(), first);
    EXPECT_TRUE(xprs_test::journal().empty()) << "neither a second problem nor a destroy";
    EXPECT_EQ(xprs_test::problems(), std::vector<XPRSprob>{first}) << "no problem leaked";
    EXPECT_EQ(xprs_test::model(first).columns.size(), 2u);
    EXPECT_TRUE(prob.isControlSet(XPRS_THREADS));
  }
  // Once the wrapper is gone, no problem of its own stays live.
  EXPECT_TRUE(xprs_test::problems().empty());
}

// The message is the wrapper's own fixed text, not the injected library text, and what() renders
// as "Xpress (code): message [Trace: function]".
TEST_F(XprsWrapperTest, FailedStartReportsTheFixedTextAndLeavesNoProblem) {
  xprs_test::injectFailure("XPRScreateprob", 1, 7, "library text that is not used");
  dvn::XpressProb prob;
  try {
    prob.start();
    ADD_FAILURE() << "start did not throw";
  } catch (const dvn::XpressException& e) {
    EXPECT_STREQ(e.what(), "Xpress (7): Cannot create problem. [Trace: XPRScreateprob]");
  }
  // A failed creation leaves the handle null, so later calls throw "Requires model" instead of
  // using an invalid pointer.
  EXPECT_EQ(prob.handle(), nullptr);
}

// setProb only points the view at the problem. Destroying the view neither destroys the problem
// nor makes any destroy call.
TEST_F(XprsWrapperTest, ViewNeverDestroysTheProblemItPointsAt) {
  dvn::XpressProb prob;
  prob.start();
  {
    dvn::XpressProbView view;
    view.setProb(prob.handle());
    EXPECT_EQ(view.prob(), prob.handle());
  }
  EXPECT_TRUE(xprs_test::isLive(prob.handle()));
  EXPECT_EQ(xprs_test::callCount("XPRSdestroyprob"), 0u);
}

// ---------------------------------------------------------------------------------------------
// A started problem with two columns and one row
// ---------------------------------------------------------------------------------------------

void loadSmallModel(dvn::XpressProb& prob) {
  // The two columns are added with zero coefficients, so both start at 0 and the row index and
  // coefficient arrays are null.
  const double obj[] = {1.0, 2.0};
  const long start[] = {0, 0};
  const double lb[] = {0.0, 0.0};
  const double ub[] = {10.0, 1.0};
  prob.addCols(2, 0, obj, start, nullptr, nullptr, lb, ub);
  const long rowStart[] = {0};
  const int cols[] = {0, 1};
  const double coefs[] = {1.0, 1.0};
  const double rhs[] = {4.0};
  // One 'L' row, x0 + x1 <= 4, with a null range array.
  prob.addRows(1, 2, "L", rhs, nullptr, rowStart, cols, coefs);
}

class StartedXpressProbTest : public XprsWrapperTest {
 protected:
  // After the base SetUp, the problem is started and loaded, then the journal is cleared so each
  // test sees only its own calls.
  void SetUp() override {
    XprsWrapperTest::SetUp();
    prob.start();
    loadSmallModel(prob);
    xprs_test::clearJournal();
  }

  dvn::XpressProb prob;
};

// Runs a scripted optimisation that leaves a basis, then forgets the calls it made.
void solveWithBasis(dvn::XpressProb& p) {
  // The script gives row 0 a basic status and columns 0 and 1 lower and upper statuses, which the
  // basis reads below check.
  xprs_test::Run run;
  run.solStatus = 1;
  run.rowBasis = std::vector<int>{XPRS_BASIS_BASIC};
  run.colBasis = std::vector<int>{XPRS_BASIS_LOWER, XPRS_BASIS_UPPER};
  xprs_test::scriptRun(p.handle(), run);
  int solveStatus = 0;
  int solStatus = 0;
  // XPRSoptimize is called directly on the handle, not through the wrapper, so the journal is
  // cleared afterwards and only the wrapper call under test remains.
  XPRSoptimize(p.handle(), "", &solveStatus, &solStatus);
  xprs_test::clearJournal();
}

// One wrapper method: how to call it, the library function it must reach and what the journal
// must show of its arguments.
struct Forwarding {
  const char* function;
  std::function<void(dvn::XpressProb&)> call;
  std::function<void(const xprs_test::Call&)> verify;
};

std::vector<Forwarding> forwardingCases() {
  // The lambdas capture nothing, so their output buffers are function statics. The verify for
  // XPRSgetrowtype reads rowType back after the call.
  static double values[2];
  static int rowStat[1];
  static int colStat[2];
  static char rowType[1];
  return {
      {"XPRSaddcols64",
       [](dvn::XpressProb& p) {
         const double obj[] = {2.5};
         const long start[] = {0};
         const int rows[] = {0};
         const double coefs[] = {3.0};
         const double lb[] = {-1.0};
         const double ub[] = {4.0};
         // One column entering row 0 with coefficient 3, objective 2.5 and bounds -1 to 4.
         p.addCols(1, 1, obj, start, rows, coefs, lb, ub);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("ncols"), 1);
         EXPECT_EQ(c.integer("ncoefs"), 1);
         EXPECT_EQ(c.reals("objcoef"), std::vector<double>{2.5});
         EXPECT_EQ(c.ints("rowind"), std::vector<int>{0});
         EXPECT_EQ(c.reals("rowcoef"), std::vector<double>{3.0});
         EXPECT_EQ(c.reals("lb"), std::vector<double>{-1.0});
         EXPECT_EQ(c.reals("ub"), std::vector<double>{4.0});
       }},
      {"XPRSaddrows64",
       [](dvn::XpressProb& p) {
         const double rhs[] = {5.0};
         const long start[] = {0};
         const int cols[] = {0, 1};
         const double coefs[] = {1.0, 2.0};
         // A 'G' row with a null range, which the verify checks is passed on as null.
         p.addRows(1, 2, "G", rhs, nullptr, start, cols, coefs);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("nrows"), 1);
         EXPECT_EQ(c.integer("ncoefs"), 2);
         EXPECT_EQ(c.text("rowtype"), "G");
         EXPECT_EQ(c.reals("rhs"), std::vector<double>{5.0});
         EXPECT_TRUE(c.isNull("rng"));
         EXPECT_EQ(c.ints("colind"), (std::vector<int>{0, 1}));
         EXPECT_EQ(c.reals("rowcoef"), (std::vector<double>{1.0, 2.0}));
       }},
      {"XPRSaddqmatrix64",
       [](dvn::XpressProb& p) {
         const int c1[] = {0};
         const int c2[] = {1};
         const double q[] = {0.5};
         // A single quadratic term on row 0 between columns 0 and 1 with coefficient 0.5.
         p.addQMatrix(0, 1, c1, c2, q);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("row"), 0);
         EXPECT_EQ(c.integer("ncoefs"), 1);
         EXPECT_EQ(c.ints("col1"), std::vector<int>{0});
         EXPECT_EQ(c.ints("col2"), std::vector<int>{1});
         EXPECT_EQ(c.reals("coef"), std::vector<double>{0.5});
       }},
      {"XPRSnlpaddformulas",
       [](dvn::XpressProb& p) {
         const int rows[] = {0};
         const int starts[] = {0, 2};
         const int types[] = {XPRS_TOKEN_COLUMN, XPRS_TOKEN_END};
         const double vals[] = {1.0, 0.0};
         // starts has one more entry than there are formulas, so the one formula spans tokens 0
         // and 1, ending with the end token.
         p.nlpAddFormulas(1, rows, starts, 1, types, vals);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("nformulas"), 1);
         EXPECT_EQ(c.ints("rowind"), std::vector<int>{0});
         EXPECT_EQ(c.integer("parsed"), 1);
         EXPECT_EQ(c.ints("type"), (std::vector<int>{XPRS_TOKEN_COLUMN, XPRS_TOKEN_END}));
         EXPECT_EQ(c.reals("value"), (std::vector<double>{1.0, 0.0}));
       }},
      {"XPRSaddsets64",
       [](dvn::XpressProb& p) {
         const long start[] = {0, 2};
         const int cols[] = {0, 1};
         const double ref[] = {1.0, 2.0};
         // One set of type "2" whose elements, columns 0 and 1, lie between starts 0 and 2 and
         // carry reference values 1 and 2.
         p.addSets(1, 2, "2", start, cols, ref);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("nsets"), 1);
         EXPECT_EQ(c.integer("nelems"), 2);
         EXPECT_EQ(c.text("settype"), "2");
         EXPECT_EQ(c.ints("colind"), (std::vector<int>{0, 1}));
         EXPECT_EQ(c.reals("refval"), (std::vector<double>{1.0, 2.0}));
       }},
      {"XPRSsetindicators",
       [](dvn::XpressProb& p) {
         const int rows[] = {0};
         const int cols[] = {1};
         const int comp[] = {-1};
         p.chgColType(1, cols, "B");  // an indicator column is binary
         // Clearing the journal here leaves XPRSsetindicators as the only call, which is what the
         // table test requires.
         xprs_test::clearJournal();
         p.setIndicators(1, rows, cols, comp);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("nrows"), 1);
         EXPECT_EQ(c.ints("rowind"), std::vector<int>{0});
         EXPECT_EQ(c.ints("colind"), std::vector<int>{1});
         EXPECT_EQ(c.ints("complement"), std::vector<int>{-1});
       }},
      {"XPRSgetrowtype", [](dvn::XpressProb& p) { p.getRowType(rowType, 0, 0); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("first"), 0);
         EXPECT_EQ(c.integer("last"), 0);
         // 'L', because loadSmallModel added its row as a less-or-equal row.
         EXPECT_EQ(rowType[0], 'L');
       }},
      {"XPRSaddnames", [](dvn::XpressProb& p) { p.addNames(XPRS_NAMES_COLUMN, "x\0y", 0, 1); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("type"), XPRS_NAMES_COLUMN);
         EXPECT_EQ(c.texts("names"), (std::vector<std::string>{"x", "y"}));
         EXPECT_EQ(c.integer("first"), 0);
         EXPECT_EQ(c.integer("last"), 1);
       }},
      {"XPRSnlpsetinitval",
       [](dvn::XpressProb& p) {
         const int cols[] = {1};
         const double init[] = {0.25};
         p.nlpSetInitVal(1, cols, init);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("nvars"), 1);
         EXPECT_EQ(c.ints("colind"), std::vector<int>{1});
         EXPECT_EQ(c.reals("initial"), std::vector<double>{0.25});
       }},
      {"XPRSchgobjn",
       [](dvn::XpressProb& p) {
         const int cols[] = {1};
         const double coefs[] = {-3.0};
         p.chgObjN(0, 1, cols, coefs);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("objidx"), 0);
         EXPECT_EQ(c.integer("ncols"), 1);
         EXPECT_EQ(c.ints("colind"), std::vector<int>{1});
         EXPECT_EQ(c.reals("objcoef"), std::vector<double>{-3.0});
       }},
      {"XPRSchgobjsense", [](dvn::XpressProb& p) { p.chgObjSense(XPRS_OBJ_MAXIMIZE); },
       [](const xprs_test::Call& c) { EXPECT_EQ(c.integer("sense"), XPRS_OBJ_MAXIMIZE); }},
      {"XPRSchgcoltype",
       [](dvn::XpressProb& p) {
         const int cols[] = {0};
         p.chgColType(1, cols, "S");
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("ncols"), 1);
         EXPECT_EQ(c.ints("colind"), std::vector<int>{0});
         EXPECT_EQ(c.text("coltype"), "S");
       }},
      {"XPRSchgglblimit",
       [](dvn::XpressProb& p) {
         const int cols[] = {0};
         const char type[] = {'S'};
         // Column 0 gets type 'S' before its limit is set, and the journal is cleared so only
         // XPRSchgglblimit is counted.
         p.chgColType(1, cols, type);
         xprs_test::clearJournal();
         const double limit[] = {2.0};
         p.chgGlbLimit(1, cols, limit);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("ncols"), 1);
         EXPECT_EQ(c.ints("colind"), std::vector<int>{0});
         EXPECT_EQ(c.reals("limit"), std::vector<double>{2.0});
       }},
      {"XPRSchgmqobj64",
       [](dvn::XpressProb& p) {
         const int c1[] = {0};
         const int c2[] = {0};
         const double q[] = {2.0};
         p.chgMQObj(1, c1, c2, q);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("ncoefs"), 1);
         EXPECT_EQ(c.ints("col1"), std::vector<int>{0});
         EXPECT_EQ(c.ints("col2"), std::vector<int>{0});
         EXPECT_EQ(c.reals("coef"), std::vector<double>{2.0});
       }},
      {"XPRSfixmipentities", [](dvn::XpressProb& p) { p.fixMipEntities(1); },
       [](const xprs_test::Call& c) { EXPECT_EQ(c.integer("options"), 1); }},
      {"XPRSgetsolution", [](dvn::XpressProb& p) { p.getSolution(values, 0, 1); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("first"), 0);
         EXPECT_EQ(c.integer("last"), 1);
       }},
      {"XPRSgetredcosts", [](dvn::XpressProb& p) { p.getRedCosts(values, 1, 1); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("first"), 1);
         EXPECT_EQ(c.integer("last"), 1);
       }},
      {"XPRSgetslacks", [](dvn::XpressProb& p) { p.getSlacks(values, 0, 0); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("first"), 0);
         EXPECT_EQ(c.integer("last"), 0);
       }},
      {"XPRSgetduals", [](dvn::XpressProb& p) { p.getDuals(values, 0, 0); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("first"), 0);
         EXPECT_EQ(c.integer("last"), 0);
       }},
      {"XPRSgetbasisval",
       [](dvn::XpressProb& p) {
         solveWithBasis(p);
         // The single-entry form reads the status of row 0 and of column 1. After solveWithBasis
         // these are basic and upper.
         p.getBasis(0, 1, rowStat, colStat);
         EXPECT_EQ(rowStat[0], XPRS_BASIS_BASIC);
         EXPECT_EQ(colStat[0], XPRS_BASIS_UPPER);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("row"), 0);
         EXPECT_EQ(c.integer("col"), 1);
       }},
      {"XPRSgetbasis",
       [](dvn::XpressProb& p) {
         solveWithBasis(p);
         // The full form fills both arrays, with columns 0 and 1 at lower and upper.
         p.getBasis(rowStat, colStat);
         EXPECT_EQ(colStat[0], XPRS_BASIS_LOWER);
         EXPECT_EQ(colStat[1], XPRS_BASIS_UPPER);
       },
       [](const xprs_test::Call&) {}},
      {"XPRSloadbasis",
       [](dvn::XpressProb& p) {
         const int rows[] = {XPRS_BASIS_BASIC};
         const int cols[] = {XPRS_BASIS_LOWER, XPRS_BASIS_UPPER};
         p.loadBasis(rows, cols);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.ints("rowstat"), std::vector<int>{XPRS_BASIS_BASIC});
         EXPECT_EQ(c.ints("colstat"), (std::vector<int>{XPRS_BASIS_LOWER, XPRS_BASIS_UPPER}));
       }},
      {"XPRSloaddirs",
       [](dvn::XpressProb& p) {
         const int cols[] = {1};
         const int prio[] = {3};
         // Priority 3 for column 1, with null direction and bound arrays, which the verify checks
         // as null.
         p.loadDirs(1, cols, prio, nullptr, nullptr, nullptr);
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("ndirs"), 1);
         EXPECT_EQ(c.ints("colind"), std::vector<int>{1});
         EXPECT_EQ(c.ints("priority"), std::vector<int>{3});
         EXPECT_TRUE(c.isNull("dir"));
       }},
      {"XPRSaddmipsol",
       [](dvn::XpressProb& p) {
         const double sol[] = {1.0, 0.0};
         // A two-value solution passed with null column indices and named "warm".
         p.addMIPSol(2, sol, nullptr, "warm");
       },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("length"), 2);
         EXPECT_EQ(c.reals("solval"), (std::vector<double>{1.0, 0.0}));
         EXPECT_TRUE(c.isNull("colind"));
         EXPECT_EQ(c.text("name"), "warm");
       }},
      {"XPRSmsaddpreset", [](dvn::XpressProb& p) { p.msAddPreset("multi", 2, 8, nullptr); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.text("description"), "multi");
         EXPECT_EQ(c.integer("preset"), 2);
         EXPECT_EQ(c.integer("maxjobs"), 8);
       }},
      {"XPRSgetintattrib",
       [](dvn::XpressProb& p) {
         // The attribute is set first, so the read must return 17 from the library rather than a
         // cached value.
         xprs_test::setIntAttrib(p.handle(), XPRS_ATTR_NODES, 17);
         EXPECT_EQ(p.getIntAttrib(XPRS_ATTR_NODES), 17);
       },
       [](const xprs_test::Call& c) { EXPECT_EQ(c.integer("attrib"), XPRS_ATTR_NODES); }},
      {"XPRSgetdblattrib",
       [](dvn::XpressProb& p) {
         xprs_test::setDblAttrib(p.handle(), XPRS_ATTR_OBJECTIVE, 6.5);
         EXPECT_EQ(p.getDblAttrib(XPRS_ATTR_OBJECTIVE), 6.5);
       },
       [](const xprs_test::Call& c) { EXPECT_EQ(c.integer("attrib"), XPRS_ATTR_OBJECTIVE); }},
      {"XPRSgetintcontrol",
       [](dvn::XpressProb& p) { EXPECT_EQ(p.getIntControl(XPRS_PRESOLVE), 1); },
       [](const xprs_test::Call& c) { EXPECT_EQ(c.integer("control"), XPRS_PRESOLVE); }},
      {"XPRSgetdblcontrol",
       [](dvn::XpressProb& p) {
         // Compared with the library's own current value, so no default number is assumed.
         EXPECT_EQ(p.getDblControl(XPRS_MIPRELSTOP),
                   xprs_test::dblControl(p.handle(), XPRS_MIPRELSTOP));
       },
       [](const xprs_test::Call& c) { EXPECT_EQ(c.integer("control"), XPRS_MIPRELSTOP); }},
      {"XPRSsetintcontrol", [](dvn::XpressProb& p) { p.setIntControl(XPRS_THREADS, 3); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("control"), XPRS_THREADS);
         EXPECT_EQ(c.integer("value"), 3);
       }},
      {"XPRSsetdblcontrol", [](dvn::XpressProb& p) { p.setDblControl(XPRS_TIMELIMIT, 12.5); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("control"), XPRS_TIMELIMIT);
         EXPECT_EQ(c.real("value"), 12.5);
       }},
      {"XPRSsetdefaultcontrol", [](dvn::XpressProb& p) { p.setDefaultControl(XPRS_PRESOLVE); },
       [](const xprs_test::Call& c) { EXPECT_EQ(c.integer("control"), XPRS_PRESOLVE); }},
      {"XPRSsetobjintcontrol",
       [](dvn::XpressProb& p) { p.setObjIntControl(0, XPRS_OBJECTIVE_PRIORITY, 4); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("objidx"), 0);
         EXPECT_EQ(c.integer("control"), XPRS_OBJECTIVE_PRIORITY);
         EXPECT_EQ(c.integer("value"), 4);
       }},
      {"XPRSsetobjdblcontrol",
       [](dvn::XpressProb& p) { p.setObjDblControl(0, XPRS_OBJECTIVE_WEIGHT, 0.5); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.integer("objidx"), 0);
         EXPECT_EQ(c.integer("control"), XPRS_OBJECTIVE_WEIGHT);
         EXPECT_EQ(c.real("value"), 0.5);
       }},
      {"XPRSsetprobname", [](dvn::XpressProb& p) { p.setProbName("model7"); },
       [](const xprs_test::Call& c) { EXPECT_EQ(c.text("name"), "model7"); }},
      {"XPRSgetprobname",
       [](dvn::XpressProb& p) { EXPECT_EQ(p.getProbName(), xprs_test::problemName(p.handle())); },
       [](const xprs_test::Call&) {}},
      {"XPRSinterrupt", [](dvn::XpressProb& p) { p.interrupt(XPRS_INTERRUPT_USER); },
       [](const xprs_test::Call& c) { EXPECT_EQ(c.integer("reason"), XPRS_INTERRUPT_USER); }},
      {"XPRSwriteprob", [](dvn::XpressProb& p) { p.writeProb("wrapper_test_prob", "l"); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.text("filename"), "wrapper_test_prob");
         EXPECT_EQ(c.text("flags"), "l");
       }},
      {"XPRSwriteprtsol", [](dvn::XpressProb& p) { p.writePrtSol("wrapper_test_sol", ""); },
       [](const xprs_test::Call& c) {
         EXPECT_EQ(c.text("filename"), "wrapper_test_sol");
         EXPECT_EQ(c.text("flags"), "");
       }},
      {"XPRSwritebasis", [](dvn::XpressProb& p) { p.writeBasis("wrapper_test_bas", ""); },
       [](const xprs_test::Call& c) { EXPECT_EQ(c.text("filename"), "wrapper_test_bas"); }},
      {"XPRSsave", [](dvn::XpressProb& p) { p.save(); }, [](const xprs_test::Call&) {}},
  };
}

// Every case runs on a new library state and a new loaded problem. Exactly one call must be made,
// with the wrapper's handle and result 0, before the case's own argument checks.
TEST_F(XprsWrapperTest, EachMethodMakesItsOneCallWithItsArguments) {
  for (const Forwarding& f : forwardingCases()) {
    SCOPED_TRACE(f.function);
    xprs_test::reset();
    // reset() drops the library state, so it is initialised again before the problem is started.
    ASSERT_EQ(XPRSinit(nullptr), 0);
    dvn::XpressProb fresh;
    fresh.start();
    loadSmallModel(fresh);
    xprs_test::clearJournal();

    ASSERT_NO_THROW(f.call(fresh));
    std::vector<xprs_test::Call> all = xprs_test::journal();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().function, f.function);
    EXPECT_EQ(all.front().handle, static_cast<const void*>(fresh.handle()));
    EXPECT_EQ(all.front().result, 0);
    f.verify(all.front());
  }
  // The write calls left their files in the working directory.
  for (const char* file : {"wrapper_test_prob", "wrapper_test_sol", "wrapper_test_bas"}) {
    std::remove(file);
  }
}

TEST_F(XprsWrapperTest, EachMethodTurnsARefusalIntoAnXpressExceptionNamingItsFunction) {
  // The code goes up by one per case (101, 102, ...), so a wrongly routed refusal would show the
  // wrong code.
  int code = 100;
  for (const Forwarding& f : forwardingCases()) {
    SCOPED_TRACE(f.function);
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    dvn::XpressProb fresh;
    fresh.start();
    loadSmallModel(fresh);
    ++code;
    const std::string text = std::string("refused by ") + f.function;
    xprs_test::injectFailure(f.function, 1, code, text);
    expectXpressFailure([&] { f.call(fresh); }, f.function, code, text);
    // A refused call must leave no fixed mark and must not record any of the controls the table
    // sets.
    EXPECT_FALSE(fresh.isFixed());
    for (int control : {XPRS_THREADS, XPRS_TIMELIMIT, XPRS_OBJECTIVE_PRIORITY,
                        XPRS_OBJECTIVE_WEIGHT, XPRS_PRESOLVE}) {
      EXPECT_FALSE(fresh.isControlSet(control)) << control;
    }
  }
}

// Unlike a refused creation, a refused addRows reports the library's own text, here "T", with code
// 32.
TEST_F(StartedXpressProbTest, FailedAddRowsRendersCodeLibraryTextAndFunction) {
  xprs_test::injectFailure("XPRSaddrows64", 1, 32, "T");
  const double rhs[] = {1.0};
  const long start[] = {0};
  try {
    prob.addRows(1, 0, "E", rhs, nullptr, start, nullptr, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const ezo::Exception& e) {
    EXPECT_STREQ(e.what(), "Xpress (32): T [Trace: XPRSaddrows64]");
  }
}

// The row type "?" is refused by the library itself, not by an injection. The exception carries
// getLastError() as its message and a nonzero code, and the model keeps its one row.
TEST_F(StartedXpressProbTest, GenuineRefusalCarriesTheLibrarysOwnErrorText) {
  const double rhs[] = {1.0};
  const long start[] = {0};
  try {
    prob.addRows(1, 0, "?", rhs, nullptr, start, nullptr, nullptr);
    ADD_FAILURE() << "an unknown row type was accepted";
  } catch (const dvn::XpressException& e) {
    EXPECT_FALSE(e.message().empty());
    EXPECT_EQ(e.message(), prob.getLastError());
    EXPECT_NE(e.code().value_or(0), 0);
  }
  EXPECT_EQ(xprs_test::model(prob.handle()).rows.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Recorded controls and the fixed mark
// ---------------------------------------------------------------------------------------------

TEST_F(StartedXpressProbTest, EverySetterRecordsItsControlOnlyOnceAccepted) {
  // Each kind of setter records its control once the library accepts it, and an untouched control
  // stays unrecorded.
  prob.setIntControl(XPRS_THREADS, 2);
  prob.setDblControl(XPRS_TIMELIMIT, 5.0);
  prob.setStrControl(kStrControl, "out");
  EXPECT_TRUE(prob.isControlSet(XPRS_THREADS));
  EXPECT_TRUE(prob.isControlSet(XPRS_TIMELIMIT));
  EXPECT_TRUE(prob.isControlSet(kStrControl));
  EXPECT_FALSE(prob.isControlSet(XPRS_PRESOLVE));
  EXPECT_EQ(xprs_test::intControl(prob.handle(), XPRS_THREADS), 2);
  EXPECT_EQ(xprs_test::strControl(prob.handle(), kStrControl), "out");
}

// A control that was set stays recorded after it is reset, while the library value goes back to
// its default, 1.
TEST_F(StartedXpressProbTest, ControlResetToDefaultStillCountsAsSet) {
  prob.setIntControl(XPRS_PRESOLVE, 0);
  prob.setDefaultControl(XPRS_PRESOLVE);
  EXPECT_TRUE(prob.isControlSet(XPRS_PRESOLVE));
  EXPECT_EQ(xprs_test::intControl(prob.handle(), XPRS_PRESOLVE), 1);
}

// Restoring a default that was never set records nothing.
TEST_F(StartedXpressProbTest, DefaultControlAloneRecordsNothing) {
  prob.setDefaultControl(XPRS_PRESOLVE);
  EXPECT_FALSE(prob.isControlSet(XPRS_PRESOLVE));
}

// The record is keyed by control id, so objective indices 1 and 2 never appear as recorded
// controls.
TEST_F(StartedXpressProbTest, ObjectiveControlsRecordTheControlNotTheObjective) {
  const int cols[] = {0};
  const double coefs[] = {1.0};
  // Objectives 1 and 2 are created first, so the per-objective controls have a target.
  prob.chgObjN(1, 1, cols, coefs);
  prob.chgObjN(2, 1, cols, coefs);
  prob.setObjDblControl(2, XPRS_OBJECTIVE_WEIGHT, 0.5);
  prob.setObjIntControl(1, XPRS_OBJECTIVE_PRIORITY, 3);
  EXPECT_TRUE(prob.isControlSet(XPRS_OBJECTIVE_WEIGHT));
  EXPECT_TRUE(prob.isControlSet(XPRS_OBJECTIVE_PRIORITY));
  EXPECT_FALSE(prob.isControlSet(2));
  EXPECT_FALSE(prob.isControlSet(1));
  // The library stored the weight on objective 2 only.
  EXPECT_EQ(xprs_test::model(prob.handle()).objectives.at(2).dblControls.at(XPRS_OBJECTIVE_WEIGHT),
            0.5);
}

// The view and the owner keep separate records although they act on the same problem, so a setting
// made through one is not seen as set by the other.
TEST_F(StartedXpressProbTest, ViewAndOwnerKeepSeparateRecords) {
  dvn::XpressProbView view;
  view.setProb(prob.handle());
  view.setIntControl(XPRS_THREADS, 4);
  prob.setDblControl(XPRS_TIMELIMIT, 1.0);
  EXPECT_TRUE(view.isControlSet(XPRS_THREADS));
  EXPECT_FALSE(prob.isControlSet(XPRS_THREADS));
  EXPECT_TRUE(prob.isControlSet(XPRS_TIMELIMIT));
  EXPECT_FALSE(view.isControlSet(XPRS_TIMELIMIT));
  // Both act on the same problem.
  EXPECT_EQ(xprs_test::intControl(prob.handle(), XPRS_THREADS), 4);
  // With a null problem, the view's calls throw "Requires model", but its record of set controls
  // is kept.
  view.setProb(nullptr);
  expectRequiresModel([&] { view.getIntControl(XPRS_THREADS); }, "view after reset");
  EXPECT_TRUE(view.isControlSet(XPRS_THREADS));
}

// One call with option 1 reaches the library and marks the problem fixed.
TEST_F(StartedXpressProbTest, FixMipEntitiesMarksTheProblemFixed) {
  EXPECT_FALSE(prob.isFixed());
  prob.fixMipEntities(1);
  EXPECT_TRUE(prob.isFixed());
  EXPECT_EQ(xprs_test::setup(prob.handle()).fixCalls, std::vector<int>{1});
}

// ---------------------------------------------------------------------------------------------
// Clear
// ---------------------------------------------------------------------------------------------

TEST_F(StartedXpressProbTest, ClearSwapsInAFreshProblemAndForgetsControlsAndFixedMark) {
  // Clear destroys the old problem before it creates the new one, exactly two calls, and drops the
  // control record and the fixed mark.
  XPRSprob old = prob.handle();
  prob.setIntControl(XPRS_THREADS, 2);
  prob.fixMipEntities(1);
  xprs_test::clearJournal();

  prob.clear();

  EXPECT_FALSE(xprs_test::isLive(old));
  ASSERT_NE(prob.handle(), nullptr);
  EXPECT_TRUE(xprs_test::isLive(prob.handle()));
  EXPECT_TRUE(xprs_test::model(prob.handle()).columns.empty());
  EXPECT_FALSE(prob.isControlSet(XPRS_THREADS));
  EXPECT_FALSE(prob.isFixed());
  std::vector<xprs_test::Call> all = xprs_test::journal();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].function, "XPRSdestroyprob");
  EXPECT_EQ(all[0].handle, static_cast<const void*>(old));
  EXPECT_EQ(all[1].function, "XPRScreateprob");
}

// When re-creation fails, the old problem is already destroyed and the handle is null. Later calls
// throw "Requires model", clear does nothing, and destruction makes no second destroy.
TEST_F(XprsWrapperTest, FailedReCreationLeavesNoHandleOfTheDestroyedProblem) {
  XPRSprob old = nullptr;
  {
    dvn::XpressProb prob;
    prob.start();
    old = prob.handle();
    xprs_test::injectFailure("XPRScreateprob", 1, 9, "out of licences");
    expectXpressFailure([&] { prob.clear(); }, "XPRScreateprob", 9, "Cannot create problem.");
    EXPECT_FALSE(xprs_test::isLive(old));
    EXPECT_EQ(prob.handle(), nullptr);

    xprs_test::clearJournal();
    expectRequiresModel([&] { prob.getIntAttrib(XPRS_ATTR_NODES); },
                        "getIntAttrib after failed clear");
    EXPECT_NO_THROW(prob.clear());
    EXPECT_TRUE(xprs_test::journal().empty()) << "nothing may reach the destroyed problem";
  }
  // The journal was cleared after the failed clear, so any destroy counted here would come from
  // the wrapper's destruction.
  EXPECT_EQ(xprs_test::callCount("XPRSdestroyprob"), 0u) << "destroyed twice";
}

// ---------------------------------------------------------------------------------------------
// Reads made of more than one call
// ---------------------------------------------------------------------------------------------

struct MipCase {
  const char* name;
  int mipEnts;
  int sets;
  int indicators;
  bool expected;
  // How many XPRSgetintattrib calls isMip must make for this case.
  std::size_t reads;
};

// Counts are read in the order entities, sets, indicators, and reading stops at the first nonzero
// one. For example, "sets only" takes two reads and "continuous" takes all three.
TEST_F(StartedXpressProbTest, IsMipReadsEntityCountsInOrderUpToTheFirstNonZero) {
  const std::vector<MipCase> cases = {
      {"continuous", 0, 0, 0, false, 3}, {"integer columns", 2, 0, 0, true, 1},
      {"sets only", 0, 1, 0, true, 2},   {"indicators only", 0, 0, 3, true, 3},
      {"all", 1, 1, 1, true, 1},
  };
  for (const MipCase& c : cases) {
    xprs_test::setIntAttrib(prob.handle(), XPRS_ATTR_MIPENTITIES, c.mipEnts);
    xprs_test::setIntAttrib(prob.handle(), XPRS_ATTR_SETS, c.sets);
    xprs_test::setIntAttrib(prob.handle(), XPRS_ATTR_INDICATORS, c.indicators);
    xprs_test::clearJournal();
    EXPECT_EQ(prob.isMip(), c.expected) << c.name;
    std::vector<xprs_test::Call> reads = xprs_test::calls("XPRSgetintattrib");
    ASSERT_EQ(reads.size(), c.reads) << c.name;
    const int order[] = {XPRS_ATTR_MIPENTITIES, XPRS_ATTR_SETS, XPRS_ATTR_INDICATORS};
    for (std::size_t k = 0; k < reads.size(); ++k) {
      EXPECT_EQ(reads[k].integer("attrib"), order[k]) << c.name;
    }
  }
}

// Changing column 1 to binary through the library is enough for isMip to change its answer.
TEST_F(StartedXpressProbTest, IsMipSeesAnIntegerColumnOfTheModel) {
  EXPECT_FALSE(prob.isMip());
  const int cols[] = {1};
  prob.chgColType(1, cols, "B");
  EXPECT_TRUE(prob.isMip());
}

// Lengths 0, 1 and 700 all round-trip. A read always takes two calls, XPRSgetstringcontrol then
// XPRSgetstrcontrol, and the second one names the control.
TEST_F(StartedXpressProbTest, StringControlIsReadInTwoCallsWhateverItsLength) {
  for (const std::string& value : {std::string(), std::string("a"), std::string(700, 'z')}) {
    prob.setStrControl(kStrControl, value.c_str());
    EXPECT_EQ(prob.getStrControl(kStrControl), value);
  }
  xprs_test::clearJournal();
  prob.getStrControl(kStrControl);
  std::vector<xprs_test::Call> all = xprs_test::journal();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].function, "XPRSgetstringcontrol");
  EXPECT_EQ(all[1].function, "XPRSgetstrcontrol");
  EXPECT_EQ(all[1].integer("control"), kStrControl);
}

TEST_F(StartedXpressProbTest, StringControlFailureNamesTheCallThatFailed) {
  // Whichever of the two calls is refused, its own name is the single trace entry.
  for (const char* function : {"XPRSgetstringcontrol", "XPRSgetstrcontrol"}) {
    xprs_test::injectFailure(function, 1, 21, "no such control");
    expectXpressFailure([&] { prob.getStrControl(kStrControl); }, function, 21, "no such control");
  }
}

class ScaledInfeasReadTest : public StartedXpressProbTest {
 protected:
  // The scripted run leaves columns 0 and 1 and row 0 infeasible for the reads below.
  void SetUp() override {
    StartedXpressProbTest::SetUp();
    xprs_test::Run run;
    run.stopStatus = 0;
    run.solStatus = 3;
    run.infeasibleCols = {0, 1};
    run.infeasibleRows = {0};
    xprs_test::scriptRun(prob.handle(), run);
    int solveStatus = 0;
    int solStatus = 0;
    XPRSoptimize(prob.handle(), "", &solveStatus, &solStatus);
    xprs_test::clearJournal();
  }
};

TEST_F(ScaledInfeasReadTest, ColumnAndRowFormsReturnTheInfeasibleIndices) {
  EXPECT_EQ(prob.getScaledInfeasColPrimal(), (std::vector<int>{0, 1}));
  EXPECT_EQ(prob.getScaledInfeasRowPrimal(), std::vector<int>{0});
  std::vector<xprs_test::Call> all = xprs_test::calls("XPRSgetscaledinfeas");
  // Each form makes a probe call and then a read call, so the two forms make four calls in total.
  EXPECT_EQ(all.size(), 4u) << "a probe and a read for each form";
}

// A refused probe yields an empty list without an exception, and the read call is skipped.
TEST_F(ScaledInfeasReadTest, FailedProbeGivesAnEmptyListQuietly) {
  xprs_test::injectFailure("XPRSgetscaledinfeas", 1, 5, "probe refused");
  std::vector<int> cols;
  EXPECT_NO_THROW(cols = prob.getScaledInfeasColPrimal());
  EXPECT_TRUE(cols.empty());
  EXPECT_EQ(xprs_test::callCount("XPRSgetscaledinfeas"), 1u);
}

// Refusing the second call, the read that follows the probe, does throw, naming the same function.
TEST_F(ScaledInfeasReadTest, FailedSecondCallThrows) {
  xprs_test::injectFailure("XPRSgetscaledinfeas", 2, 6, "read refused");
  expectXpressFailure([&] { prob.getScaledInfeasRowPrimal(); }, "XPRSgetscaledinfeas", 6,
                      "read refused");
}

// getSolution returns the library's availability flag. It is 0 before any optimisation and nonzero
// once the scripted run supplies x = (3, 1).
TEST_F(StartedXpressProbTest, ResultReadsReturnTheLibrarysAvailability) {
  double x[2] = {-1.0, -1.0};
  EXPECT_EQ(prob.getSolution(x, 0, 1), 0) << "no optimisation ran";
  xprs_test::Run run;
  run.solStatus = 1;
  run.x = std::vector<double>{3.0, 1.0};
  xprs_test::scriptRun(prob.handle(), run);
  int solveStatus = 0;
  int solStatus = 0;
  XPRSoptimize(prob.handle(), "", &solveStatus, &solStatus);
  EXPECT_NE(prob.getSolution(x, 0, 1), 0);
  EXPECT_EQ(x[0], 3.0);
  EXPECT_EQ(x[1], 1.0);
}

// No-op callbacks whose addresses the registration test compares.
void onMessage(XPRSprob, void*, const char*, int, int) {}
void onIntSol(XPRSprob, void*) {}
void onOptNode(XPRSprob, void*, int*) {}
int onCheckTime(XPRSprob, void*) {
  return 0;
}

// The journal records pointer arguments as integers, so data addresses are compared in that form.
long long addressOf(const void* p) {
  return reinterpret_cast<long long>(p);
}

// Each callback is registered with its own data pointer and a priority equal to its index, 0 to 3,
// so a swapped argument would show.
TEST_F(StartedXpressProbTest, CallbacksAreRegisteredWithTheirDataAndPriority) {
  int data[4] = {};
  prob.addCBMessage(&onMessage, &data[0], 0);
  prob.addCBIntSol(&onIntSol, &data[1], 1);
  prob.addCBOptNode(&onOptNode, &data[2], 2);
  prob.addCBCheckTime(&onCheckTime, &data[3], 3);
  xprs_test::Callbacks registered = xprs_test::callbacks(prob.handle());
  EXPECT_EQ(registered.message, std::vector<void*>{reinterpret_cast<void*>(&onMessage)});
  EXPECT_EQ(registered.intSol, std::vector<void*>{reinterpret_cast<void*>(&onIntSol)});
  EXPECT_EQ(registered.optNode, std::vector<void*>{reinterpret_cast<void*>(&onOptNode)});
  EXPECT_EQ(registered.checkTime, std::vector<void*>{reinterpret_cast<void*>(&onCheckTime)});
  const char* functions[] = {"XPRSaddcbmessage", "XPRSaddcbintsol", "XPRSaddcboptnode",
                             "XPRSaddcbchecktime"};
  for (int k = 0; k < 4; ++k) {
    std::vector<xprs_test::Call> all = xprs_test::calls(functions[k]);
    ASSERT_EQ(all.size(), 1u) << functions[k];
    EXPECT_EQ(all.front().integer("data"), addressOf(&data[k])) << functions[k];
    EXPECT_EQ(all.front().integer("priority"), k) << functions[k];
  }
}

// A refused registration throws naming XPRSaddcboptnode and leaves no node callback on the
// problem.
TEST_F(StartedXpressProbTest, RefusedCallbackRegistrationNamesItsFunction) {
  xprs_test::injectFailure("XPRSaddcboptnode", 1, 3, "no more callbacks");
  expectXpressFailure([&] { prob.addCBOptNode([](XPRSprob, void*, int*) {}, nullptr, 0); },
                      "XPRSaddcboptnode", 3, "no more callbacks");
  EXPECT_TRUE(xprs_test::callbacks(prob.handle()).optNode.empty());
}

}  // namespace
