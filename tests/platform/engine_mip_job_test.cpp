// Cbc's search as a job: what the engine hands it and what it hands back survive the bytes; the
// events of the search reach the caller's events in order, with what their callbacks read; the
// answers stop the search; a search that ends abnormally is tried again without preprocessing,
// and where that ends abnormally too the run is not solved, with what became of each search.
// The job runs in this process here, its channel looping back to the engine's side.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CoinMpsIO.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/mip/mip_job.h"
#include "engine/mip_payload.h"
#include "engine/mip_search.h"
#include "engine_fixture.h"

namespace engine_mip_job {
namespace {

using xprs_engine::ChildEnd;
using xprs_engine::ChildLimits;
using xprs_engine::ChildOutcome;
using xprs_engine::ColumnModel;
using xprs_engine::Found;
using xprs_engine::JobKind;
using xprs_engine::JobReceiver;
using xprs_engine::Settings;
using xprs_engine::Solved;
using xprs_engine::Stop;

// The job's channel looped back to the engine's receiver, in this process and thread.
class Loopback : public xprs_engine::JobChannel {
 public:
  Loopback(const JobReceiver& receiver, const ChildLimits& limits)
      : receiver_(receiver), limits_(limits) {}
  void send(char type, std::string_view payload) override {
    if (auto reason = receiver_.record(type, std::string(payload)); reason && !refused) {
      refused = reason;
    }
  }
  std::string ask(char type, std::string_view payload) override {
    return receiver_.answer(type, std::string(payload));
  }
  bool stopAsked() const override { return limits_.askStop && limits_.askStop(); }

  std::optional<std::string> refused;

 private:
  const JobReceiver& receiver_;
  const ChildLimits& limits_;
};

ChildOutcome inThisProcess(JobKind kind, const std::string& input, const ChildLimits& limits,
                           const JobReceiver& receiver) {
  EXPECT_EQ(kind, JobKind::MipSearch);
  Loopback channel(receiver, limits);
  xprs_engine::runMipSearchJob(input, channel);
  if (channel.refused) {
    return {ChildEnd::Refused, *channel.refused};
  }
  return {ChildEnd::Finished, {}};
}

// p0033 from the samples, as the engine translates a stored model: minimised, COIN-OR's bounds.
ColumnModel p0033() {
  CoinMpsIO reader;
  reader.messageHandler()->setLogLevel(0);
  EXPECT_EQ(reader.readMps("/usr/share/coin/Data/Sample/p0033.mps", ""), 0);
  ColumnModel model;
  model.ncols = reader.getNumCols();
  model.nrows = reader.getNumRows();
  model.matrix = *reader.getMatrixByCol();
  model.colLower.assign(reader.getColLower(), reader.getColLower() + model.ncols);
  model.colUpper.assign(reader.getColUpper(), reader.getColUpper() + model.ncols);
  model.rowLower.assign(reader.getRowLower(), reader.getRowLower() + model.nrows);
  model.rowUpper.assign(reader.getRowUpper(), reader.getRowUpper() + model.nrows);
  model.objective.assign(reader.getObjCoefficients(), reader.getObjCoefficients() + model.ncols);
  for (int j = 0; j < model.ncols; ++j) {
    model.integer.push_back(reader.isInteger(j) ? 1 : 0);
  }
  return model;
}
// cbc p0033.mps -solve: "Objective value: 3089.00000000"
constexpr double kP0033Optimum = 3089.0;

double objectiveAt(const ColumnModel& model, const std::vector<double>& x) {
  double value = 0.0;
  for (std::size_t j = 0; j < x.size(); ++j) {
    value += model.objective[j] * x[j];
  }
  return value;
}

// What the caller's events heard, on which thread.
struct Heard {
  std::size_t kind;  // the event's alternative
  std::optional<std::vector<double>> x;
  xprs_impl::CallbackState state;
  std::string text;
  std::thread::id thread;
};

template <typename T>
constexpr std::size_t kindOf() {
  return xprs_impl::Event(T{}).index();
}

class Recorded : public xprs_engine::RunEvents {
 public:
  void fire(const xprs_impl::Event& event) override { record(event, nullptr); }
  void fire(const xprs_impl::Event& event, const std::vector<double>& x) override {
    record(event, &x);
  }
  bool stopRequested() const override {
    return stopAfterCheckTimes > 0 && checkTimes >= stopAfterCheckTimes;
  }

  std::vector<Heard> heard;
  int checkTimes = 0;
  int stopAfterCheckTimes = 0;  // 0: never

 private:
  void record(const xprs_impl::Event& event, const std::vector<double>* x) {
    Heard entry{event.index(), std::nullopt, {}, {}, std::this_thread::get_id()};
    if (x != nullptr) {
      entry.x = *x;
    }
    std::visit(
        [&entry](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, xprs_impl::Message>) {
            entry.text = e.text;
          } else if constexpr (std::is_same_v<E, xprs_impl::IntSol> ||
                               std::is_same_v<E, xprs_impl::OptNode> ||
                               std::is_same_v<E, xprs_impl::CheckTime>) {
            entry.state = e.state;
          }
        },
        event);
    checkTimes += event.index() == kindOf<xprs_impl::CheckTime>() ? 1 : 0;
    heard.push_back(std::move(entry));
  }
};

xprs_engine::Listeners allListeners() {
  xprs_engine::Listeners listeners;
  listeners.messages = true;
  listeners.intSol = true;
  listeners.checkTime = true;
  return listeners;
}

std::vector<std::string> messagesOf(const Recorded& events) {
  std::vector<std::string> texts;
  for (const Heard& entry : events.heard) {
    if (entry.kind == kindOf<xprs_impl::Message>()) {
      texts.push_back(entry.text);
    }
  }
  return texts;
}

TEST(MipJobPayloadTest, TheModelSettingsAndOutcomeSurviveTheBytes) {
  ColumnModel model = p0033();
  model.rangePairs = {{3, 4}};
  model.semiContinuous = {{2, 1.5, 8.0}};
  model.sets = {{1, {0, 1, 2}, {1.0, 2.0, 3.0}}, {2, {4, 5}, {1.0, 2.0}}};
  model.constant = 12.5;
  model.sense = -1;
  // A matrix with room between its columns is sent without it.
  const int cols[] = {0, 7};
  const double coefs[] = {2.0, -3.0};
  model.matrix.appendRow(2, cols, coefs);
  model.rowLower.push_back(-COIN_DBL_MAX);
  model.rowUpper.push_back(4.0);
  Settings settings;
  settings.timeLimit = 12.0;
  settings.solutionTimeLimit = 3.0;
  settings.nodeLimit = 40;
  settings.cutoff = -17.0;
  settings.presolve = false;
  settings.checkTimeIntervalMs = 25;
  settings.basisCols = std::vector<int>{1, 0, 2};
  settings.priorities = {3, 1, 2};
  settings.mipStarts = {std::vector<double>(3, std::nan("")), {1.0, 0.0, 1.0}};
  xprs_engine::Listeners listeners = allListeners();
  listeners.outputLog = 3;

  const std::optional<xprs_engine::MipJobInput> decoded = xprs_engine::decodeMipJob(
      xprs_engine::encodeMipJob(model, settings, listeners, true, xprs_engine::SearchFault::Crash));
  ASSERT_TRUE(decoded);
  const ColumnModel& m = decoded->model;
  EXPECT_EQ(m.ncols, model.ncols);
  EXPECT_EQ(m.nrows, model.nrows);
  ASSERT_EQ(m.rangePairs.size(), 1u);
  EXPECT_EQ(m.rangePairs[0].upperRow, 4);
  EXPECT_EQ(m.colLower, model.colLower);
  EXPECT_EQ(m.colUpper, model.colUpper);
  EXPECT_EQ(m.rowLower, model.rowLower);
  EXPECT_EQ(m.rowUpper, model.rowUpper);
  EXPECT_EQ(m.integer, model.integer);
  EXPECT_EQ(m.objective, model.objective);
  EXPECT_TRUE(m.matrix.isEquivalent(model.matrix));
  EXPECT_TRUE(m.matrix.isColOrdered());
  ASSERT_EQ(m.semiContinuous.size(), 1u);
  EXPECT_EQ(m.semiContinuous[0].upper, 8.0);
  ASSERT_EQ(m.sets.size(), 2u);
  EXPECT_EQ(m.sets[1].type, 2);
  EXPECT_EQ(m.sets[0].cols, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m.sets[0].weights, (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(m.constant, 12.5);
  EXPECT_EQ(m.sense, -1);
  EXPECT_FALSE(m.hasQuadratic());

  const Settings& s = decoded->settings;
  EXPECT_EQ(s.timeLimit, 12.0);
  EXPECT_EQ(s.solutionTimeLimit, 3.0);
  EXPECT_EQ(s.nodeLimit, 40);
  EXPECT_EQ(s.cutoff, -17.0);
  EXPECT_FALSE(s.presolve);
  EXPECT_TRUE(s.heuristics);
  EXPECT_EQ(s.checkTimeIntervalMs, 25);
  EXPECT_FALSE(s.basisRows);
  EXPECT_EQ(s.basisCols, settings.basisCols);
  EXPECT_EQ(s.priorities, settings.priorities);
  ASSERT_EQ(s.mipStarts.size(), 2u);
  EXPECT_TRUE(std::isnan(s.mipStarts[0][1]));
  EXPECT_EQ(s.mipStarts[1], settings.mipStarts[1]);
  EXPECT_TRUE(decoded->listeners.checkTime);
  EXPECT_FALSE(decoded->listeners.optNode);
  EXPECT_EQ(decoded->listeners.outputLog, 3);
  EXPECT_EQ(decoded->fault, xprs_engine::SearchFault::Crash);
  EXPECT_TRUE(decoded->enumerates);

  Solved solved;
  solved.stop = Stop::NodeLimit;
  solved.found = Found::Feasible;
  solved.x = {1.0, 0.0, 2.5};
  solved.bestBound = -3.0;
  solved.nodes = 17;
  solved.iterations = 230;
  solved.failure = "why";
  const std::optional<Solved> back = xprs_engine::decodeSolved(xprs_engine::encodeSolved(solved));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->stop, Stop::NodeLimit);
  EXPECT_EQ(back->found, Found::Feasible);
  EXPECT_EQ(back->x, solved.x);
  EXPECT_EQ(back->bestBound, -3.0);
  EXPECT_EQ(back->nodes, 17);
  EXPECT_EQ(back->iterations, 230);
  EXPECT_EQ(back->failure, "why");
}

// Bytes cut short or of another kind are refused, never read past their end.
TEST(MipJobPayloadTest, BytesThatAreNotWholeAreRefused) {
  const std::string job = xprs_engine::encodeMipJob(p0033(), Settings{}, allListeners(), false,
                                                    xprs_engine::SearchFault::None);
  for (const std::size_t size : {std::size_t{0}, std::size_t{7}, job.size() / 2, job.size() - 1}) {
    EXPECT_FALSE(xprs_engine::decodeMipJob(job.substr(0, size))) << size;
  }
  xprs_impl::IntSol intSol;
  intSol.state.intAttribs[XPRS_ATTR_NODES] = 4;
  const std::vector<double> x = {1.0, 2.0};
  const std::string event = xprs_engine::encodeEvent(intSol, &x);
  EXPECT_FALSE(xprs_engine::decodeEvent(event.substr(0, event.size() - 1)));
  std::string unknownKind = event;
  unknownKind[0] = 99;
  EXPECT_FALSE(xprs_engine::decodeEvent(unknownKind));
  const std::optional<xprs_engine::SearchEvent> whole = xprs_engine::decodeEvent(event);
  ASSERT_TRUE(whole);
  EXPECT_EQ(std::get<xprs_impl::IntSol>(whole->event).state.intAttribs.at(XPRS_ATTR_NODES), 4);
  EXPECT_EQ(whole->x, x);
  EXPECT_FALSE(xprs_engine::decodeSolved(""));
  EXPECT_FALSE(xprs_engine::decodeAnswer("\1"));
}

class MipJobTest : public ::testing::Test {
 protected:
  Solved search(const Settings& settings, const xprs_engine::JobRunner& run = inThisProcess) {
    xprs_engine::Progress progress(events_, allListeners(), settings, model_);
    Solved solved = xprs_engine::searchWith(run, model_, settings, progress);
    incumbents_ = progress.takeIncumbents();
    return solved;
  }

  ColumnModel model_ = p0033();
  Recorded events_;
  std::vector<std::vector<double>> incumbents_;
};

// Each integer solution reaches the caller's thread with its x and the attributes its callbacks
// read, then goes to the pools; the log comes as messages; the run keeps every incumbent, for an
// enumeration's next search.
TEST_F(MipJobTest, EventsReachTheCallerInOrderWithWhatTheirCallbacksRead) {
  const Solved solved = search(Settings{});
  EXPECT_EQ(solved.stop, Stop::Normal);
  EXPECT_EQ(solved.found, Found::Optimal);
  EXPECT_NEAR(objectiveAt(model_, solved.x), kP0033Optimum, 1e-6);
  ASSERT_TRUE(solved.bestBound);
  EXPECT_NEAR(*solved.bestBound, kP0033Optimum, 1e-6);

  std::vector<const Heard*> intSols;
  double lastObjective = std::numeric_limits<double>::max();
  for (std::size_t k = 0; k < events_.heard.size(); ++k) {
    const Heard& entry = events_.heard[k];
    EXPECT_EQ(entry.thread, std::this_thread::get_id());
    if (entry.kind != kindOf<xprs_impl::IntSol>()) {
      continue;
    }
    intSols.push_back(&entry);
    ASSERT_TRUE(entry.x);
    const double objective = entry.state.dblAttribs.at(XPRS_ATTR_CALLBACKOBJECTIVE);
    EXPECT_NEAR(objective, objectiveAt(model_, *entry.x), 1e-6);
    EXPECT_LT(objective, lastObjective);
    lastObjective = objective;
    EXPECT_EQ(entry.state.dblAttribs.count(XPRS_ATTR_BESTBOUND), 1u);
    // The pools hear of the same solution right after.
    ASSERT_LT(k + 1, events_.heard.size());
    EXPECT_EQ(events_.heard[k + 1].kind, kindOf<xprs_impl::Candidate>());
  }
  ASSERT_FALSE(intSols.empty());
  EXPECT_EQ(*intSols.back()->x, solved.x);
  ASSERT_EQ(incumbents_.size(), intSols.size());
  EXPECT_EQ(incumbents_.back(), solved.x);
  EXPECT_FALSE(messagesOf(events_).empty());
}

// A check-time answer that asks for a stop ends the search at once, as it ends a search in the
// caller's process.
TEST_F(MipJobTest, AnAnswerThatAsksForAStopEndsTheSearch) {
  events_.stopAfterCheckTimes = 3;
  const Solved solved = search(Settings{});
  EXPECT_EQ(solved.stop, Stop::Interrupted);
  EXPECT_EQ(events_.checkTimes, 3);
}

// A runner whose searches end as a test says, before or after the job ran in this process.
struct Scripted {
  explicit Scripted(std::vector<ChildOutcome> outcomes) : ends(std::move(outcomes)) {}

  std::vector<ChildOutcome> ends;  // one per search; Finished runs the job
  std::vector<Settings> settings;  // what each search was given
  std::vector<ChildLimits> limits;

  ChildOutcome operator()(JobKind kind, const std::string& input, const ChildLimits& given,
                          const JobReceiver& receiver) {
    const std::optional<xprs_engine::MipJobInput> job = xprs_engine::decodeMipJob(input);
    EXPECT_TRUE(job);
    settings.push_back(job->settings);
    limits.push_back(given);
    const ChildOutcome end = ends.at(settings.size() - 1);
    if (end.end == ChildEnd::Finished) {
      return inThisProcess(kind, input, given, receiver);
    }
    return end;
  }
};

TEST_F(MipJobTest, ASearchThatEndsAbnormallyIsTriedAgainWithoutPreprocessing) {
  Scripted runs({{ChildEnd::Crashed, "stopped on signal 6 (SIGABRT)"}, {ChildEnd::Finished, {}}});
  Settings settings;
  settings.timeLimit = 100.0;
  const Solved solved = search(settings, std::ref(runs));
  ASSERT_EQ(runs.settings.size(), 2u);
  EXPECT_TRUE(runs.settings[0].presolve);
  EXPECT_FALSE(runs.settings[1].presolve);
  EXPECT_LE(runs.settings[1].timeLimit, 100.0);
  EXPECT_GT(runs.settings[1].timeLimit, 50.0);
  EXPECT_EQ(solved.found, Found::Optimal);
  EXPECT_NEAR(objectiveAt(model_, solved.x), kP0033Optimum, 1e-6);
  const std::vector<std::string> messages = messagesOf(events_);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(),
            "Cbc's search stopped on signal 6 (SIGABRT); the engine searches again without "
            "preprocessing.");
  // The memory budget and the stop reach each search.
  EXPECT_EQ(runs.limits[0].memoryBytes, xprs_engine::mipBudget().memoryBytes);
  EXPECT_TRUE(runs.limits[1].askStop);
}

struct FailedCase {
  std::string what;
  bool presolve;
  std::vector<ChildOutcome> ends;
  std::string reason;
  bool withSet = false;  // a model that preprocessing skips
};

TEST_F(MipJobTest, WhereEverySearchEndsAbnormallyTheRunIsNotSolvedWithWhatBecameOfEach) {
  const std::vector<FailedCase> cases = {
      {"both searches",
       true,
       {{ChildEnd::Crashed, "stopped on signal 6 (SIGABRT)"},
        {ChildEnd::OutOfMemory, "went past its memory budget of 1024 MiB"}},
       "The engine could not solve the MIP: Cbc's search stopped on signal 6 (SIGABRT); the "
       "search without preprocessing went past its memory budget of 1024 MiB."},
      {"without preprocessing asked for",
       false,
       {{ChildEnd::Crashed, "stopped on signal 11 (SIGSEGV)"}},
       "The engine could not solve the MIP: Cbc's search stopped on signal 11 (SIGSEGV)."},
      {"a model that is not preprocessed",
       true,
       {{ChildEnd::Crashed, "stopped on signal 6 (SIGABRT)"}},
       "The engine could not solve the MIP: Cbc's search stopped on signal 6 (SIGABRT).",
       true},
  };
  for (const FailedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scripted runs(c.ends);
    model_.sets.clear();
    if (c.withSet) {
      model_.sets.push_back({1, {0, 1}, {1.0, 2.0}});
    }
    Settings settings;
    settings.presolve = c.presolve;
    const Solved solved = search(settings, std::ref(runs));
    EXPECT_EQ(runs.settings.size(), c.ends.size());
    EXPECT_EQ(solved.failure, c.reason);
    EXPECT_FALSE(solved.hasSolution());
  }
}

// A search the engine ended at the time limit or on an interrupt, before it told its outcome, is
// not tried again: the run stops as asked with the last solution the caller heard of.
TEST_F(MipJobTest, ASearchEndedByTheCallersLimitsIsNotTriedAgain) {
  for (const ChildEnd end : {ChildEnd::TimeLimit, ChildEnd::Interrupted}) {
    Scripted runs({{end, "reached the time limit"}});
    const Solved solved = search(Settings{}, std::ref(runs));
    EXPECT_EQ(runs.settings.size(), 1u);
    EXPECT_EQ(solved.stop, end == ChildEnd::TimeLimit ? Stop::TimeLimit : Stop::Interrupted);
    EXPECT_EQ(solved.found, Found::None);
    EXPECT_FALSE(solved.failure);
  }
}

}  // namespace
}  // namespace engine_mip_job

namespace engine_mip_job {
namespace {

struct IntSolHeard {
  std::thread::id thread;
  double callbackObjective = 0.0;
  double objectiveAtX = 0.0;
};

// Through the library, the search in the method worker: the integer solution callbacks run in the
// caller's thread, each reading the solution and its objective from its problem, and the run ends
// at the peer's optimum.
TEST(MipJobInWorkerTest, IntegerSolutionCallbacksRunInTheCallersThreadWithWhatTheyRead) {
  xprs_test::reset();
  ASSERT_EQ(XPRSinit(nullptr), 0);
  XPRSprob prob = nullptr;
  ASSERT_EQ(XPRScreateprob(&prob), 0);
  engine_test::loadMps(prob, engine_test::sampleFile("p0033.mps"));
  std::vector<IntSolHeard> heard;
  auto intSol = [](XPRSprob callbackProb, void* data) {
    IntSolHeard entry{std::this_thread::get_id()};
    XPRSgetdblattrib(callbackProb, XPRS_ATTR_CALLBACKOBJECTIVE, &entry.callbackObjective);
    std::vector<double> x(33);
    int status = 0;
    XPRSgetsolution(callbackProb, &status, x.data(), 0, 32);
    const ColumnModel model = p0033();
    entry.objectiveAtX = objectiveAt(model, x);
    static_cast<std::vector<IntSolHeard>*>(data)->push_back(entry);
  };
  ASSERT_EQ(XPRSaddcbintsol(prob, intSol, &heard, 0), 0);
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.sol, 1);
  EXPECT_NEAR(outcome.objective, kP0033Optimum, 1e-6);
  ASSERT_FALSE(heard.empty());
  for (const IntSolHeard& entry : heard) {
    EXPECT_EQ(entry.thread, std::this_thread::get_id());
    EXPECT_NEAR(entry.callbackObjective, entry.objectiveAtX, 1e-6);
  }
  EXPECT_NEAR(heard.back().callbackObjective, kP0033Optimum, 1e-6);
  XPRSdestroyprob(prob);
  xprs_test::reset();
}

}  // namespace
}  // namespace engine_mip_job
