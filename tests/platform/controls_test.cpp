// Each control has one type, belongs to one object and takes values from its range: a call of
// another type, on another object's control, on a number the library does not have or with a value
// outside the range is refused and changes nothing.

#include <functional>
#include <limits>

#include "control_numbers.h"
#include "stand_in_fixture.h"

namespace {

using namespace stand_in_test;

// One refused call. It holds a label for traces and the call itself, which is given all three
// objects so that each case uses the one it targets. It also holds the exact error text expected
// and the object whose last error should hold that text.
struct RefusedCall {
  const char* what;
  std::function<int(XPRSprob, XPRSsolpool, XPRSsolenum)> call;
  const char* error;
  // Defaults to Problem, so cases aimed at the problem leave this member out of their brace lists.
  enum { Problem, Pool, Enumerator } object = Problem;
};

class ControlTest : public StandInTest {
 protected:
  // The pool and enumerator are created after the base setup, so each test has one problem, one
  // pool and one enumerator. A failed creation ends SetUp through ASSERT_EQ.
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_EQ(XPRS_msp_create(&msp), 0);
    ASSERT_EQ(XPRS_mse_create(&mse), 0);
  }

  // The buffer is zero-filled so that the returned string is empty if nothing is written into it.
  std::string poolError() const {
    char text[XPRS_LASTERROR_SIZE] = {};
    XPRS_msp_getlasterror(msp, nullptr, text, sizeof text, nullptr);
    return text;
  }

  // Reads the enumerator's last error the same way poolError reads the pool's.
  std::string enumError() const {
    char text[XPRS_LASTERROR_SIZE] = {};
    XPRS_mse_getlasterror(mse, nullptr, text, sizeof text, nullptr);
    return text;
  }

  // Each case must return nonzero and leave exactly its expected text as the last error of the
  // object it targeted. SCOPED_TRACE puts the case's label into any failure, so a broken case
  // among the many can be told apart.
  void expectRefused(const RefusedCall& refused) {
    SCOPED_TRACE(refused.what);
    EXPECT_NE(refused.call(prob, msp, mse), 0);
    // The error is read from the object the case named: a call refused on the pool or the
    // enumerator records its text there, not on the problem.
    switch (refused.object) {
      case RefusedCall::Problem:
        EXPECT_EQ(lastError(), refused.error);
        break;
      case RefusedCall::Pool:
        EXPECT_EQ(poolError(), refused.error);
        break;
      case RefusedCall::Enumerator:
        EXPECT_EQ(enumError(), refused.error);
        break;
    }
  }

  // Both stay null until SetUp creates them.
  XPRSsolpool msp = nullptr;
  XPRSsolenum mse = nullptr;
};

TEST_F(ControlTest, CallsOfAnotherTypeOrOnUnknownNumbersAreRefused) {
  // These are static so that the capture-less lambdas below can write into them without capturing
  // anything.
  static int i = 0;
  static double d = 0;
  static char text[64];
  // The cases cover type mismatches in both directions, numbers the library lacks, and controls of
  // one object used on another. A control used on the wrong object is reported as unknown:
  // presolve on the pool gives "Unknown control 8011.".
  const RefusedCall cases[] = {
      {"int read of a double control",
       [](XPRSprob p, auto, auto) { return XPRSgetintcontrol(p, XPRS_TIMELIMIT, &i); },
       "Control 7158 is not an integer control."},
      {"double write of an int control",
       [](XPRSprob p, auto, auto) { return XPRSsetdblcontrol(p, XPRS_PRESOLVE, 0.0); },
       "Control 8011 is not a double control."},
      {"string length of an int control",
       [](XPRSprob p, auto, auto) { return XPRSgetstringcontrol(p, XPRS_MAXNODE, nullptr, 0, &i); },
       "Control 8018 is not a string control."},
      {"string read of a double control",
       [](XPRSprob p, auto, auto) { return XPRSgetstrcontrol(p, XPRS_MIPRELSTOP, text); },
       "Control 7020 is not a string control."},
      {"int write of a string control",
       [](XPRSprob p, auto, auto) { return XPRSsetintcontrol(p, kTunerOutputPath, 1); },
       "Control 6018 is not an integer control."},
      {"string write of an int control",
       [](XPRSprob p, auto, auto) { return XPRSsetstrcontrol(p, XPRS_THREADS, "4"); },
       "Control 8278 is not a string control."},
      {"number the library does not have",
       [](XPRSprob p, auto, auto) { return XPRSgetdblcontrol(p, 7999, &d); },
       "Unknown control 7999."},
      {"link option number", [](XPRSprob p, auto, auto) { return XPRSsetintcontrol(p, 101, 1); },
       "Unknown control 101."},
      {"objective control outside the objective calls",
       [](XPRSprob p, auto, auto) { return XPRSsetintcontrol(p, XPRS_OBJECTIVE_PRIORITY, 1); },
       "Unknown control 20001."},
      {"pool control on the problem",
       [](XPRSprob p, auto, auto) { return XPRSsetintcontrol(p, XPRS_SOLNPOOLDUPPOLICY, 1); },
       "Unknown control 6203."},
      {"default of an unknown number",
       [](XPRSprob p, auto, auto) { return XPRSsetdefaultcontrol(p, 7999); },
       "Unknown control 7999."},
      {"problem control on the pool",
       [](auto, XPRSsolpool m, auto) { return XPRS_msp_setintcontrol(m, XPRS_PRESOLVE, 0); },
       "Unknown control 8011.", RefusedCall::Pool},
      {"enumerator control on the pool",
       [](auto, XPRSsolpool m, auto) {
         // A control of the enumerator counts as unknown on the pool.
         return XPRS_msp_getintcontrol(m, XPRS_SOLNPOOLCULLOBJ, &i);
       },
       "Unknown control 6601.", RefusedCall::Pool},
      {"double read of the pool's int control",
       [](auto, XPRSsolpool m, auto) {
         return XPRS_msp_getdblcontrol(m, XPRS_SOLNPOOLDUPPOLICY, &d);
       },
       "Control 6203 is not a double control.", RefusedCall::Pool},
      {"double write of an enumerator int control",
       [](auto, auto, XPRSsolenum e) {
         // The enumerator holds this control as an integer, so a double write is refused as a type
         // mismatch rather than as an unknown number.
         return XPRS_mse_setdblcontrol(e, XPRS_SOLNPOOLCULLDIVERSITY, 1.0);
       },
       "Control 6602 is not a double control.", RefusedCall::Enumerator},
      {"pool control on the enumerator",
       [](auto, auto, XPRSsolenum e) {
         return XPRS_mse_setintcontrol(e, XPRS_SOLNPOOLDUPPOLICY, 1);
       },
       "Unknown control 6203.", RefusedCall::Enumerator},
  };
  // Every case runs even after one fails, because expectRefused uses EXPECT checks only.
  for (const auto& refused : cases)
    expectRefused(refused);
  // The refused writes changed nothing.
  EXPECT_EQ(xprs_test::intControl(prob, XPRS_PRESOLVE), 1);
  // These are the values the objects hold after setup. Each of them matches a control that a
  // refused write above targeted, which shows the refusal changed nothing.
  EXPECT_EQ(xprs_test::intControl(prob, XPRS_THREADS), -1);
  EXPECT_EQ(xprs_test::strControl(prob, kTunerOutputPath), "tuneroutput");
  EXPECT_EQ(xprs_test::poolIntControl(msp, XPRS_SOLNPOOLDUPPOLICY), 0);
  EXPECT_EQ(xprs_test::enumIntControl(mse, XPRS_SOLNPOOLCULLDIVERSITY), -1);
}

// This control's range has a lower end only, so its refusal message uses the "of at least" form.
constexpr int kBarIterative = 8492;  // at least -2, no upper bound

// A value outside the control's range is refused and the control keeps its value; both ends of
// the range are taken.
TEST_F(ControlTest, ValuesOutsideAControlsRangeAreRefused) {
  // The message names the control, its number and its range. A range with two ends reads "from a
  // to b", one end reads "of at least a", and no bound reads "any number". NaN is refused even for
  // mipAddCutoff, whose message says it takes any number.
  const RefusedCall cases[] = {
      {"int above the upper bound",
       [](XPRSprob p, auto, auto) { return XPRSsetintcontrol(p, kOutputLog, 5); },
       "Value 5 is out of range for control outputLog (8035), which takes values from 0 to 4."},
      {"int below the lower bound",
       [](XPRSprob p, auto, auto) { return XPRSsetintcontrol(p, kOutputLog, -1); },
       "Value -1 is out of range for control outputLog (8035), which takes values from 0 to 4."},
      {"int below a lower bound without an upper one",
       [](XPRSprob p, auto, auto) { return XPRSsetintcontrol(p, kBarIterative, -3); },
       "Value -3 is out of range for control barIterative (8492), which takes values of at "
       "least -2."},
      {"double below the lower bound",
       [](XPRSprob p, auto, auto) { return XPRSsetdblcontrol(p, XPRS_MIPRELSTOP, -1.0); },
       "Value -1 is out of range for control mipRelStop (7020), which takes values of at least "
       "0."},
      {"NaN", [](XPRSprob p, auto, auto) { return XPRSsetdblcontrol(p, XPRS_MIPADDCUTOFF, kNaN); },
       "Value nan is out of range for control mipAddCutoff (7012), which takes any number."},
      {"pool control above the upper bound",
       [](auto, XPRSsolpool m, auto) {
         return XPRS_msp_setintcontrol(m, XPRS_SOLNPOOLDUPPOLICY, 4);
       },
       "Value 4 is out of range for control solnpoolDupPolicy (6203), which takes values from 0 "
       "to 3.",
       RefusedCall::Pool},
      {"enumerator control below the lower bound",
       [](auto, auto, XPRSsolenum e) {
         return XPRS_mse_setintcontrol(e, XPRS_SOLNPOOLCULLOBJ, -2);
       },
       "Value -2 is out of range for control solnpoolCullObj (6601), which takes values of at "
       "least -1.",
       RefusedCall::Enumerator},
  };
  // The same helper checks the pool and enumerator cases alongside the problem ones.
  for (const auto& refused : cases)
    expectRefused(refused);
  // After the refusals each control keeps its value: outputLog 1, barIterative at its lower end of
  // -2, mipRelStop 1e-4 and mipAddCutoff -1e-5.
  EXPECT_EQ(xprs_test::intControl(prob, kOutputLog), 1);
  EXPECT_EQ(xprs_test::intControl(prob, kBarIterative), -2);
  EXPECT_EQ(xprs_test::dblControl(prob, XPRS_MIPRELSTOP), 1e-4);
  EXPECT_EQ(xprs_test::dblControl(prob, XPRS_MIPADDCUTOFF), -1e-5);
  EXPECT_EQ(xprs_test::poolIntControl(msp, XPRS_SOLNPOOLDUPPOLICY), 0);
  EXPECT_EQ(xprs_test::enumIntControl(mse, XPRS_SOLNPOOLCULLOBJ), -1);

  // Both ends of each range are accepted: outputLog 0 and 4, mipRelStop 0 and the pool's dup
  // policy 3. The read at the end confirms that the last write of 4 held.
  EXPECT_EQ(XPRSsetintcontrol(prob, kOutputLog, 0), 0);
  EXPECT_EQ(XPRSsetintcontrol(prob, kOutputLog, 4), 0);
  EXPECT_EQ(XPRSsetdblcontrol(prob, XPRS_MIPRELSTOP, 0.0), 0);
  // maxTime has no bound, so the smallest int is taken. The value is written as -2147483647 - 1
  // because the literal 2147483648 does not fit in an int.
  EXPECT_EQ(XPRSsetintcontrol(prob, kMaxTime, -2147483647 - 1), 0);
  // mipAddCutoff takes any number, so a finite value as large as -1e300 is accepted while NaN is
  // not.
  EXPECT_EQ(XPRSsetdblcontrol(prob, XPRS_MIPADDCUTOFF, -1e300), 0);
  EXPECT_EQ(XPRS_msp_setintcontrol(msp, XPRS_SOLNPOOLDUPPOLICY, 3), 0);
  EXPECT_EQ(xprs_test::intControl(prob, kOutputLog), 4);
}

// The check time interval is an integer control of the problem: it accepts an integer write, reads
// back the same value, and refuses a double read.
TEST_F(ControlTest, TheCheckTimeIntervalIsAnIntegerControlOfTheProblem) {
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_CHECKTIMEINTERVAL, 50), 0);
  int value = 0;
  ASSERT_EQ(XPRSgetintcontrol(prob, XPRS_CHECKTIMEINTERVAL, &value), 0);
  EXPECT_EQ(value, 50);
  double real = 0;
  // The read fails because the control's type is integer, the same rule as the cases above.
  EXPECT_NE(XPRSgetdblcontrol(prob, XPRS_CHECKTIMEINTERVAL, &real), 0);
}

}  // namespace
