#pragma once

// The jobs a method worker runs, by their kind, and a way to run one in the calling process.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/method_child.h"
#include "engine/method_job.h"

namespace xprs_engine {

// Runs the job of kind on input; throws std::invalid_argument for a kind it does not know.
void runJobHere(JobKind kind, const std::string& input, JobChannel& channel);

// A job's channel in the calling process: records and questions go straight to receiver; the job
// is asked to stop once a record was refused or stopAsked says so.
class LoopbackChannel : public JobChannel {
 public:
  LoopbackChannel(const JobReceiver& receiver, std::function<bool()> stopAsked = {})
      : receiver_(receiver), stopAsked_(std::move(stopAsked)) {}

  void send(char type, std::string_view payload) override;
  std::string ask(char type, std::string_view payload) override;
  bool stopAsked() const override;
  // The reason of the first record the receiver refused.
  const std::optional<std::string>& refused() const { return refused_; }

 private:
  const JobReceiver& receiver_;
  std::function<bool()> stopAsked_;
  std::optional<std::string> refused_;
};

// Runs the job in this process, its channel looping back to receiver (lines the job prints are
// not caught): for tests of a job's records, never for a method that can end the process.
ChildOutcome runJobInProcess(JobKind kind, const std::string& input, const JobReceiver& receiver,
                             const std::function<bool()>& stopAsked = {});

}  // namespace xprs_engine
