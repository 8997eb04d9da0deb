// The steps that confirm a MIP search's verdict: the LP relaxation, a search without
// preprocessing, a search for any integer point.

#include "mip_verdict.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "mip_search.h"

namespace xprs_engine {
namespace {

// The caller hears nothing of a step that only confirms a verdict (its log, its points) but
// the check-time calls it asked for; its stop requests stop the step.
class QuietEvents : public RunEvents {
 public:
  explicit QuietEvents(RunEvents& run) : run_(&run) {}
  void fire(const xprs_impl::Event& event) override {
    if (std::holds_alternative<xprs_impl::CheckTime>(event)) {
      run_->fire(event);
    }
  }
  void fire(const xprs_impl::Event& event, const std::vector<double>&) override { fire(event); }
  bool stopRequested() const override { return run_->stopRequested(); }

 private:
  RunEvents* run_;
};

Listeners quietened(Listeners listeners) {
  listeners.messages = false;
  listeners.intSol = false;
  listeners.optNode = false;
  return listeners;
}

bool isVerdict(Found found) {
  return found == Found::Infeasible || found == Found::Unbounded;
}

// The time a search for any integer point, and a search without cuts, have where the caller's
// limit leaves more.
constexpr double kPointSearchSeconds = 10.0;
constexpr double kSearchWithoutCutsSeconds = 5.0;

const char* const kSearchAgain = " The search runs again without Cbc's preprocessing.";

// The steps of one confirmation, which share the run's limits and add up its nodes and
// iterations.
class Confirmation {
 public:
  Confirmation(const MipRun& run, ColumnModel& model, const Settings& settings, Progress& progress)
      : run_(&run),
        model_(&model),
        settings_(&settings),
        progress_(&progress),
        start_(std::chrono::steady_clock::now()) {}

  Solved verdictOf(Solved first) {
    add(first);
    if (first.failure) {
      // A search that ended its process was tried without preprocessing where that could help.
      const bool tried = first.failure->starts_with(kSearchEndedItsProcess);
      return settings_->presolve && !tried ? againAfterFailure(std::move(first))
                                           : withCounts(first);
    }
    if (first.found == Found::Infeasible) {
      return confirmInfeasible(std::move(first));
    }
    if (first.found == Found::Unbounded) {
      return confirmUnbounded(std::move(first));
    }
    return withCounts(first);
  }

 private:
  // The run's limits less what the steps so far used; a stop where one of them is used up.
  std::variant<Settings, Stop> left() const {
    if (progress_->stopRequested()) {
      return Stop::Interrupted;
    }
    Settings settings = *settings_;
    if (settings.timeLimit > 0) {
      const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start_;
      settings.timeLimit -= spent.count();
      if (settings.timeLimit <= 0) {
        return Stop::TimeLimit;
      }
    }
    if (settings.nodeLimit > 0) {
      settings.nodeLimit -= used_.nodes;
      if (settings.nodeLimit <= 0) {
        return Stop::NodeLimit;
      }
    }
    if (settings.iterationLimit > 0) {
      settings.iterationLimit -= used_.iterations;
      if (settings.iterationLimit <= 0) {
        return Stop::IterationLimit;
      }
    }
    return settings;
  }

  void add(const Solved& step) {
    used_.nodes += step.nodes;
    used_.iterations += step.iterations;
  }

  // A step's outcome with the nodes and iterations of every step.
  Solved withCounts(Solved solved) const {
    solved.nodes = used_.nodes;
    solved.iterations = used_.iterations;
    if (isVerdict(solved.found)) {
      solved.x.clear();
      solved.bestBound.reset();
    }
    return solved;
  }

  Solved ended(Found found) const {
    Solved solved;
    solved.found = found;
    return withCounts(std::move(solved));
  }

  Solved stopped(Stop stop) const {
    Solved solved;
    solved.stop = stop;
    return withCounts(std::move(solved));
  }

  Solved notSolved(std::string reason) const {
    Solved solved;
    solved.failure = std::move(reason);
    return withCounts(std::move(solved));
  }

  // The search on the model as given, its events told to the caller.
  std::variant<Solved, Stop> searchWithoutPreprocessing() {
    auto settings = left();
    if (auto* limit = std::get_if<Stop>(&settings)) {
      return *limit;
    }
    Settings& given = std::get<Settings>(settings);
    given.presolve = false;
    Solved solved = run_->search(*model_, given, *progress_);
    add(solved);
    return solved;
  }

  // The LP relaxation's verdict, certified by the LP's own checks.
  std::variant<Solved, Stop> relaxation() {
    auto settings = left();
    if (auto* limit = std::get_if<Stop>(&settings)) {
      return *limit;
    }
    QuietEvents events(run_->events);
    Progress quiet(events, quietened(run_->listeners), std::get<Settings>(settings), *model_);
    Solved solved = run_->relaxation(*model_, std::get<Settings>(settings), quiet);
    add(solved);
    if (solved.stop != Stop::Normal) {
      return solved.stop;
    }
    return solved;
  }

  // A search that has at most seconds of its own where the caller's limit leaves more: on some
  // models with free integer columns no search ends. outOfTime: it ran out of its own.
  Solved cappedSearch(const ColumnModel& model, Settings given, double seconds, Progress& progress,
                      Stop& stop, bool& outOfTime) {
    const bool capped = given.timeLimit <= 0 || given.timeLimit > seconds;
    if (capped) {
      given.timeLimit = seconds;
    }
    given.presolve = false;
    Solved solved = run_->search(model, given, progress);
    add(solved);
    stop = solved.stop;
    outOfTime = capped && stop == Stop::TimeLimit;
    return solved;
  }

  // A search for any point of the model, its objective left out: whether the model has an
  // integer point at all.
  Solved anyPoint(Stop& stop, bool& outOfTime) {
    auto settings = left();
    if (auto* limit = std::get_if<Stop>(&settings)) {
      stop = *limit;
      return {};
    }
    Settings& given = std::get<Settings>(settings);
    given.cutoff.reset();
    given.cutoffIncrement = 0.0;
    given.relativeCutoff = 0.0;
    given.cuts = false;
    ColumnModel feasibility = *model_;
    std::fill(feasibility.objective.begin(), feasibility.objective.end(), 0.0);
    feasibility.constant = 0.0;
    QuietEvents events(run_->events);
    Progress quiet(events, quietened(run_->listeners), given, feasibility);
    return cappedSearch(feasibility, given, kPointSearchSeconds, quiet, stop, outOfTime);
  }

  // Cbc's cuts cut off the only points of some badly scaled models, with or without
  // preprocessing: an infeasible verdict where the relaxation has an optimum stands once a search
  // without cuts finds no point either, in the time it has of its own. A point it finds is
  // reported, as optimal where that search ended, else as a solution found.
  Solved infeasibleUnlessSearchWithoutCutsFindsAPoint() {
    auto settings = left();
    if (auto* limit = std::get_if<Stop>(&settings)) {
      return stopped(*limit);
    }
    Settings& given = std::get<Settings>(settings);
    given.cuts = false;
    Stop stop = Stop::Normal;
    bool outOfTime = false;
    Solved plain =
        cappedSearch(*model_, given, kSearchWithoutCutsSeconds, *progress_, stop, outOfTime);
    if (plain.hasSolution() && !plain.failure) {
      tell("Cbc's cuts cut off the model's points: the solution comes from a search without them.");
      if (outOfTime) {
        plain.stop = Stop::Normal;
        plain.found = Found::Feasible;
      }
      return withCounts(std::move(plain));
    }
    if (stop != Stop::Normal && !outOfTime) {
      return stopped(stop);
    }
    return ended(Found::Infeasible);
  }

  void tell(const std::string& text) const {
    xprs_engine::tell(run_->events, run_->listeners, text, kInfoMessage);
  }

  Solved againAfterFailure(Solved first) {
    tell(*first.failure + kSearchAgain);
    auto again = searchWithoutPreprocessing();
    if (auto* stop = std::get_if<Stop>(&again)) {
      return stopped(*stop);
    }
    return withCounts(std::move(std::get<Solved>(again)));
  }

  // The run's end where the LP relaxation settles it: a stop, a proved infeasible relaxation, or
  // an unbounded one with a point the search knows or finds; none where it has an optimum.
  std::optional<Solved> settledByRelaxation(const std::vector<double>& known) {
    auto relaxed = relaxation();
    if (auto* stop = std::get_if<Stop>(&relaxed)) {
      return stopped(*stop);
    }
    const Solved& lp = std::get<Solved>(relaxed);
    if (lp.found == Found::Infeasible) {
      return ended(Found::Infeasible);
    }
    if (lp.found == Found::Unbounded) {
      return unboundedIfAnyPoint(known);
    }
    return std::nullopt;
  }

  // A relaxation without a point proves the MIP has none; one that is unbounded makes the MIP
  // unbounded if it has a point. Otherwise a search without preprocessing decides.
  Solved confirmInfeasible(Solved first) {
    if (first.hasSolution()) {
      return pointAfterInfeasible(std::move(first));
    }
    if (auto settled = settledByRelaxation({})) {
      return std::move(*settled);
    }
    if (!settings_->presolve) {
      return infeasibleUnlessSearchWithoutCutsFindsAPoint();
    }
    tell("Cbc's preprocessing found the model infeasible; its LP relaxation is not." +
         std::string(kSearchAgain));
    auto again = searchWithoutPreprocessing();
    if (auto* stop = std::get_if<Stop>(&again)) {
      return stopped(*stop);
    }
    Solved& searched = std::get<Solved>(again);
    if (searched.found == Found::Unbounded) {
      return unboundedButBoundedRelaxation();
    }
    if (searched.found == Found::Infeasible) {
      return infeasibleUnlessSearchWithoutCutsFindsAPoint();
    }
    return withCounts(std::move(searched));
  }

  // The search called the model infeasible although the point it found satisfies the model.
  Solved pointAfterInfeasible(Solved first) {
    if (settings_->presolve) {
      auto again = searchWithoutPreprocessing();
      auto* searched = std::get_if<Solved>(&again);
      if (searched != nullptr && searched->hasSolution() && !searched->failure) {
        return withCounts(std::move(*searched));
      }
    }
    first.found = Found::Feasible;
    return withCounts(std::move(first));
  }

  Solved confirmUnbounded(Solved first) {
    if (auto settled = settledByRelaxation(first.x)) {
      return std::move(*settled);
    }
    if (settings_->presolve) {
      auto again = searchWithoutPreprocessing();
      if (auto* stop = std::get_if<Stop>(&again)) {
        return stopped(*stop);
      }
      if (std::get<Solved>(again).found != Found::Unbounded) {
        return withCounts(std::move(std::get<Solved>(again)));
      }
    }
    return unboundedButBoundedRelaxation();
  }

  Solved unboundedButBoundedRelaxation() const {
    return notSolved(
        "The search found the model unbounded, but its LP relaxation is not: the engine could not "
        "settle whether the model is unbounded.");
  }

  // With an unbounded relaxation, a MIP that has a point is unbounded: from the point, integral
  // multiples of a rational ray stay feasible. Special ordered sets may forbid the ray's
  // direction, so a model with sets is not settled this way.
  Solved unboundedIfAnyPoint(const std::vector<double>& known) {
    if (!model_->sets.empty()) {
      return notSolved(
          "The model's LP relaxation is unbounded; the engine cannot prove whether its special "
          "ordered sets bound it.");
    }
    if (!known.empty()) {
      return ended(Found::Unbounded);
    }
    Stop stop = Stop::Normal;
    bool outOfTime = false;
    Solved point = anyPoint(stop, outOfTime);
    if (outOfTime) {
      return notSolved(
          "The model's LP relaxation is unbounded, and the search for any integer point found none "
          "in " +
          std::to_string(static_cast<int>(kPointSearchSeconds)) +
          " seconds: the engine could not settle whether the model is unbounded or infeasible.");
    }
    if (stop != Stop::Normal) {
      return stopped(stop);
    }
    if (point.hasSolution() && !point.failure) {
      return ended(Found::Unbounded);
    }
    if (point.found == Found::Infeasible) {
      return ended(Found::Infeasible);
    }
    return notSolved(
        "The model's LP relaxation is unbounded, and the search for any integer point found none "
        "without proving that there is none" +
        (point.failure ? ": " + *point.failure : std::string(".")));
  }

  const MipRun* run_;
  ColumnModel* model_;
  const Settings* settings_;
  Progress* progress_;
  std::chrono::steady_clock::time_point start_;
  Solved used_;  // the nodes and iterations so far
};

}  // namespace

Solved solveMipConfirmed(const MipRun& run, ColumnModel& model, const Settings& settings,
                         Progress& progress) {
  Confirmation confirmation(run, model, settings, progress);
  return confirmation.verdictOf(run.search(model, settings, progress));
}

}  // namespace xprs_engine
