// Each control has one type and belongs to one object: a call of another type, on another
// object's control or on a number the library does not have is refused and changes nothing.

#include <functional>

#include "stand_in_fixture.h"

namespace {

class ControlTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_EQ(XPRS_msp_create(&msp), 0);
    ASSERT_EQ(XPRS_mse_create(&mse), 0);
  }

  std::string poolError() const {
    char text[XPRS_LASTERROR_SIZE] = {};
    XPRS_msp_getlasterror(msp, nullptr, text, sizeof text, nullptr);
    return text;
  }

  std::string enumError() const {
    char text[XPRS_LASTERROR_SIZE] = {};
    XPRS_mse_getlasterror(mse, nullptr, text, sizeof text, nullptr);
    return text;
  }

  XPRSsolpool msp = nullptr;
  XPRSsolenum mse = nullptr;
};

constexpr int kTunerOutputPath = 6018;  // a string control

struct RefusedCall {
  const char* what;
  std::function<int(XPRSprob, XPRSsolpool, XPRSsolenum)> call;
  const char* error;
  enum { Problem, Pool, Enumerator } object = Problem;
};

TEST_F(ControlTest, CallsOfAnotherTypeOrOnUnknownNumbersAreRefused) {
  static int i = 0;
  static double d = 0;
  static char text[64];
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
         return XPRS_mse_setdblcontrol(e, XPRS_SOLNPOOLCULLDIVERSITY, 1.0);
       },
       "Control 6602 is not a double control.", RefusedCall::Enumerator},
      {"pool control on the enumerator",
       [](auto, auto, XPRSsolenum e) {
         return XPRS_mse_setintcontrol(e, XPRS_SOLNPOOLDUPPOLICY, 1);
       },
       "Unknown control 6203.", RefusedCall::Enumerator},
  };
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.what);
    EXPECT_NE(refused.call(prob, msp, mse), 0);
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
  // The refused writes changed nothing.
  EXPECT_EQ(xprs_test::intControl(prob, XPRS_PRESOLVE), 1);
  EXPECT_EQ(xprs_test::intControl(prob, XPRS_THREADS), -1);
  EXPECT_EQ(xprs_test::strControl(prob, kTunerOutputPath), "tuneroutput");
  EXPECT_EQ(xprs_test::poolIntControl(msp, XPRS_SOLNPOOLDUPPOLICY), 0);
  EXPECT_EQ(xprs_test::enumIntControl(mse, XPRS_SOLNPOOLCULLDIVERSITY), -1);
}

TEST_F(ControlTest, TheCheckTimeIntervalIsAnIntegerControlOfTheProblem) {
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_CHECKTIMEINTERVAL, 50), 0);
  int value = 0;
  ASSERT_EQ(XPRSgetintcontrol(prob, XPRS_CHECKTIMEINTERVAL, &value), 0);
  EXPECT_EQ(value, 50);
  double real = 0;
  EXPECT_NE(XPRSgetdblcontrol(prob, XPRS_CHECKTIMEINTERVAL, &real), 0);
}

}  // namespace
