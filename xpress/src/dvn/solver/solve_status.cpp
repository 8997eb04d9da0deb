/*
 * Turns the optimiser's numeric stop and solution statuses into log text and into the framework's
 * solve status. toSolveStatus looks at the stop status first, and only runs that ended by
 * themselves are judged by their solution status through bySolutionStatus. writeStatusLines logs
 * both codes with their text, then a blank line.
 */
#include "dvn/solver/solve_status.h"

#include <string_view>

namespace dvn {

using ezo::opt::SolveStatus;

// Any code not listed here, whatever it stands for, reads "unknown".
std::string stopStatusText(int stopStatus) {
  switch (stopStatus) {
    case 0:
      return "normal";
    case 1:
      return "time limit";
    case 2:
      return "ctrl+c";
    case 3:
      return "node limit";
    case 4:
      return "iteration limit";
    case 5:
      return "gap sufficiently small";
    case 6:
      return "solution limit";
    case 8:
      return "insufficient memory";
    case 9:
      return "user interrupt";
    case 10:
      return "completed without fully exploring the tree";
    case 13:
      return "numerical errors";
    case 14:
      return "work limit";
    default:
      return "unknown";
  }
}

std::string solStatusText(int solStatus) {
  switch (solStatus) {
    case 0:
      return "not available";
    case 1:
      return "optimal";
    case 2:
      return "feasible";
    case 3:
      return "infeasible";
    case 4:
      return "unbounded";
    default:
      return "unknown";
  }
}

namespace {

// For example, lead "XPRESS sol status: ", text "optimal" and status 1 give "XPRESS sol status:
// optimal (1)".
std::string statusLine(std::string_view lead, const std::string& text, int status) {
  std::string line(lead);
  line.append(text).append(" (").append(std::to_string(status)).append(")");
  return line;
}

// The outcome of a run that ended by itself, judged by the kind of solution it holds.
SolveStatus bySolutionStatus(int solStatus, int optimizationType) {
  switch (solStatus) {
    case 0:
      return SolveStatus::kNoSolution;
    case 1:
    case 2:
      return SolveStatus::kSolution;
    case 3:
      // Only optimisation type 2, one of the two types the solve reads as nonlinear, reports local
      // infeasibility; type 3 and linear runs report plain infeasibility.
      return optimizationType == 2 ? SolveStatus::kLocallyInfeasible : SolveStatus::kInfeasible;
    case 4:
      return SolveStatus::kUnbounded;
    default:
      return SolveStatus::kUnknown;
  }
}

}  // namespace

void writeStatusLines(ezo::opt::AbstractLog& log, int stopStatus, int solStatus) {
  log.statusLine(statusLine("XPRESS stop status: ", stopStatusText(stopStatus), stopStatus));
  log.statusLine(statusLine("XPRESS sol status: ", solStatusText(solStatus), solStatus));
  log.newline();
}

SolveStatus toSolveStatus(int stopStatus, int solStatus, int optimizationType) {
  switch (stopStatus) {
    case 0:
    case 5:
    case 10:
      // A small enough gap (5) or an unexplored tree (10) still ends the run by itself, so the
      // solution status decides.
      return bySolutionStatus(solStatus, optimizationType);
    case 1:
      return SolveStatus::kTimeLimit;
    case 2:
    case 9:
      return SolveStatus::kInterrupted;
    case 3:
      return SolveStatus::kNodeLimit;
    case 4:
      return SolveStatus::kIterationLimit;
    case 6:
      return SolveStatus::kSolutionLimit;
    case 13:
      return SolveStatus::kNumericalError;
    case 14:
      return SolveStatus::kWorkLimit;
    // Code 8 has a text but no status of its own, so it lands here with any unlisted code.
    default:
      return SolveStatus::kUnknown;
  }
}

}  // namespace dvn
