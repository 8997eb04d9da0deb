#pragma once

// A method that can end the process it runs in or offers no point to poll runs as a job of a
// method worker: a program of the engine's own, started beside this library with posix_spawn, so
// that it shares nothing of the caller's (buffers, locks, signal dispositions, page tables). A
// worker runs one job at a time and is kept for the next; concurrent solves start more. The job's
// records come back through a pipe and are received in the calling thread; the engine watches the
// run's deadline, the interrupt, the method's own time cap and the worker's memory, and kills the
// worker past any of them. A job that aborts, crashes or runs out of memory takes only its worker
// down; a worker dies with the caller's process.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "deadline.h"
#include "job_wire.h"
#include "method_job.h"

namespace xprs_engine {

// What the engine watches the job against.
struct ChildLimits {
  Deadline deadline;           // the run's time limit
  Deadline ownCap;             // the method's own time cap
  std::function<bool()> stop;  // an interrupt: the job is ended at once
  // True: the job's stopAsked() turns true, and it ends with what it has; it is ended only at the
  // deadline if it does not finish.
  std::function<bool()> askStop;
  std::function<void()> tick;  // called about every poll, in the calling thread
  // Anonymous memory the job may add to what its worker held before it, beyond its input's
  // copies; 0 for any.
  std::size_t memoryBytes = 0;
};

enum class ChildEnd {
  Finished,     // the job returned
  TimeLimit,    // killed at the run's deadline
  Interrupted,  // killed on the interrupt
  OwnCap,       // killed at the method's own cap
  Refused,      // killed because a record said the method would go beyond its budget
  OutOfMemory,  // went past its memory, killed or by its own allocation failing
  Crashed,      // died on a signal, threw or could not be started; reason says how
};

struct ChildOutcome {
  ChildEnd end = ChildEnd::Finished;
  std::string reason;
};

// Receives what a job sends, in the engine's process and the calling thread, as it arrives.
struct JobReceiver {
  // A record as it arrives; a reason returned ends the job as Refused. What the job printed on
  // its standard output or error arrives line by line as records of type kPrintedLine.
  std::function<std::optional<std::string>(char type, std::string payload)> record;
  // The answer to a record the job asked with JobChannel::ask.
  std::function<std::string(char type, std::string payload)> answer;
};

// Runs a job of kind on input in a method worker and waits for it within limits; the job's
// records have all been received by the time this returns.
ChildOutcome runJob(JobKind kind, const std::string& input, const ChildLimits& limits,
                    const JobReceiver& receiver);

// The worker program runJob starts from now on; empty brings back the one beside this library.
// Workers already started are kept.
void useMethodWorkerAt(std::string path);

}  // namespace xprs_engine
