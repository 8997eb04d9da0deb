// Cbc's search as a job (mip_job.h).

#include "mip_job.h"

namespace xprs_engine {

void runMipSearchJob(const std::string& /*input*/, JobChannel& /*channel*/) {}

}  // namespace xprs_engine
