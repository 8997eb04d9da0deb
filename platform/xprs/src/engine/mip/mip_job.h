#pragma once

// Cbc's search as a job of the engine's worker process (method_job.h): the job reads the model,
// settings and listeners the engine encoded (mip_payload.h), relays every event of the search to
// the engine, which fires it on the caller's callbacks and answers, and sends the search's outcome
// as its last record. Cbc, Cgl and Clp may end the process they run in; here that is the worker's.

#include <string>

#include "engine/method_job.h"

namespace xprs_engine {

void runMipSearchJob(const std::string& input, JobChannel& channel);

}  // namespace xprs_engine
