// The end of a run: the report, the solution file, the total time and the last line, in their
// order, with the exit status.
#include "run_end.h"

#include <new>

#include "input_error.h"
#include "report.h"

namespace host {

namespace {

// A message on one line, as the program's last word.
void printLast(std::string message, std::ostream& out, std::ostream& err) {
  for (char& c : message) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  out.flush();
  err << "dvnhost: " << message << '\n';
}

int failWith(const RunStopped& stopped, std::ostream& out, std::ostream& err) {
  printLast(stopped.message, out, err);
  return stopped.status;
}

// Why the model was not solved and, where a solution file was asked for, that none was written.
std::string notSolvedLine(std::string line, bool solutionFileAsked) {
  if (!solutionFileAsked) {
    return line;
  }
  if (!line.ends_with('.')) {
    line += '.';
  }
  return line + ' ' + SolutionFile::kNotWritten;
}

// A solve may end with values or without (infeasible, unbounded, stopped by a limit or Ctrl+C
// before it found any): only values replace a solution file, whatever the file held before.
int printSolveEnd(const SolveOutcome& outcome, std::ostream& out, std::ostream& err) {
  const kelRec::Results& results = outcome.model.results;
  printReport(outcome.model, out, outcome.shownValues);
  const bool solved = !notSolved(results);
  if (outcome.solutionFile != nullptr && solved && results.hasSolution) {
    outcome.solutionFile->write(outcome.model);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - outcome.started;
  out << totalTime(elapsed.count()) << '\n';
  if (!solved) {
    return failWith(
        {kNotSolved, notSolvedLine(notSolvedText(results), outcome.solutionFile != nullptr)}, out,
        err);
  }
  if (outcome.solutionFile != nullptr && !results.hasSolution) {
    const std::string status =
        results.solveStatus ? solveStatusText(*results.solveStatus) : std::string("none");
    printLast(outcome.solutionFile->notWritten("the solve ended without a solution (solve status " +
                                               status + ")"),
              out, err);
  }
  return kSolved;
}

}  // namespace

// Memory that runs out is reported as the optimiser reports it in its solve: the model was not
// solved, and the reason ends the output.
RunStopped notSolvedFor(const std::string& reason, bool solutionFileAsked) {
  return {kNotSolved, notSolvedLine("The model was not solved: " + reason, solutionFileAsked)};
}

RunStopped stoppedBy(const std::exception& e) {
  if (dynamic_cast<const SolutionFileError*>(&e) != nullptr) {
    return {kSolutionFileFailed, e.what()};
  }
  if (dynamic_cast<const InputError*>(&e) != nullptr) {
    return {kBadInput, e.what()};
  }
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
    return notSolvedFor("Out of memory.");
  }
  return {kLinkFailed, e.what()};
}

int printRunEnd(const RunEnd& end, std::ostream& out, std::ostream& err) {
  if (const auto* stopped = std::get_if<RunStopped>(&end)) {
    return failWith(*stopped, out, err);
  }
  try {
    return printSolveEnd(std::get<SolveOutcome>(end), out, err);
  } catch (const std::exception& e) {
    return failWith(stoppedBy(e), out, err);
  }
}

}  // namespace host
