// dvnhost: reads a model file, solves it through a solver link library loaded with dlopen and
// reports the outcome. Exit status 0 when the solve ran to an outcome (whatever it is), 1 for bad
// input (command line, model file, options, data the solver refused), 2 when the link library
// failed, 3 when the solver stopped without solving the model (an error, a model it cannot
// handle, memory that ran out), 4 when the solution file cannot be written. What ends a run, and
// in which order, is run_end.h's.
#include <chrono>
#include <csignal>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "heap_settings.h"
#include "link_library.h"
#include "model_reader.h"
#include "report.h"
#include "run_end.h"
#include "solution_file.h"
#include "tovi/result_code.h"

namespace {

using Clock = std::chrono::steady_clock;

int endRun(const host::RunEnd& end) {
  return host::printRunEnd(end, std::cout, std::cerr);
}

// The model handed to the link and solved: nothing when the solve ran to an outcome, else why the
// run stops.
std::optional<host::RunStopped> solve(const host::LinkLibrary& library,
                                      const host::LinkHandle& link, kelRec& model,
                                      bool solutionFileAsked) {
  if (library.readyAPI(link.get(), &model) != tovi::kOk) {
    return host::RunStopped{host::kBadInput, model.results.message};
  }
  const int result = library.callSolver(link.get());
  // Options only the solver can judge, and data it refused while loading them.
  if (result == tovi::kOptionError || result == tovi::kModelError) {
    return host::RunStopped{host::kBadInput, model.results.message};
  }
  if (result == tovi::kOutOfMemory) {
    return host::notSolvedFor(model.results.message, solutionFileAsked);
  }
  if (result != tovi::kOk) {
    return host::RunStopped{host::kLinkFailed, model.results.message};
  }
  return std::nullopt;
}

// The run from the checks of what the command line names to its end.
int run(const host::Request& request, Clock::time_point started) {
  // What the command line names is checked before the model is read: a mistake there costs
  // no reading.
  std::optional<host::SolutionFile> solutionFile;
  if (request.solutionPath) {
    solutionFile.emplace(*request.solutionPath, request.modelPath);
  }
  const host::LinkLibrary library(request.libraryPath.value_or(host::defaultLinkLibraryPath()));
  host::LinkHandle link(library);
  // Options the link does not have, or values it does not take, before the model is read.
  if (const std::string refusal = link.checkOptions(request.options); !refusal.empty()) {
    return endRun(host::RunStopped{host::kBadInput, refusal});
  }
  kelRec model;
  try {
    model = host::readModel(request.modelPath);
  } catch (const std::bad_alloc&) {
    return endRun(host::notSolvedFor("Out of memory while reading the model.",
                                     request.solutionPath.has_value()));
  }
  host::fitHeapToModel(host::solverCopyBytes(model), host::entryValuesBytes(model));
  // Flushed: the solve log that follows streams as it comes.
  std::cout << host::modelSummary(model) << std::endl;
  model.options = request.options;
  model.limits = request.limits;
  // The report needs names and the objective, not the columns and rows: they go before the
  // solve.
  model.loadedData = kelRec::LoadedData::kFreeAfterLoad;
  if (std::optional<host::RunStopped> stopped =
          solve(library, link, model, solutionFile.has_value())) {
    return endRun(*stopped);
  }
  return endRun(host::SolveOutcome{model, solutionFile ? &*solutionFile : nullptr,
                                   request.allValues ? host::kAllValues : host::kShownValues,
                                   started});
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point started = Clock::now();
  host::prepareHeap();
  // A file past the size limit (ulimit -f) fails its write instead of ending the program, so that
  // the program says which file and why, as for a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string program = argc > 0 ? argv[0] : "dvnhost";
  try {
    const host::Request request =
        host::parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (request.help) {
      std::cout << host::usage(program);
      return host::kSolved;
    }
    return run(request, started);
  } catch (const std::exception& e) {
    return endRun(host::stoppedBy(e));
  }
}
