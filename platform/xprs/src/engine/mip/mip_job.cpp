// Cbc's search as a job (mip_job.h).

#include "mip_job.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "engine/mip_module.h"
#include "engine/mip_payload.h"

namespace xprs_engine {
namespace {

// The search's events go to the engine in order. The caller's callbacks run in the caller's
// process and thread, and what they answer (a stop, the enumeration's choice) reaches the search
// before its next step: the search waits for it. Log lines and candidates for the pools are only
// sent; a stop a message callback asks for reaches the search as the engine's stop request.
class RelayedEvents : public RunEvents {
 public:
  RelayedEvents(JobChannel& channel, bool enumerates)
      : channel_(channel), enumerates_(enumerates) {}

  void fire(const xprs_impl::Event& event) override { relay(event, nullptr); }
  void fire(const xprs_impl::Event& event, const std::vector<double>& x) override {
    relay(event, &x);
  }
  bool stopRequested() const override { return stopAnswered_ || channel_.stopAsked(); }
  bool keptLastSolution() const override { return keptLast_; }

 private:
  bool answerMatters(const xprs_impl::Event& event) const {
    return !std::holds_alternative<xprs_impl::Message>(event) &&
           (enumerates_ || !std::holds_alternative<xprs_impl::Candidate>(event));
  }

  void relay(const xprs_impl::Event& event, const std::vector<double>* x) {
    if (!answerMatters(event)) {
      channel_.send(kSearchEventRecord, encodeEvent(event, x));
      return;
    }
    const std::optional<EventAnswer> answer =
        decodeAnswer(channel_.ask(kSearchEventRecord, encodeEvent(event, x)));
    // An answer that cannot be read stops the search with what it has.
    stopAnswered_ = stopAnswered_ || !answer || answer->stop;
    keptLast_ = answer && answer->keptLastSolution;
  }

  JobChannel& channel_;
  bool enumerates_;
  bool stopAnswered_ = false;
  bool keptLast_ = true;
};

// Grows until memory runs out, each block written so that it is resident.
[[noreturn]] void exhaustMemory() {
  constexpr std::size_t kBlock = std::size_t{16} << 20;
  std::vector<std::unique_ptr<char[]>> held;
  for (;;) {
    held.push_back(std::make_unique<char[]>(kBlock));
    std::memset(held.back().get(), 1, kBlock);
  }
}

// The ways Cbc ends a process, for tests that the job's end is the job's alone.
void meet(SearchFault fault) {
  switch (fault) {
    case SearchFault::Abort:
      std::abort();
    case SearchFault::Crash:
      std::raise(SIGSEGV);
      std::abort();
    case SearchFault::OutOfMemory:
      exhaustMemory();
    case SearchFault::None:
      break;
  }
}

}  // namespace

void runMipSearchJob(const std::string& input, JobChannel& channel) {
  std::optional<MipJobInput> job = decodeMipJob(input);
  Solved solved;
  if (!job) {
    solved.failure = "The engine's search could not read the model it was given.";
    channel.send(kSearchSolvedRecord, encodeSolved(solved));
    return;
  }
  meet(job->fault);
  RelayedEvents events(channel, job->enumerates);
  Progress progress(events, job->listeners, job->settings, job->model);
  xprs_mip_solve(job->model, job->settings, progress, solved);
  channel.send(kSearchSolvedRecord, encodeSolved(solved));
}

}  // namespace xprs_engine
