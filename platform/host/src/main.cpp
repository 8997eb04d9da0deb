// dvnhost: reads a model file, solves it through a solver link library loaded with dlopen and
// reports the outcome. Exit status 0 when the solve ran to an outcome (whatever it is), 1 for bad
// input (command line, model file, options, data the solver refused), 2 when the link library
// failed, 3 when the solver stopped without solving the model (an error, a model it cannot
// handle, memory that ran out).
#include <chrono>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "heap_settings.h"
#include "input_error.h"
#include "link_library.h"
#include "model_reader.h"
#include "report.h"
#include "solution_file.h"
#include "tovi/result_code.h"

namespace {

constexpr int kSolved = 0;
constexpr int kBadInput = 1;
constexpr int kLinkFailed = 2;
constexpr int kNotSolved = 3;

// A message on one line, as the program's last word.
int failWith(int status, std::string message) {
  for (char& c : message) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  std::cout.flush();
  std::cerr << "dvnhost: " << message << '\n';
  return status;
}

// Memory that runs out is reported as the optimiser reports it in its solve: the model was not
// solved, and the reason ends the output.
std::string notSolvedFor(const std::string& reason) {
  return "The model was not solved: " + reason;
}

using Clock = std::chrono::steady_clock;

// Why the model was not solved and, where a solution file was asked for, that none was written.
std::string notSolvedLine(const kelRec::Results& results, bool solutionFileAsked) {
  std::string line = host::notSolvedText(results);
  if (!solutionFileAsked) {
    return line;
  }
  if (!line.ends_with('.')) {
    line += '.';
  }
  return line + ' ' + host::SolutionFile::kNotWritten;
}

int solve(const host::Request& request, const host::LinkLibrary& library,
          const host::LinkHandle& link, kelRec& model, host::SolutionFile* solutionFile,
          Clock::time_point started) {
  if (library.readyAPI(link.get(), &model) != tovi::kOk) {
    return failWith(kBadInput, model.results.message);
  }
  const int result = library.callSolver(link.get());
  // Options only the solver can judge, and data it refused while loading them.
  if (result == tovi::kOptionError || result == tovi::kModelError) {
    return failWith(kBadInput, model.results.message);
  }
  if (result == tovi::kOutOfMemory) {
    return failWith(kNotSolved, notSolvedFor(model.results.message));
  }
  if (result != tovi::kOk) {
    return failWith(kLinkFailed, model.results.message);
  }
  host::printReport(model, std::cout, request.allValues ? host::kAllValues : host::kShownValues);
  const bool solved = !host::notSolved(model.results);
  if (solutionFile != nullptr && solved) {
    solutionFile->write(model);
  }
  std::cout << host::totalTime(std::chrono::duration<double>(Clock::now() - started).count())
            << '\n';
  if (!solved) {
    return failWith(kNotSolved, notSolvedLine(model.results, solutionFile != nullptr));
  }
  return kSolved;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point started = Clock::now();
  host::prepareHeap();
  const std::string program = argc > 0 ? argv[0] : "dvnhost";
  try {
    const host::Request request =
        host::parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (request.help) {
      std::cout << host::usage(program);
      return kSolved;
    }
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
      return failWith(kBadInput, refusal);
    }
    kelRec model;
    try {
      model = host::readModel(request.modelPath);
    } catch (const std::bad_alloc&) {
      return failWith(kNotSolved, notSolvedFor("Out of memory while reading the model."));
    }
    host::fitHeapToModel(host::solverCopyBytes(model));
    // Flushed: the solve log that follows streams as it comes.
    std::cout << host::modelSummary(model) << std::endl;
    model.options = request.options;
    model.limits = request.limits;
    // The report needs names and the objective, not the columns and rows: they go before the
    // solve.
    model.loadedData = kelRec::LoadedData::kFreeAfterLoad;
    return solve(request, library, link, model, solutionFile ? &*solutionFile : nullptr, started);
  } catch (const host::InputError& e) {
    return failWith(kBadInput, e.what());
  } catch (const std::bad_alloc&) {
    return failWith(kNotSolved, notSolvedFor("Out of memory."));
  } catch (const host::LinkFailure& e) {
    return failWith(kLinkFailed, e.what());
  } catch (const std::exception& e) {
    return failWith(kLinkFailed, e.what());
  }
}
