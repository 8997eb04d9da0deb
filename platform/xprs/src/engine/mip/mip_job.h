#pragma once

// Cbc's search as a job of a method worker (method_job.h): the model and the run's settings come
// as the job's input; integer solutions, log lines and events go back as records, and callbacks
// whose answer matters are asked.

#include <string>

#include "engine/method_job.h"

namespace xprs_engine {

void runMipSearchJob(const std::string& input, JobChannel& channel);

}  // namespace xprs_engine
