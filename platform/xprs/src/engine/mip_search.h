#pragma once

// Cbc's search (preprocessing, cuts, heuristics, branch and bound) runs as a job of the engine's
// worker process (method_child.h, mip/mip_job.h): Cbc, Cgl and Clp assert, crash or run out of
// memory on some models, and that ends only the job. The job relays every event of the search;
// they are fired here, on the caller's thread, in order, with what the callbacks read, and the
// search waits for the answer. An interrupt or a check-time answer asks the job to stop with what
// it has. A search that ends abnormally is tried again without preprocessing (whose way back is
// where Clp asserts on badly scaled models); where that ends abnormally too, the model is not
// solved, with what became of each search.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "method_child.h"
#include "mip_payload.h"
#include "progress.h"
#include "settings.h"
#include "solvers.h"

namespace xprs_engine {

// What a search may use beyond the run's own limits.
struct MipBudget {
  // Memory the search's process may add to what it started with.
  std::size_t memoryBytes = std::size_t{1} << 30;
};

MipBudget mipBudget();
// Puts budget in the default's place for the searches from now on; none brings the default back.
void replaceMipBudget(std::optional<MipBudget> budget);

// For tests: the searches from now on meet fault as they start, every one of them or only those
// that preprocess; none ends it.
struct SearchFaults {
  SearchFault fault = SearchFault::None;
  bool withoutPreprocessingToo = false;
};
void planSearchFaults(std::optional<SearchFaults> faults);

// How the reason of a search that ended its process begins; such a search was already tried
// without preprocessing where that could help.
inline constexpr std::string_view kSearchEndedItsProcess = "The engine could not solve the MIP: ";

// How a job runs: runJob in the worker, or another way in tests.
using JobRunner = std::function<ChildOutcome(JobKind, const std::string&, const ChildLimits&,
                                             const JobReceiver&)>;

Solved searchWith(const JobRunner& run, const ColumnModel& model, const Settings& settings,
                  Progress& progress);

// The search in the method worker, in the form of the search's own entry (mip_module.h).
void searchInWorker(const ColumnModel& model, const Settings& settings, Progress& progress,
                    Solved& solved);

}  // namespace xprs_engine
