// Soak: many create/load/solve/free cycles of the built libdvnlink.so in one process, driven as the
// host program drives it, with the resident set size read after a warm-up and at the end. Fails
// when a cycle does not solve or when the resident size grew by more than the allowed margin.
//
// Usage: dvn_soak [cycles] [model file] [allowed growth in KiB]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "link_library.h"
#include "model_reader.h"
#include "tovi/result_code.h"
#include "xprs_testapi.h"

namespace {

// Long enough for the caches that fill once: the optimiser stand-in keeps its latest 256 destroyed
// problems, pools and enumerators (to recognise stale handles) before it frees the oldest.
constexpr long kWarmUpCycles = 300;
constexpr long kDefaultCycles = 10000;
constexpr long kDefaultAllowedGrowthKiB = 1024;
constexpr int kSolution = 0;  // the solve status of an optimal or feasible solution

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The links print their solve logs on standard output; the soak keeps only its own report there.
class QuietStdout {
 public:
  QuietStdout() : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    close(devNull);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

// One cycle as the host program runs it; the objective of the solve, or NaN when it failed.
double solveOnce(const host::LinkLibrary& library, const kelRec& model) {
  const host::LinkHandle link(library);
  kelRec copy = model;
  if (library.readyAPI(link.get(), &copy) != tovi::kOk ||
      library.callSolver(link.get()) != tovi::kOk || copy.results.solveStatus != kSolution ||
      !copy.results.objectiveValue) {
    return std::nan("");
  }
  return *copy.results.objectiveValue;
}

// Runs cycles and returns how many of them missed the first cycle's objective.
long runCycles(const host::LinkLibrary& library, const kelRec& model, long cycles,
               double& objective) {
  long failed = 0;
  const QuietStdout quiet;
  for (long cycle = 0; cycle < cycles; ++cycle) {
    const double found = solveOnce(library, model);
    if (std::isnan(objective)) {
      objective = found;
    }
    if (std::isnan(found) || std::abs(found - objective) > 1e-6 * std::max(1.0, std::abs(found))) {
      ++failed;
    }
  }
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const long cycles = argc > 1 ? std::stol(argv[1]) : kDefaultCycles;
    const std::string modelPath = argc > 2 ? argv[2] : DVN_SOAK_MODEL;
    const long allowedGrowth = argc > 3 ? std::stol(argv[3]) : kDefaultAllowedGrowthKiB;
    // The stand-in optimiser copies every call into its journal for the tests; a real library
    // keeps nothing of the sort, so the soak switches it off.
    xprs_test::setJournalling(false);
    const host::LinkLibrary library(DVN_LINK_LIBRARY);
    const kelRec model = host::readModel(modelPath);

    double objective = std::nan("");
    long failed = runCycles(library, model, kWarmUpCycles, objective);
    const long startKiB = residentKiB();
    const auto start = std::chrono::steady_clock::now();
    failed += runCycles(library, model, cycles, objective);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const long endKiB = residentKiB();

    std::printf("model: %s, objective %.6g\n", modelPath.c_str(), objective);
    std::printf("cycles: %ld after %ld warm-up cycles, %.1f s (%.2f ms per cycle)\n", cycles,
                kWarmUpCycles, seconds.count(), 1000.0 * seconds.count() / double(cycles));
    std::printf(
        "resident set: %ld KiB at the start, %ld KiB at the end, growth %ld KiB "
        "(allowed %ld KiB)\n",
        startKiB, endKiB, endKiB - startKiB, allowedGrowth);
    if (failed > 0) {
      std::printf("FAILED: %ld cycles did not reach the objective\n", failed);
      return 1;
    }
    if (endKiB - startKiB > allowedGrowth) {
      std::printf("FAILED: the resident set grew by more than allowed\n");
      return 1;
    }
    std::printf("OK\n");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dvn_soak: %s\n", e.what());
    return 2;
  }
}
