#pragma once

#include <string>
#include <vector>

#include "dvn/solver/solve.h"
#include "link_run_fixture.h"

namespace dvn_test {

// The calls by which the steps of solve show in the journal.
inline const std::vector<std::string> kStepCalls = {"XPRSaddmipsol",
                                                    "XPRSnlpsetinitval",
                                                    "XPRSloadbasis",
                                                    "XPRSloaddirs",
                                                    "XPRS_msp_probattach",
                                                    "XPRSmsaddpreset",
                                                    "XPRSwriteprob",
                                                    "XPRSsave",
                                                    "XPRStune",
                                                    "XPRS_mse_opt",
                                                    "XPRSoptimize",
                                                    "XPRS_msp_probdetach",
                                                    "XPRSwriteprtsol",
                                                    "XPRSwritebasis"};

class SolveTest : public StartedStateTest {
 protected:
  ezo::opt::SolveStatus solve() { return dvn::solveModel(*data); }

  static xprs_test::Run run(int stopStatus, int solStatus, int optimizeType) {
    xprs_test::Run result;
    result.stopStatus = stopStatus;
    result.solStatus = solStatus;
    result.optimizeType = optimizeType;
    return result;
  }
  void script(const xprs_test::Run& next) { xprs_test::scriptRun(prob(), next); }

  // Marks the model as holding nonlinear (or quadratic) rows, as those adders would.
  void markNonlinear() { data->nonlinRows->add(ezo::idx::lib::Range(0, 1)); }
  void markQuadratic() { data->quadRows->add(ezo::idx::lib::Range(0, 1)); }

  // Sets a control behind the wrapper's back, so that it does not count as set by the host.
  void setRawInt(int control, int value) {
    ASSERT_EQ(XPRSsetintcontrol(prob(), control, value), 0);
  }
  void setRawDbl(int control, double value) {
    ASSERT_EQ(XPRSsetdblcontrol(prob(), control, value), 0);
  }

  static std::vector<std::string> statusLines(const std::string& stop, const std::string& sol) {
    return {"statusLine(XPRESS stop status: " + stop + ")",
            "statusLine(XPRESS sol status: " + sol + ")", "newline"};
  }

  std::vector<std::string> steps() const { return callsAmong(kStepCalls); }

  // Values the problem was last given by XPRSsetintcontrol for control, in order.
  static std::vector<long long> intSets(int control) {
    std::vector<long long> values;
    for (const auto& call : xprs_test::calls("XPRSsetintcontrol")) {
      if (call.integer("control") == control) {
        values.push_back(call.integer("value"));
      }
    }
    return values;
  }
};

}  // namespace dvn_test
