#pragma once

// The scripted optimisation shared by XPRSoptimize, XPRStune and XPRS_mse_opt.

#include <chrono>
#include <optional>
#include <string>

#include "objects.h"
#include "xprs_testapi.h"

namespace xprs_impl {

struct Enumeration {
  XPRSsolenum mse;
  XPRSsolpool msp;
  xprs_mse_handler handler;
  void* context;
  int* maxsols;
};

struct RunOutcome {
  int returnCode = 0;
  int stopStatus = 0;
  int solStatus = 0;
  std::string failure;  // why the run failed, when the engine says so
};

// Runs the next script queued for prob; with none, the engine solves the model (a scripted-only
// problem runs the default that finds nothing).
RunOutcome runOptimisation(const char* function, XPRSprob prob, const Enumeration* enumeration);

// Why a scripted outcome cannot be the outcome of prob's model, if it cannot.
std::optional<std::string> scriptMismatch(const xo_prob_struct& prob, const xprs_impl::Run& run);

// Scripts and records; the caller holds stateMutex(). queueRun throws std::invalid_argument for
// an outcome that does not fit the model.
void queueRun(XPRSprob prob, xprs_impl::Run run);
std::size_t queuedRuns(XPRSprob prob);
std::vector<xprs_test::RunRecord> runRecords();
void clearRuns();
bool waitForRun(std::chrono::milliseconds timeout);

// Stores a solution in a pool and returns its id.
int storeSolution(XPRSsolpool msp, std::vector<double> x, double objective);

}  // namespace xprs_impl
