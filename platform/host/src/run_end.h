// The end of a run: everything the program prints once the run has come to an outcome or stopped
// short of one, in its order, and the exit status it ends with. The order lives here alone.
#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <ostream>
#include <string>
#include <variant>

#include "kel_rec.h"
#include "solution_file.h"

namespace host {

// The program's exit statuses.
inline constexpr int kSolved = 0;      // the solve ran to an outcome, whatever it is
inline constexpr int kBadInput = 1;    // command line, model file, options, data the solver refused
inline constexpr int kLinkFailed = 2;  // the link library failed
inline constexpr int kNotSolved = 3;   // the solver stopped without solving the model
inline constexpr int kSolutionFileFailed = 4;  // the solution file cannot be written

// A run that stopped short of an outcome: its exit status and the message that ends it.
struct RunStopped {
  int status;
  std::string message;
};

// A solve that ran to an outcome: the model with its results, the solution file asked for (or
// none), how many values the terminal gets and when the run started.
struct SolveOutcome {
  const kelRec& model;
  SolutionFile* solutionFile;
  std::size_t shownValues;
  std::chrono::steady_clock::time_point started;
};

using RunEnd = std::variant<RunStopped, SolveOutcome>;

// A run that stops because the model was not solved for reason (memory that ran out); where a
// solution file was asked for, the message says that none was written.
RunStopped notSolvedFor(const std::string& reason, bool solutionFileAsked = false);

// A run that stops on an exception: a solution file that cannot be written, bad input, memory
// that ran out, or the link library's failure.
RunStopped stoppedBy(const std::exception& e);

// Prints the end of a run and returns its exit status. A run stopped short ends with its message
// on err, on one line. A solve's outcome gets the report (report.h) on out, then the solution
// file where one was asked for and the solve has values, then the run's total time. A model not
// solved ends with the reason on err, a solve without values, where a file was asked for, with a
// line on err that says no solution file was written and why. A solution file that cannot be
// written, or memory that runs out, ends the run after the report with the reason on err.
int printRunEnd(const RunEnd& end, std::ostream& out, std::ostream& err);

}  // namespace host
