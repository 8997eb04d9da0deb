/*
 * Checks the status helpers of the solver link: the text for each stop and solution status number,
 * the mapping of stop status, solution status and optimisation type to the host's SolveStatus, and
 * the log calls writeStatusLines makes. The first three tests walk tables of cases and name the
 * failing input in each message. RecordingLog records each log call in order, so that order and
 * text are compared in one go. The last test uses the base log instead and captures standard
 * output to see how a status line and the empty line are printed.
 */
#include "dvn/solver/solve_status.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using ezo::opt::SolveStatus;

// One input number and the text its helper must return for it.
struct StatusText {
  int status;
  const char* text;
};

// The gaps inside the known range (7, 11, 12) and values outside it (15, -1) must all give
// "unknown".
TEST(StatusTextTest, StopStatusNamesEveryKnownValueAndUnknownOtherwise) {
  const std::vector<StatusText> cases = {
      {0, "normal"},
      {1, "time limit"},
      {2, "ctrl+c"},
      {3, "node limit"},
      {4, "iteration limit"},
      {5, "gap sufficiently small"},
      {6, "solution limit"},
      {7, "unknown"},
      {8, "insufficient memory"},
      {9, "user interrupt"},
      {10, "completed without fully exploring the tree"},
      {11, "unknown"},
      {12, "unknown"},
      {13, "numerical errors"},
      {14, "work limit"},
      {15, "unknown"},
      {-1, "unknown"},
  };
  for (const StatusText& c : cases) {
    EXPECT_EQ(dvn::stopStatusText(c.status), c.text) << "stop status " << c.status;
  }
}

// Only 0 to 4 have names; 5 and -1 both give "unknown".
TEST(StatusTextTest, SolStatusNamesEveryKnownValueAndUnknownOtherwise) {
  const std::vector<StatusText> cases = {
      {0, "not available"}, {1, "optimal"}, {2, "feasible"}, {3, "infeasible"},
      {4, "unbounded"},     {5, "unknown"}, {-1, "unknown"},
  };
  for (const StatusText& c : cases) {
    EXPECT_EQ(dvn::solStatusText(c.status), c.text) << "solution status " << c.status;
  }
}

// expected is compared with the int value of the SolveStatus, so the table also fixes the
// enumeration's numbering.
struct StatusCase {
  int stop;
  int sol;
  int optType;
  int expected;
};

// Stops 0, 5 and 10 are decided by the solution: {0,3,0} gives 1 but {0,3,2} gives 2, so an
// infeasible type-2 run differs from the other types, and unknown solutions 5 and -1 give 13. Any
// other stop ignores the solution: stop 9 gives 14 with solution 0, 1 or 3, and unknown stops such
// as 7 or -1 give 13.
TEST(SolveStatusTest, MapsStopSolutionAndOptimisationTypeToTheHostStatus) {
  const std::vector<StatusCase> cases = {
      // Runs that ended by themselves are judged by their solution.
      {0, 0, 0, 17},
      {0, 1, 0, 0},
      {0, 2, 1, 0},
      {5, 2, 0, 0},
      {10, 1, 3, 0},
      {10, 4, 0, 3},
      {0, 4, 2, 3},
      {0, 3, 0, 1},
      {0, 3, 1, 1},
      {0, 3, 2, 2},
      {0, 3, 3, 1},
      {5, 3, 2, 2},
      {0, 5, 0, 13},
      {0, -1, 0, 13},
      // Every other stop decides by itself, whatever the solution.
      {1, 1, 0, 7},
      {2, 1, 0, 14},
      {9, 0, 0, 14},
      {9, 1, 0, 14},
      {9, 3, 2, 14},
      {3, 2, 0, 8},
      {4, 0, 0, 6},
      {6, 2, 0, 5},
      {13, 1, 0, 11},
      {14, 2, 0, 9},
      {7, 1, 0, 13},
      {8, 1, 0, 13},
      {11, 1, 0, 13},
      {12, 1, 0, 13},
      {15, 1, 0, 13},
      {-1, 1, 0, 13},
  };
  for (const StatusCase& c : cases) {
    EXPECT_EQ(static_cast<int>(dvn::toSolveStatus(c.stop, c.sol, c.optType)), c.expected)
        << "stop " << c.stop << ", solution " << c.sol << ", type " << c.optType;
  }
}

// Records the calls the status lines make, so their order and texts can be compared.
class RecordingLog : public ezo::opt::AbstractLog {
 public:
  void newline() override { calls.push_back("newline"); }
  void write(std::string_view text) override { calls.push_back("write:" + std::string(text)); }
  void statusLine(std::string_view text) override {
    calls.push_back("status:" + std::string(text));
  }

  // Every call in order, each prefixed with the method that received it.
  std::vector<std::string> calls;
};

// Each status text is followed by its raw number in parentheses.
TEST(StatusLinesTest, WritesStopThenSolutionLineThenOneEmptyLine) {
  RecordingLog log;
  dvn::writeStatusLines(log, 0, 1);
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"status:XPRESS stop status: normal (0)",
                                      "status:XPRESS sol status: optimal (1)", "newline"}));
}

// Neither -1 nor 7 has a name, yet each line still shows the number it was given.
TEST(StatusLinesTest, UnknownAndNegativeStatusesKeepTheirNumber) {
  RecordingLog log;
  dvn::writeStatusLines(log, -1, 7);
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"status:XPRESS stop status: unknown (-1)",
                                      "status:XPRESS sol status: unknown (7)", "newline"}));
}

// The base log prints each status line with a "--- " prefix and turns newline into a bare line
// break on standard output.
TEST(StatusLinesTest, DefaultLogPrintsTheMarkedLinesAndAnEmptyLine) {
  ezo::opt::AbstractLog log;
  testing::internal::CaptureStdout();
  dvn::writeStatusLines(log, 9, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "--- XPRESS stop status: user interrupt (9)\n"
            "--- XPRESS sol status: feasible (2)\n"
            "\n");
}

}  // namespace
