#pragma once

// Cbc's search as a job of another process (method_job.h), in bytes: what the engine hands the job
// (the model, the settings, who listens), the events the job relays as they happen inside the
// search, the engine's answers to them and the search's outcome. The engine and the job both
// encode and decode here.

#include <optional>
#include <string>
#include <vector>

#include "column_model.h"
#include "objects.h"
#include "progress.h"
#include "settings.h"
#include "solvers.h"

namespace xprs_engine {

// A way for a test to make the job end as Cbc can end a process: an assertion's abort, a crash,
// memory running out. No control a user sets reaches it.
enum class SearchFault : char { None, Abort, Crash, OutOfMemory };

struct MipJobInput {
  ColumnModel model;
  Settings settings;
  Listeners listeners;
  // The run hands its solutions to an enumeration, whose answer to each the search waits for.
  bool enumerates = false;
  SearchFault fault = SearchFault::None;
};

std::string encodeMipJob(const ColumnModel& model, const Settings& settings,
                         const Listeners& listeners, bool enumerates, SearchFault fault);
// Empty where the bytes are not a whole job.
std::optional<MipJobInput> decodeMipJob(const std::string& bytes);

// Records of the job, each a type and its payload.
// An event: asked where the search waits for what the callbacks answer (integer solutions, nodes,
// check-time calls, an enumeration's candidates), else sent (log lines, the pools' candidates).
inline constexpr char kSearchEventRecord = 'E';
inline constexpr char kSearchSolvedRecord = 'R';  // the search's outcome, its last record

// An event of the search with the x its callbacks read as the problem's solution, where it has one.
struct SearchEvent {
  xprs_impl::Event event;
  std::optional<std::vector<double>> x;
};

std::string encodeEvent(const xprs_impl::Event& event, const std::vector<double>* x);
std::optional<SearchEvent> decodeEvent(const std::string& bytes);

// What the run said after the callbacks of an event ran.
struct EventAnswer {
  bool stop = false;             // an interrupt, a check-time answer or the enumeration ends it
  bool keptLastSolution = true;  // the enumeration kept the last solution it was offered
};

std::string encodeAnswer(const EventAnswer& answer);
std::optional<EventAnswer> decodeAnswer(const std::string& bytes);

std::string encodeSolved(const Solved& solved);
std::optional<Solved> decodeSolved(const std::string& bytes);

}  // namespace xprs_engine
