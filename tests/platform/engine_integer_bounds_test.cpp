// Integer columns whose bounds hold fractions: the engine rounds them inward before the search, so
// that a column with no whole number within its bounds makes the model infeasible (named in one
// info line) instead of ending the process on a Cbc assertion or printing a value outside its
// bounds. Expected outcomes come from cbc (and clp for the relaxations) on the same files; each
// file comes in its LP and its MPS form, read as dvnhost reads them.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "engine_fixture.h"

// A namespace of its own: the suite is built in unity batches, beside the host's tests.
namespace integer_bounds {
namespace {

using engine_test::dataFile;
using engine_test::kMip;
using engine_test::Messages;
using engine_test::recordMessages;

constexpr int kInfoMessage = 1;
constexpr int kMinimise = XPRS_OBJ_MINIMIZE;
constexpr int kMaximise = XPRS_OBJ_MAXIMIZE;

struct BoundsCase {
  std::string what;
  std::vector<std::string> files;  // forms of one model
  int sense;
  std::function<void(XPRSprob)> retype;  // column types beyond the file's
  std::optional<double> objective;       // none: infeasible
};

std::vector<std::string> forms(const std::string& stem) {
  return {dataFile(stem + ".lp"), dataFile(stem + ".mps")};
}

// Column 0, x, becomes a binary column; its bounds stay those of the file.
void binaryX(XPRSprob prob) {
  const int x = 0;
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &x, "B"), 0);
}

// Column 0, x, becomes semi-integer from the file's lower bound on.
void semiIntegerX(XPRSprob prob) {
  const int x = 0;
  const double lower = xprs_test::model(prob).columns.front().lb;
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &x, "R"), 0);
  ASSERT_EQ(XPRSchgglblimit(prob, 1, &x, &lower), 0);
}

std::vector<BoundsCase> boundsCases() {
  std::vector<BoundsCase> cases;
  // cbc <file> -solve and cbc <file> -max -solve, both forms: "Pre-processing says infeasible".
  for (const int sense : {kMinimise, kMaximise}) {
    cases.push_back({"x in [0.3, 0.6]", forms("int_fraction_low"), sense, nullptr, std::nullopt});
    cases.push_back({"x in [4.2, 4.9]", forms("int_fraction_high"), sense, nullptr, std::nullopt});
    cases.push_back({"x fixed at 1.5", forms("int_fixed_fraction"), sense, nullptr, std::nullopt});
    cases.push_back(
        {"x in [-0.7, -0.2]", forms("int_negative_fraction"), sense, nullptr, std::nullopt});
    cases.push_back(
        {"binary x in [0.3, 0.6]", forms("int_fraction_low"), sense, binaryX, std::nullopt});
  }
  // cbc int_fraction_rounds.lp / .mps -solve: "Objective value: -5.50000000", with -max:
  // "Objective value: 2.00000000" (x = 1, y in {-2, -1}, z in {2, 3}).
  cases.push_back({"x in [0.3, 1.6], y in [-2.5, -0.5], z in [1.2, 3.7], minimised",
                   forms("int_fraction_rounds"), kMinimise, nullptr, -5.5});
  cases.push_back({"x in [0.3, 1.6], y in [-2.5, -0.5], z in [1.2, 3.7], maximised",
                   forms("int_fraction_rounds"), kMaximise, nullptr, 2.0});
  // x is binary in [0.3, 1.6], so 1, as it is as an integer column.
  cases.push_back({"binary x in [0.3, 1.6], minimised", forms("int_fraction_rounds"), kMinimise,
                   binaryX, -5.5});
  cases.push_back(
      {"binary x in [0.3, 1.6], maximised", forms("int_fraction_rounds"), kMaximise, binaryX, 2.0});
  // cbc semiint.lp -solve: "Objective value: 3.00000000" (x = 3, not 2.5).
  cases.push_back(
      {"semi-integer x from 2.5 to 6.7", {dataFile("semiint.lp")}, kMinimise, semiIntegerX, 3.0});
  // cbc semiint_empty.lp -solve: "Objective value: 3.50000000" (x = 0, y = 0.7).
  cases.push_back({"semi-integer x from 2.3 to 2.7",
                   {dataFile("semiint_empty.lp")},
                   kMinimise,
                   semiIntegerX,
                   3.5});
  return cases;
}

// Every integer column of the solution holds a whole number within the column's stored bounds.
void expectWholeWithinBounds(XPRSprob prob) {
  const xprs_test::Model model = xprs_test::model(prob);
  const std::vector<double> x = engine_test::solution(prob, static_cast<int>(model.columns.size()));
  for (std::size_t j = 0; j < x.size(); ++j) {
    const xprs_test::Column& column = model.columns[j];
    if (column.type == 'C')
      continue;
    EXPECT_NEAR(x[j], std::round(x[j]), 1e-9) << "column " << j;
    // A semi-integer column may be 0 below its lower bound.
    if (column.type != 'R' || x[j] != 0.0) {
      EXPECT_GE(x[j], column.lb) << "column " << j;
    }
    EXPECT_LE(x[j], column.ub) << "column " << j;
  }
}

TEST(EngineIntegerBoundsTest, FractionalBoundsAreRoundedInwardBeforeTheSearch) {
  for (const BoundsCase& c : boundsCases()) {
    for (const std::string& file : c.files) {
      SCOPED_TRACE(c.what + (c.sense == kMaximise ? ", maximised, " : ", ") + file);
      XPRSprob prob = engine_test::freshProblem();
      engine_test::load(prob, file);
      ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_COLUMN, "x", 0, 0), 0);
      ASSERT_EQ(XPRSchgobjsense(prob, c.sense), 0);
      if (c.retype)
        c.retype(prob);
      Messages messages;
      recordMessages(prob, messages);

      const engine_test::Outcome outcome = engine_test::optimise(prob);
      EXPECT_EQ(outcome.returnCode, 0) << engine_test::lastErrorOf(prob);
      EXPECT_EQ(outcome.stop, 0);
      EXPECT_EQ(outcome.type, kMip);
      if (c.objective) {
        EXPECT_EQ(outcome.sol, 1);
        EXPECT_NEAR(outcome.objective, *c.objective, 1e-6);
        expectWholeWithinBounds(prob);
      } else {
        EXPECT_EQ(outcome.sol, 3);
        const std::pair<std::string, int> named{
            "The bounds of column x leave it no value; the model is infeasible.", kInfoMessage};
        EXPECT_EQ(std::count(messages.begin(), messages.end(), named), 1);
      }
    }
  }
  xprs_test::reset();
}

struct RelaxedCase {
  std::string stem;
  double minimum;  // clp <stem>.mps -solve, which leaves x continuous
  double maximum;  // clp <stem>.mps -max -solve
};

// The model an infeasible run leaves stays as loaded: with x continuous it solves to clp's optimum.
TEST(EngineIntegerBoundsTest, TheModelLeftByAnInfeasibleRunSolvesOnceTheColumnIsContinuous) {
  const std::vector<RelaxedCase> cases = {
      {"int_fraction_low", 1.0, 10.6},
      {"int_fraction_high", 4.2, 14.9},
      {"int_fixed_fraction", 1.5, 11.5},
      {"int_negative_fraction", 1.0, 9.8},
  };
  for (const RelaxedCase& c : cases) {
    for (const int sense : {kMinimise, kMaximise}) {
      SCOPED_TRACE(c.stem + (sense == kMaximise ? ", maximised" : ""));
      XPRSprob prob = engine_test::freshProblem();
      engine_test::loadMps(prob, dataFile(c.stem + ".mps"));
      ASSERT_EQ(XPRSchgobjsense(prob, sense), 0);
      EXPECT_EQ(engine_test::optimise(prob).sol, 3);

      const int x = 0;
      ASSERT_EQ(XPRSchgcoltype(prob, 1, &x, "C"), 0);
      const engine_test::Outcome relaxed = engine_test::optimise(prob);
      EXPECT_EQ(relaxed.sol, 1);
      EXPECT_NEAR(relaxed.objective, sense == kMinimise ? c.minimum : c.maximum, 1e-6);
    }
  }
  xprs_test::reset();
}

}  // namespace
}  // namespace integer_bounds
