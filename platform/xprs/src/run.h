#pragma once

// The scripted optimisation shared by XPRSoptimize, XPRStune and XPRS_mse_opt.

#include <chrono>

#include "objects.h"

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
};

// Runs the next queued script on prob (or the default run that finds nothing).
RunOutcome runOptimisation(const char* function, XPRSprob prob, const Enumeration* enumeration);

// Scripts and records; the caller holds stateMutex() for the first three.
void queueRun(xprs_test::Run run);
std::size_t queuedRuns();
std::vector<xprs_test::RunRecord> runRecords();
void clearRuns();
bool waitForRun(std::chrono::milliseconds timeout);

// Stores a solution in a pool and returns its id.
int storeSolution(XPRSsolpool msp, std::vector<double> x, double objective);

}  // namespace xprs_impl
