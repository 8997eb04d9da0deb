#pragma once

// The jobs a method worker runs, by their kind, and a way to run one in the calling process.

#include <functional>
#include <string>

#include "engine/method_child.h"
#include "engine/method_job.h"

namespace xprs_engine {

// Runs the job of kind on input; throws std::invalid_argument for a kind it does not know.
void runJobHere(JobKind kind, const std::string& input, JobChannel& channel);

// Runs the job in this process, its channel looping back to receiver (lines the job prints are
// not caught): for tests of a job's records, never for a method that can end the process.
ChildOutcome runJobInProcess(JobKind kind, const std::string& input, const JobReceiver& receiver,
                             const std::function<bool()>& stopAsked = {});

}  // namespace xprs_engine
