// The module's entry for Cbc's search as a job: the method worker loads the module only for a MIP
// job, so that a worker that runs quadratic methods maps none of the branch and bound libraries,
// and looks the entry up by this name.

#include <string>

#include "mip_job.h"

extern "C" __attribute__((visibility("default"))) void xprs_mip_search_job(
    const std::string& input, xprs_engine::JobChannel& channel) {
  xprs_engine::runMipSearchJob(input, channel);
}
