// dvnhost: reads a model file, solves it through a solver link library loaded with dlopen and
// reports the outcome. Exit status 0 when the solve ran (whatever its outcome), 1 for bad input
// (command line, model file, options), 2 when the link library failed.
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "input_error.h"
#include "link_library.h"
#include "model_reader.h"
#include "report.h"
#include "tovi/result_code.h"

namespace {

constexpr int kSolved = 0;
constexpr int kBadInput = 1;
constexpr int kLinkFailed = 2;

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

void writeSolutionFile(const kelRec& model, const std::string& path) {
  std::ofstream file(path);
  if (file) {
    host::writeSolution(model, file);
  }
  if (!file) {
    throw host::InputError("Cannot write the solution file \"" + path + "\".");
  }
}

// The stand-in optimiser's journal of calls is for tests; DVNHOST_JOURNAL=1 turns it on here.
bool optimiserJournalAsked() {
  const char* value = std::getenv("DVNHOST_JOURNAL");
  return value != nullptr && std::string_view(value) == "1";
}

// Freed memory stays with the process. glibc hands the top of the heap back once more than
// 128 KiB of it are free and takes it again at the next allocation; a branch and bound frees and
// allocates its LP's work arrays at every node, which cost thousands of brk calls and page faults.
// Setting the trim threshold turns glibc's adaptive mmap threshold off, so that one is set too, to
// the most the adaptive one grows to.
void keepFreedMemory() {
  constexpr int kMiB = 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
  mallopt(M_TRIM_THRESHOLD, 64 * kMiB);
}

int solve(const host::Request& request, kelRec& model) {
  const host::LinkLibrary library(request.libraryPath.value_or(host::defaultLinkLibraryPath()),
                                  optimiserJournalAsked());
  const host::LinkHandle link(library);
  if (library.readyAPI(link.get(), &model) != tovi::kOk) {
    return failWith(kBadInput, model.results.message);
  }
  const int result = library.callSolver(link.get());
  if (result == tovi::kOptionError) {
    return failWith(kBadInput, model.results.message);
  }
  if (result != tovi::kOk) {
    return failWith(kLinkFailed, model.results.message);
  }
  host::printReport(model, std::cout);
  if (request.solutionPath) {
    writeSolutionFile(model, *request.solutionPath);
  }
  return kSolved;
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  const std::string program = argc > 0 ? argv[0] : "dvnhost";
  try {
    const host::Request request =
        host::parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (request.help) {
      std::cout << host::usage(program);
      return kSolved;
    }
    kelRec model = host::readModel(request.modelPath);
    model.options = request.options;
    model.limits = request.limits;
    return solve(request, model);
  } catch (const host::InputError& e) {
    return failWith(kBadInput, e.what());
  } catch (const host::LinkFailure& e) {
    return failWith(kLinkFailed, e.what());
  } catch (const std::exception& e) {
    return failWith(kLinkFailed, e.what());
  }
}
