#pragma once

// A method that offers no point to poll, run where it can be ended: a child process forked with
// the loaded model. The child streams records (log lines, points) back through a pipe, and what it
// prints on its standard output arrives as log lines; the parent watches the run's deadline, the
// interrupt, the method's own time cap and the child's memory, and kills the child past any of
// them. A child that aborts, crashes or runs out of memory takes only itself down.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deadline.h"
#include "method_job.h"

namespace xprs_engine {

// The child's end of the pipe. Used only in the child, which may call nothing of the parent's that
// takes a lock another thread of the parent held at the fork.
class ChildWriter {
 public:
  explicit ChildWriter(int fd) : fd_(fd) {}
  void record(char type, std::string_view payload);

 private:
  int fd_;
};

// What the parent watches the child against.
struct ChildLimits {
  Deadline deadline;           // the run's time limit
  Deadline ownCap;             // the method's own time cap
  std::function<bool()> stop;  // an interrupt: the job is ended at once
  // True: the job's stopAsked() turns true, and it ends with what it has; it is ended only at the
  // deadline if it does not finish.
  std::function<bool()> askStop;
  std::function<void()> tick;  // called about every poll, in the parent
  // Anonymous memory the child may add to what it inherited; 0 for any.
  std::size_t memoryBytes = 0;
};

enum class ChildEnd {
  Finished,     // exited normally
  TimeLimit,    // killed at the run's deadline
  Interrupted,  // killed on the interrupt
  OwnCap,       // killed at the method's own cap
  Refused,      // killed because a record said the method would go beyond its budget
  OutOfMemory,  // went past its memory, killed or by its own allocation failing
  Crashed,      // died on a signal or exited abnormally; reason says how
};

struct ChildOutcome {
  ChildEnd end = ChildEnd::Finished;
  std::string reason;
};

// Receives what the child sends, in the parent, as it arrives. A record or line may end the child:
// a reason returned stops it as Refused.
struct ChildReceiver {
  std::function<std::optional<std::string>(char type, std::string payload)> record;
  std::function<std::optional<std::string>(std::string line)> printed;
};

// Runs method in a child and waits for it within limits. The child exits after method returns;
// method's records have all been received by the time this returns.
ChildOutcome runInChild(const std::function<void(ChildWriter&)>& method, const ChildLimits& limits,
                        const ChildReceiver& receiver);

// Receives what a job sends, in the engine's process and the calling thread, as it arrives.
struct JobReceiver {
  // A record as it arrives; a reason returned ends the job as Refused.
  std::function<std::optional<std::string>(char type, std::string payload)> record;
  // The answer to a record the job asked with JobChannel::ask.
  std::function<std::string(char type, std::string payload)> answer;
};

// Runs a job of kind on input in a method worker and waits for it within limits; the job's
// records have all been received by the time this returns.
ChildOutcome runJob(JobKind kind, const std::string& input, const ChildLimits& limits,
                    const JobReceiver& receiver);

// Runs the job in this process, its channel looping back to receiver: for tests of a job's
// records, not for a method that can end the process.
ChildOutcome runJobInProcess(JobKind kind, const std::string& input, const JobReceiver& receiver,
                             const std::function<bool()>& stopAsked = {});

// Plain data in and out of a record's payload.
class PayloadWriter {
 public:
  template <typename T>
  void put(const T& value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  template <typename T>
  void put(const std::vector<T>& values) {
    put(values.size());
    if (!values.empty()) {
      bytes_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    }
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class PayloadReader {
 public:
  explicit PayloadReader(const std::string& bytes) : bytes_(bytes) {}
  template <typename T>
  bool get(T& value) {
    return take(&value, sizeof value);
  }
  template <typename T>
  bool get(std::vector<T>& values) {
    std::size_t size = 0;
    if (!get(size) || size > (bytes_.size() - at_) / sizeof(T)) {
      return false;
    }
    values.resize(size);
    return take(values.data(), size * sizeof(T));
  }

 private:
  bool take(void* to, std::size_t size);

  const std::string& bytes_;
  std::size_t at_ = 0;
};

}  // namespace xprs_engine
