// A MIP search's verdict of infeasible or unbounded stands only once confirmed without Cbc's
// preprocessing; an answer that fails the model's check leads to a search without it. First with
// scripted searches and relaxations, which show each path and what the steps are given; then on
// models where Cbc's own verdict is wrong, with optima from cbc on the same file or from the point
// a model is built around; then on random MIPs built around an integer point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/mip_verdict.h"
#include "engine_fixture.h"

namespace engine_mip_verdict {
namespace {

using xprs_engine::Found;
using xprs_engine::Settings;
using xprs_engine::Solved;
using xprs_engine::Stop;

// Keeps the messages and the other events a run fires.
class Events : public xprs_engine::RunEvents {
 public:
  void fire(const xprs_impl::Event& event) override {
    if (const auto* message = std::get_if<xprs_impl::Message>(&event)) {
      messages.push_back(message->text);
    } else {
      ++others;
    }
  }
  void fire(const xprs_impl::Event& event, const std::vector<double>&) override { fire(event); }
  bool stopRequested() const override { return false; }

  std::vector<std::string> messages;
  int others = 0;
};

Solved outcome(Found found, std::vector<double> x = {}) {
  Solved solved;
  solved.found = found;
  solved.x = std::move(x);
  solved.nodes = 2;
  solved.iterations = 3;
  return solved;
}

// A search that ran out of the time it was given, with the point it found, if any.
Solved outOfTime(std::vector<double> x = {}) {
  Solved solved = outcome(x.empty() ? Found::None : Found::Feasible, std::move(x));
  solved.stop = Stop::TimeLimit;
  return solved;
}

Solved failed(std::string reason) {
  Solved solved;
  solved.failure = std::move(reason);
  solved.nodes = 2;
  solved.iterations = 3;
  return solved;
}

// One step the confirmation took, and what it was given: 'S' a search, 'C' a search without cuts,
// 'P' a search for any point (without cuts, its objective left out), 'R' the relaxation.
struct Step {
  char kind;
  bool presolve;
  int nodeLimit;
};

// min x0 + x1 over two integer columns; the scripts decide every outcome.
xprs_engine::ColumnModel twoColumns() {
  xprs_engine::ColumnModel model;
  model.ncols = 2;
  model.colLower = {0.0, 0.0};
  model.colUpper = {10.0, 10.0};
  model.integer = {1, 1};
  model.objective = {1.0, 1.0};
  model.matrix.setDimensions(0, 2);
  return model;
}

// Answers each search with the next scripted outcome and tells a message through its progress,
// which the caller hears only from searches that answer for the model.
class Script {
 public:
  Script(std::deque<Solved> searches, std::optional<Solved> relaxation)
      : searches_(std::move(searches)), relaxation_(std::move(relaxation)) {}

  xprs_engine::MipRun run(Events& events) {
    xprs_engine::Listeners listeners;
    listeners.messages = true;
    return {[this](const xprs_engine::ColumnModel& model, const Settings& settings,
                   xprs_engine::Progress& progress) {
              const bool leftOut = std::all_of(model.objective.begin(), model.objective.end(),
                                               [](double c) { return c == 0.0; });
              const char kind = leftOut && !settings.cuts ? 'P' : (settings.cuts ? 'S' : 'C');
              steps.push_back({kind, settings.presolve, settings.nodeLimit});
              progress.message("searched", 'I');
              EXPECT_FALSE(searches_.empty());
              Solved next = searches_.front();
              searches_.pop_front();
              return next;
            },
            [this](xprs_engine::ColumnModel&, const Settings& settings, xprs_engine::Progress&) {
              steps.push_back({'R', settings.presolve, settings.nodeLimit});
              EXPECT_TRUE(relaxation_.has_value());
              return *relaxation_;
            },
            events, listeners};
  }

  std::vector<Step> steps;

 private:
  std::deque<Solved> searches_;
  std::optional<Solved> relaxation_;
};

struct VerdictCase {
  const char* name;
  bool presolve;
  bool sets;
  std::deque<Solved> searches;  // the first, then those the confirmation runs
  std::optional<Solved> relaxation;
  Found found;
  std::vector<double> x;
  std::optional<std::string> failure;  // the start of the reason
  std::string steps;                   // as Step's kinds
};

class MipVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(MipVerdictTest, AVerdictStandsOnlyOnceConfirmed) {
  const VerdictCase& c = GetParam();
  xprs_engine::ColumnModel model = twoColumns();
  if (c.sets) {
    model.sets = {{1, {0, 1}, {1.0, 2.0}}};
  }
  Settings settings;
  settings.presolve = c.presolve;
  Events events;
  Script script(c.searches, c.relaxation);
  xprs_engine::Listeners listeners;
  listeners.messages = true;
  xprs_engine::Progress progress(events, listeners, settings, model);
  const Solved solved =
      xprs_engine::solveMipConfirmed(script.run(events), model, settings, progress);
  EXPECT_EQ(solved.found, c.found);
  EXPECT_EQ(solved.x, c.x);
  ASSERT_EQ(solved.failure.has_value(), c.failure.has_value()) << solved.failure.value_or("");
  if (c.failure) {
    EXPECT_EQ(solved.failure->rfind(*c.failure, 0), 0u) << *solved.failure;
  }
  std::string kinds;
  for (const Step& step : script.steps) {
    kinds += step.kind;
  }
  EXPECT_EQ(kinds, c.steps);
  // Every search after the first runs without preprocessing; the caller hears nothing of a search
  // for any point.
  int heard = 0;
  for (std::size_t k = 0; k < script.steps.size(); ++k) {
    const Step& step = script.steps[k];
    if (k > 0 && step.kind != 'R') {
      EXPECT_FALSE(step.presolve);
    }
    heard += step.kind == 'S' || step.kind == 'C' ? 1 : 0;
  }
  EXPECT_EQ(std::count(events.messages.begin(), events.messages.end(), "searched"), heard);
  // The nodes and iterations of every step add up.
  EXPECT_EQ(solved.nodes, 2 * static_cast<int>(script.steps.size()));
  EXPECT_EQ(solved.iterations, 3 * static_cast<int>(script.steps.size()));
}

const std::vector<double> kPoint = {1.0, 2.0};

INSTANTIATE_TEST_SUITE_P(
    Paths, MipVerdictTest,
    ::testing::Values(
        VerdictCase{"infeasibleRelaxationProvesInfeasible",
                    true,
                    false,
                    {outcome(Found::Infeasible)},
                    outcome(Found::Infeasible),
                    Found::Infeasible,
                    {},
                    std::nullopt,
                    "SR"},
        // Cbc's root LP called 7 x0 = 511, x1 >= 0 at cost -1 infeasible.
        VerdictCase{"unboundedRelaxationWithAnIntegerPointIsUnbounded",
                    true,
                    false,
                    {outcome(Found::Infeasible), outcome(Found::Optimal, kPoint)},
                    outcome(Found::Unbounded),
                    Found::Unbounded,
                    {},
                    std::nullopt,
                    "SRP"},
        VerdictCase{"unboundedRelaxationWithoutAnIntegerPointIsInfeasible",
                    false,
                    false,
                    {outcome(Found::Unbounded), outcome(Found::Infeasible)},
                    outcome(Found::Unbounded),
                    Found::Infeasible,
                    {},
                    std::nullopt,
                    "SRP"},
        VerdictCase{"unboundedWithThePointTheSearchFound",
                    true,
                    false,
                    {outcome(Found::Unbounded, kPoint)},
                    outcome(Found::Unbounded),
                    Found::Unbounded,
                    {},
                    std::nullopt,
                    "SR"},
        VerdictCase{"setsMayBoundWhatTheRelaxationDoesNot",
                    true,
                    true,
                    {outcome(Found::Unbounded, kPoint)},
                    outcome(Found::Unbounded),
                    Found::None,
                    {},
                    "The model's LP relaxation is unbounded; the engine cannot prove",
                    "SR"},
        VerdictCase{"preprocessingsInfeasibleIsSearchedAgainWithoutIt",
                    true,
                    false,
                    {outcome(Found::Infeasible), outcome(Found::Optimal, kPoint)},
                    outcome(Found::Optimal),
                    Found::Optimal,
                    kPoint,
                    std::nullopt,
                    "SRS"},
        VerdictCase{"infeasibleOnceASearchWithoutCutsFindsNoPoint",
                    false,
                    false,
                    {outcome(Found::Infeasible), outcome(Found::Infeasible)},
                    outcome(Found::Optimal),
                    Found::Infeasible,
                    {},
                    std::nullopt,
                    "SRC"},
        // The caller set no time limit: the search without cuts ran out of its own.
        VerdictCase{"infeasibleOnceASearchWithoutCutsRunsOutOfTime",
                    false,
                    false,
                    {outcome(Found::Infeasible), outOfTime()},
                    outcome(Found::Optimal),
                    Found::Infeasible,
                    {},
                    std::nullopt,
                    "SRC"},
        VerdictCase{"aPointOfASearchWithoutCutsThatRanOutOfTime",
                    false,
                    false,
                    {outcome(Found::Infeasible), outOfTime(kPoint)},
                    outcome(Found::Optimal),
                    Found::Feasible,
                    kPoint,
                    std::nullopt,
                    "SRC"},
        VerdictCase{"noIntegerPointInTheTimeOfItsOwn",
                    false,
                    false,
                    {outcome(Found::Unbounded), outOfTime()},
                    outcome(Found::Unbounded),
                    Found::None,
                    {},
                    "The model's LP relaxation is unbounded, and the search for any integer point "
                    "found none in 10 seconds",
                    "SRP"},
        // Cbc's cuts cut off the only points of some badly scaled models.
        VerdictCase{"aSearchWithoutCutsFindsThePointsCutsCutOff",
                    true,
                    false,
                    {outcome(Found::Infeasible), outcome(Found::Infeasible),
                     outcome(Found::Optimal, kPoint)},
                    outcome(Found::Optimal),
                    Found::Optimal,
                    kPoint,
                    std::nullopt,
                    "SRSC"},
        // The point the search found holds: the model is not infeasible.
        VerdictCase{"aPointUnderInfeasibleIsAFeasibleSolution",
                    true,
                    false,
                    {outcome(Found::Infeasible, kPoint), outcome(Found::Infeasible)},
                    std::nullopt,
                    Found::Feasible,
                    kPoint,
                    std::nullopt,
                    "SS"},
        VerdictCase{
            "aFailedAnswerIsSearchedAgainWithoutPreprocessing",
            true,
            false,
            {failed("The best solution the search found fails"), outcome(Found::Optimal, kPoint)},
            std::nullopt,
            Found::Optimal,
            kPoint,
            std::nullopt,
            "SS"},
        VerdictCase{"aFailedAnswerWithoutPreprocessingStays",
                    false,
                    false,
                    {failed("The best solution the search found fails")},
                    std::nullopt,
                    Found::None,
                    {},
                    "The best solution the search found fails",
                    "S"},
        VerdictCase{"unboundedWithABoundedRelaxationIsSearchedAgain",
                    true,
                    false,
                    {outcome(Found::Unbounded, kPoint), outcome(Found::Optimal, kPoint)},
                    outcome(Found::Optimal),
                    Found::Optimal,
                    kPoint,
                    std::nullopt,
                    "SRS"},
        VerdictCase{"unboundedWithABoundedRelaxationIsNotSettled",
                    true,
                    false,
                    {outcome(Found::Unbounded), outcome(Found::Unbounded)},
                    outcome(Found::Optimal),
                    Found::None,
                    {},
                    "The search found the model unbounded, but its LP relaxation is not",
                    "SRS"},
        VerdictCase{"anOptimumNeedsNoConfirmation",
                    true,
                    false,
                    {outcome(Found::Optimal, kPoint)},
                    std::nullopt,
                    Found::Optimal,
                    kPoint,
                    std::nullopt,
                    "S"}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// The steps share the caller's node limit: each has what the ones before left of it, and none
// starts once it is used up.
TEST(MipVerdictLimits, StepsShareTheNodeLimit) {
  xprs_engine::ColumnModel model = twoColumns();
  Settings settings;
  settings.nodeLimit = 5;
  Events events;
  xprs_engine::Listeners listeners;
  xprs_engine::Progress progress(events, listeners, settings, model);
  Script left({outcome(Found::Infeasible), outcome(Found::Optimal, kPoint)},
              outcome(Found::Optimal));
  const Solved searched =
      xprs_engine::solveMipConfirmed(left.run(events), model, settings, progress);
  ASSERT_EQ(left.steps.size(), 3u);
  EXPECT_EQ(left.steps[1].nodeLimit, 3);
  EXPECT_EQ(left.steps[2].nodeLimit, 1);
  EXPECT_EQ(searched.found, Found::Optimal);

  Solved allNodes = outcome(Found::Infeasible);
  allNodes.nodes = 5;
  Script usedUp({allNodes}, std::nullopt);
  const Solved stopped =
      xprs_engine::solveMipConfirmed(usedUp.run(events), model, settings, progress);
  EXPECT_EQ(usedUp.steps.size(), 1u);
  EXPECT_EQ(stopped.stop, Stop::NodeLimit);
  EXPECT_EQ(stopped.found, Found::None);
  EXPECT_TRUE(stopped.x.empty());
}

// Through the library on models where Cbc alone gives a wrong verdict, crashes or ends without an
// answer the check accepts.
struct ModelCase {
  const char* name;
  const char* file;
  int sol;
  std::optional<double> objective;
};

class MipVerdictModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(MipVerdictModelTest, TheVerdictIsTheModels) {
  const ModelCase& c = GetParam();
  XPRSprob prob = engine_test::freshProblem();
  engine_test::load(prob, engine_test::dataFile(c.file));
  const engine_test::Outcome outcome = engine_test::optimise(prob);
  EXPECT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
  EXPECT_EQ(outcome.stop, 0);
  EXPECT_EQ(outcome.sol, c.sol);
  if (c.objective) {
    EXPECT_TRUE(engine_test::near(*c.objective, outcome.objective)) << outcome.objective;
  }
  // A verdict of infeasible or unbounded comes without values.
  int status = -1;
  ASSERT_EQ(XPRSgetsolution(prob, &status, nullptr, 0, 0), 0);
  EXPECT_EQ(status != 0, c.objective.has_value());
  xprs_test::reset();
}

constexpr int kOptimal = 1;
constexpr int kInfeasible = 3;
constexpr int kUnbounded = 4;

INSTANTIATE_TEST_SUITE_P(
    Models, MipVerdictModelTest,
    ::testing::Values(
        // x0 = 73, x1 without bound: built to be unbounded; cbc calls it infeasible.
        ModelCase{"relaxationUnbounded", "mip_relaxation_unbounded.lp", kUnbounded, std::nullopt},
        // No integer point: infeasible by construction, whatever the relaxation.
        ModelCase{"parityUnboundedRelaxation", "mip_parity_unbounded_relaxation.lp", kInfeasible,
                  std::nullopt},
        // cbc mip_badly_scaled_equalities.lp preprocess off solve: "Objective value: -62.32";
        // the point the model is built around has that objective.
        ModelCase{"badlyScaledEqualities", "mip_badly_scaled_equalities.lp", kOptimal, -62.32},
        // cbc mip_mapped_back_fails.lp preprocess off solve: "Objective value: -106.60571429"
        ModelCase{"mappedBackPointFails", "mip_mapped_back_fails.lp", kOptimal, -106.6057142857},
        // cbc mip_cuts_cut_off_point.lp preprocess off probing off solve: "Objective value:
        // 199.65200000", the objective of the point it is built around; cbc alone: infeasible.
        ModelCase{"cutsCutOffThePoint", "mip_cuts_cut_off_point.lp", kOptimal, 199.652},
        // cbc mip_free_integers_unbounded.lp solve: "Problem is unbounded"
        ModelCase{"freeIntegersUnbounded", "mip_free_integers_unbounded.lp", kUnbounded,
                  std::nullopt},
        // cbc mip_heuristic_at_infinity.lp solve: "Objective value: -134.00000000"
        ModelCase{"heuristicPointAtInfinity", "mip_heuristic_at_infinity.lp", kOptimal, -134.0},
        // cbc asserts on this one; one member non-zero: (1, 0, 0), (0, -1, 0) or (0, 0, -1).
        ModelCase{"sos1WithNegativeMembers", "sos1_negative.mps", kOptimal, -1.0},
        // cbc sos2_negative.mps solve: "Objective value: -2.00000000"
        ModelCase{"sos2WithNegativeMembers", "sos2_negative.mps", kOptimal, -2.0}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

// What a run tells: no warning that there are no integer columns where preprocessing fixed them
// all, and an infinite bound named as such where the mapped-back point fails its row.
TEST(MipVerdictMessages, TellWhatTheModelHas) {
  XPRSprob prob = engine_test::freshProblem();
  engine_test::Messages messages;
  engine_test::recordMessages(prob, messages);
  engine_test::load(prob, std::string(DVN_TEST_DATA_DIR) + "/../../examples/plant.lp");
  ASSERT_EQ(engine_test::optimise(prob).sol, kOptimal);
  for (const auto& [text, type] : messages) {
    EXPECT_EQ(text.find("No integer variables"), std::string::npos) << text;
  }

  prob = engine_test::freshProblem();
  messages.clear();
  engine_test::recordMessages(prob, messages);
  engine_test::load(prob, engine_test::dataFile("mip_mapped_back_fails.lp"));
  ASSERT_EQ(engine_test::optimise(prob).sol, kOptimal);
  const auto told = std::find_if(messages.begin(), messages.end(), [](const auto& message) {
    return message.first.find("fails the model's conditions") != std::string::npos;
  });
  ASSERT_NE(told, messages.end());
  EXPECT_NE(told->first.find("outside its bounds -infinity to 151.136."), std::string::npos)
      << told->first;
  EXPECT_NE(told->first.find("The search runs again without Cbc's preprocessing."),
            std::string::npos)
      << told->first;
  xprs_test::reset();
}

// A random MIP around an integer point (continuous columns at thousandths): rows of small
// integers or badly scaled ones (1e5 to 1e9, four digits), columns bounded or free.
struct RandomMip {
  std::vector<double> cost, lower, upper, point;
  std::vector<char> integer;
  std::vector<std::vector<double>> rows;
  std::vector<char> sense;
  std::vector<double> rhs;
};

RandomMip randomMip(std::mt19937& random, bool scaled) {
  std::uniform_int_distribution<int> ncols(2, 5), nrows(1, 3), small(-9, 9), value(-5, 20);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  RandomMip mip;
  const int n = ncols(random);
  for (int j = 0; j < n; ++j) {
    const bool integer = unit(random) < 0.7;
    const double x =
        integer ? value(random) : std::round(1000.0 * (value(random) + unit(random))) / 1000.0;
    mip.integer.push_back(integer ? 1 : 0);
    mip.point.push_back(x);
    // Integer columns stay bounded, so that every search ends; continuous ones may be free.
    mip.lower.push_back(!integer && unit(random) < 0.3 ? -1e20 : x - std::floor(5 * unit(random)));
    mip.upper.push_back(!integer && unit(random) < 0.3 ? 1e20 : x + std::floor(8 * unit(random)));
    mip.cost.push_back(small(random));
  }
  const int m = nrows(random);
  for (int i = 0; i < m; ++i) {
    std::vector<double> row;
    double activity = 0.0;
    for (int j = 0; j < n; ++j) {
      double coef = unit(random) < 0.8 ? small(random) : 0.0;
      if (scaled && coef != 0.0) {
        const double magnitude = std::pow(10.0, 5.0 + 4.0 * unit(random));
        const double digits = std::pow(10.0, std::floor(std::log10(magnitude)) - 3);
        coef = (coef > 0 ? 1 : -1) * std::round(magnitude / digits) * digits;
      }
      row.push_back(coef);
      activity += coef * mip.point[static_cast<std::size_t>(j)];
    }
    const char sense = "ELGE"[random() % 4];
    const double slack = unit(random) < 0.5 ? 0.0 : 10 * unit(random);
    mip.rows.push_back(std::move(row));
    mip.sense.push_back(sense);
    mip.rhs.push_back(sense == 'L' ? activity + slack : sense == 'G' ? activity - slack : activity);
  }
  return mip;
}

void loadRandomMip(XPRSprob prob, const RandomMip& mip) {
  const int n = static_cast<int>(mip.cost.size());
  ASSERT_EQ(XPRSaddcols64(prob, n, 0, mip.cost.data(), nullptr, nullptr, nullptr, mip.lower.data(),
                          mip.upper.data()),
            0);
  std::vector<xprs_int64_t> starts;
  std::vector<int> cols;
  std::vector<double> coefs;
  for (const auto& row : mip.rows) {
    starts.push_back(static_cast<xprs_int64_t>(cols.size()));
    for (int j = 0; j < n; ++j) {
      if (row[static_cast<std::size_t>(j)] != 0.0) {
        cols.push_back(j);
        coefs.push_back(row[static_cast<std::size_t>(j)]);
      }
    }
  }
  ASSERT_EQ(XPRSaddrows64(prob, static_cast<int>(mip.rows.size()),
                          static_cast<xprs_int64_t>(cols.size()), mip.sense.data(), mip.rhs.data(),
                          nullptr, starts.data(), cols.data(), coefs.data()),
            0);
  for (int j = 0; j < n; ++j) {
    if (mip.integer[static_cast<std::size_t>(j)] != 0) {
      ASSERT_EQ(XPRSchgcoltype(prob, 1, &j, "I"), 0);
    }
  }
}

// No model with an integer point is called infeasible, and an optimum is no worse than the point.
TEST(MipVerdictProperty, ModelsBuiltAroundAPointAreNeverInfeasible) {
  // Some of these models make the root LP's presolve leak in CoinUtils (presolve_dupmajor), which
  // the suite's leak checker is told of (engine_lp_verdicts_test.cpp).
  std::mt19937 random(20261216);
  constexpr int kModels = 300;
  for (int k = 0; k < kModels; ++k) {
    const RandomMip mip = randomMip(random, k % 2 == 1);
    SCOPED_TRACE("model " + std::to_string(k));
    XPRSprob prob = engine_test::freshProblem();
    loadRandomMip(prob, mip);
    const engine_test::Outcome outcome = engine_test::optimise(prob);
    ASSERT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
    EXPECT_NE(outcome.sol, kInfeasible);
    if (outcome.sol == kOptimal) {
      double atPoint = 0.0;
      for (std::size_t j = 0; j < mip.cost.size(); ++j) {
        atPoint += mip.cost[j] * mip.point[j];
      }
      EXPECT_LE(outcome.objective, atPoint + 1e-6 * std::max(1.0, std::abs(atPoint)));
    }
  }
  xprs_test::reset();
}

}  // namespace
}  // namespace engine_mip_verdict
