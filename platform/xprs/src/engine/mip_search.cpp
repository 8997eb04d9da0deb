// Cbc's search as a job, from the engine's side (mip_search.h).

#include "mip_search.h"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "replaceable.h"

namespace xprs_engine {
namespace {

Replaceable<MipBudget>& budgetSetting() {
  static Replaceable<MipBudget> replaceable;
  return replaceable;
}

Replaceable<SearchFaults>& faultSetting() {
  static Replaceable<SearchFaults> replaceable;
  return replaceable;
}

// A moment past the time limit lets Cbc stop on it where it polls and send its outcome; as long
// after a stop was asked for, a search that has not ended (preprocessing and cut generators do not
// poll) is ended.
constexpr double kGraceSeconds = 0.5;

// What a search relays, fired on the caller's events as it arrives and answered with what the
// callbacks left: the run's stop, the enumeration's choice.
class SearchReceiver {
 public:
  explicit SearchReceiver(Progress& progress) : progress_(progress) {}

  JobReceiver receiver() {
    JobReceiver receiver;
    receiver.record = [this](char type, std::string payload) { return record(type, payload); };
    receiver.answer = [this](char /*type*/, std::string payload) { return answer(payload); };
    return receiver;
  }
  std::optional<Solved>& solved() { return solved_; }
  // The last solution the search offered, checked against the model before it was.
  const std::vector<double>& lastIncumbent() const { return lastIncumbent_; }

 private:
  std::optional<std::string> record(char type, const std::string& payload) {
    if (type == kSearchSolvedRecord) {
      solved_ = decodeSolved(payload);
      if (!solved_) {
        return "sent an outcome the engine cannot read";
      }
    } else if (type == kSearchEventRecord) {
      fire(payload);
    } else if (type == kPrintedLine) {
      // What Cbc's libraries print past its message handlers is part of the log.
      progress_.message(payload.c_str(), 'I');
    }
    return std::nullopt;
  }

  std::string answer(const std::string& payload) {
    fire(payload);
    const RunEvents& events = progress_.events();
    return encodeAnswer({events.stopRequested(), events.keptLastSolution()});
  }

  void fire(const std::string& payload) {
    std::optional<SearchEvent> relayed = decodeEvent(payload);
    if (!relayed) {
      return;
    }
    if (const auto* candidate = std::get_if<xprs_impl::Candidate>(&relayed->event)) {
      lastIncumbent_ = candidate->x;
      progress_.noteIncumbent(candidate->x);
    }
    if (relayed->x) {
      progress_.events().fire(relayed->event, *relayed->x);
    } else {
      progress_.events().fire(relayed->event);
    }
  }

  Progress& progress_;
  std::optional<Solved> solved_;
  std::vector<double> lastIncumbent_;
};

// One search and how it ended.
struct Attempt {
  ChildOutcome outcome;
  std::optional<Solved> solved;
  std::vector<double> lastIncumbent;
};

// A stop asked for by the time it has lasted kGraceSeconds.
class LateStop {
 public:
  explicit LateStop(const Progress& progress) : progress_(progress) {}
  bool operator()() {
    if (!progress_.stopRequested()) {
      return false;
    }
    if (!asked_) {
      asked_ = Deadline(Deadline::Clock::now(), kGraceSeconds);
    }
    return asked_->passed();
  }

 private:
  const Progress& progress_;
  std::optional<Deadline> asked_;
};

// The limit on time with a solution counts from the start of the run, which the search's own
// count starts later than; a limit that has passed stops the search at its first solution.
Settings forSearch(Settings settings, const Progress& progress) {
  if (settings.solutionTimeLimit > 0) {
    constexpr double kLeast = 1e-9;
    settings.solutionTimeLimit =
        std::max(kLeast, settings.solutionTimeLimit - progress.secondsRunning());
  }
  return settings;
}

Attempt search(const JobRunner& run, const ColumnModel& model, const Settings& settings,
               Progress& progress, SearchFault fault) {
  const std::string bytes = encodeMipJob(model, forSearch(settings, progress), progress.listeners(),
                                         progress.events().enumerates(), fault);
  SearchReceiver receiver(progress);
  ChildLimits limits;
  const auto start = Deadline::Clock::now();
  limits.deadline =
      Deadline(start, settings.timeLimit > 0 ? settings.timeLimit + kGraceSeconds : 0.0);
  limits.askStop = [&progress] { return progress.stopRequested(); };
  limits.stop = LateStop(progress);
  limits.memoryBytes = mipBudget().memoryBytes;
  Attempt attempt;
  attempt.outcome = run(JobKind::MipSearch, bytes, limits, receiver.receiver());
  attempt.solved = std::move(receiver.solved());
  attempt.lastIncumbent = receiver.lastIncumbent();
  return attempt;
}

bool endedByUser(const ChildOutcome& outcome) {
  return outcome.end == ChildEnd::TimeLimit || outcome.end == ChildEnd::Interrupted;
}

// A search ended at the time limit or on an interrupt before it could tell its outcome: the last
// solution it offered is the run's.
Solved stoppedAt(Stop stop, const Attempt& attempt) {
  Solved solved;
  solved.stop = stop;
  solved.x = attempt.lastIncumbent;
  solved.found = solved.hasSolution() ? Found::Feasible : Found::None;
  return solved;
}

std::string whatBecameOf(const Attempt& attempt) {
  return attempt.outcome.end == ChildEnd::Finished ? "ended without an outcome"
                                                   : attempt.outcome.reason;
}

// The outcome of an attempt that ran to its end or was ended by the caller's limits.
std::optional<Solved> settled(const Attempt& attempt) {
  if (attempt.solved) {
    return attempt.solved;
  }
  if (endedByUser(attempt.outcome)) {
    return stoppedAt(
        attempt.outcome.end == ChildEnd::TimeLimit ? Stop::TimeLimit : Stop::Interrupted, attempt);
  }
  return std::nullopt;
}

// A search that ended abnormally after the caller asked for a stop or the time limit passed is
// not tried again: the run ends as asked, with the last solution offered.
std::optional<Solved> stoppedMeanwhile(const Attempt& attempt, const Progress& progress,
                                       const Settings& settings,
                                       Deadline::Clock::time_point start) {
  if (progress.stopRequested()) {
    return stoppedAt(Stop::Interrupted, attempt);
  }
  if (Deadline(start, settings.timeLimit).passed()) {
    return stoppedAt(Stop::TimeLimit, attempt);
  }
  return std::nullopt;
}

// Whether the search preprocesses: as asked, unless the model has sets or semi-continuous columns
// or the caller hears of each node's point, in the model's columns (mip/preprocessing.h). Where it
// does not, a search without preprocessing would only meet the same end again.
bool preprocesses(const ColumnModel& model, const Settings& settings, const Progress& progress) {
  return settings.presolve && model.sets.empty() && model.semiContinuous.empty() &&
         !progress.listensToNodes();
}

SearchFault faultFor(const Settings& settings) {
  const SearchFaults faults = faultSetting().get();
  return settings.presolve || faults.withoutPreprocessingToo ? faults.fault : SearchFault::None;
}

Solved notSolved(std::string reason) {
  Solved solved;
  solved.failure = std::move(reason);
  return solved;
}

}  // namespace

MipBudget mipBudget() {
  return budgetSetting().get();
}

void replaceMipBudget(std::optional<MipBudget> budget) {
  budgetSetting().replace(std::move(budget));
}

void planSearchFaults(std::optional<SearchFaults> faults) {
  faultSetting().replace(std::move(faults));
}

Solved searchWith(const JobRunner& run, const ColumnModel& model, const Settings& settings,
                  Progress& progress) {
  const auto start = Deadline::Clock::now();
  const Attempt first = search(run, model, settings, progress, faultFor(settings));
  if (std::optional<Solved> solved = settled(first)) {
    return std::move(*solved);
  }
  if (std::optional<Solved> solved = stoppedMeanwhile(first, progress, settings, start)) {
    return std::move(*solved);
  }
  const std::string firstNote = "Cbc's search " + whatBecameOf(first);
  if (!preprocesses(model, settings, progress)) {
    return notSolved(std::string(kSearchEndedItsProcess) + firstNote + ".");
  }
  progress.message((firstNote + "; the engine searches again without preprocessing.").c_str(), 'W');
  Settings plain = settings;
  plain.presolve = false;
  plain.timeLimit = Deadline(start, settings.timeLimit).secondsLeftOf(settings.timeLimit);
  // The solution the caller heard of last holds: the search goes on from it.
  if (!first.lastIncumbent.empty()) {
    plain.mipStarts.push_back(first.lastIncumbent);
  }
  const Attempt second = search(run, model, plain, progress, faultFor(plain));
  if (std::optional<Solved> solved = settled(second)) {
    return std::move(*solved);
  }
  return notSolved(std::string(kSearchEndedItsProcess) + firstNote +
                   "; the search without preprocessing " + whatBecameOf(second) + ".");
}

void searchInWorker(const ColumnModel& model, const Settings& settings, Progress& progress,
                    Solved& solved) {
  solved = searchWith(runJob, model, settings, progress);
}

}  // namespace xprs_engine
