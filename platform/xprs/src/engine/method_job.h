#pragma once

// A method that can end the process it runs in (an assertion, a crash, memory running out) or
// offers no point to poll runs as a job of another process, which the engine can end: the
// quadratic methods and Cbc's search. A job is a kind and its input as bytes; while it runs it
// sends records back (log lines, points, events), asks questions the engine answers (a callback
// whose answer matters) and polls whether the engine wants it to stop.

#include <string>
#include <string_view>

namespace xprs_engine {

enum class JobKind : char {
  QpBarrier = 'B',  // Clp's barrier for a quadratic objective, then the polish of its point
  QpSimplex = 'S',  // Clp's simplex for a quadratic objective from the bounds
  LpBarrier = 'L',  // Clp's barrier for a linear objective, with its crossover
  MipSearch = 'M',  // Cbc's search
  Probe = 'T',      // the worker's own check of its process: does what its input names
};

// The type of the records that carry a line the job printed on its standard output or error.
constexpr char kPrintedLine = '\x01';

// The job's side of its link to the engine.
class JobChannel {
 public:
  virtual ~JobChannel() = default;
  // A record the engine takes as it arrives.
  virtual void send(char type, std::string_view payload) = 0;
  // A record the engine answers; waits for the answer.
  virtual std::string ask(char type, std::string_view payload) = 0;
  // Whether the engine asked the job to end early and keep what it has (an interrupt, a
  // callback's answer). Cheap enough to poll after every iteration.
  virtual bool stopAsked() const = 0;
};

}  // namespace xprs_engine
