/*
 * Tests for dvn::LinObjAdder, which turns batches of linear functions with a sense domain into
 * optimiser objectives. Each test builds a batch with support::ConstraintBatchBuilder over the
 * fixture's variables and runs the adder on the shared `data`. It then checks the optimiser calls
 * recorded in the xprs_test journal, the resulting model, and the objective count and presence
 * flags in `data`. Refused batches, a quadratic objective already present, and an unstarted
 * problem must each raise and leave no call, count, objective or held mutex behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adder_fixture.h"
#include "ezo/exception.h"
#include "ezo/opt/exception.h"

namespace loading_test {
namespace {

using support::ConstraintBatchBuilder;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;
using Part = ConstraintBatchBuilder::LinearPart;

// Every test starts with three variables and an empty journal, so only calls made by the adder
// under test are recorded.
class LinObjAdderTest : public AdderTest {
 protected:
  void SetUp() override {
    AdderTest::SetUp();
    addVariables(3);
    // Clearing after addVariables keeps the variable-adding calls out of every later journal
    // check.
    xprs_test::clearJournal();
  }

  // Builds one linear objective per part, each part being column indices, coefficients and a
  // constant, with senses as the domain types. The builder is returned unbuilt so callers can
  // still add weights, priorities, tolerances or other overrides.
  ConstraintBatchBuilder objectives(const std::vector<Part>& parts, std::vector<int> senses) {
    ConstraintBatchBuilder builder(Fn::kLinear, Dom::kSense);
    builder.linearParts(variableSpace(), parts).types(std::move(senses));
    return builder;
  }

  // (objective, control, value) of every objective control set, in call order.
  static std::vector<std::tuple<long long, long long, double>> objectiveControls() {
    std::vector<std::tuple<long long, long long, double>> set;
    for (const auto& call : xprs_test::journal()) {
      // Integer controls are widened to double so integer and real controls can be compared in one
      // ordered list.
      if (call.function == "XPRSsetobjintcontrol") {
        set.emplace_back(call.integer("objidx"), call.integer("control"),
                         static_cast<double>(call.integer("value")));
      } else if (call.function == "XPRSsetobjdblcontrol") {
        set.emplace_back(call.integer("objidx"), call.integer("control"), call.real("value"));
      }
    }
    return set;
  }
};

TEST_F(LinObjAdderTest, FirstBatchSetsTheSenseAndSignsTheWeights) {
  // Two objectives: 1·x0 + 2·x1 + 5 with sense 1, and 3·x2 with sense 0, so the first item's sense
  // becomes the problem's sense.
  auto batch = objectives({{{0, 1}, {1.0, 2.0}, 5.0}, {{2}, {3.0}, 0.0}}, {1, 0});
  batch.weights({1.0, 1.0}).priorities({2, 1}).absTolerances({0.5, 0.25}).relTolerances({0.1, 0.2});

  // A fresh problem gets objective indices 0 and 1.
  expectRange(dvn::LinObjAdder(data).add(batch.build()), 0, 2);

  // The sense is set once, from the first item, as maximise.
  const auto sense = xprs_test::calls("XPRSchgobjsense");
  ASSERT_EQ(sense.size(), 1u);
  EXPECT_EQ(sense[0].integer("sense"), XPRS_OBJ_MAXIMIZE);
  using C = std::tuple<long long, long long, double>;
  // Each objective gets four controls in this order, carrying its priority, weight, absolute
  // tolerance and relative tolerance. Objective 1 has sense 0 under a maximising problem, so its
  // weight 1.0 is sent as -1.0.
  EXPECT_EQ(objectiveControls(), (std::vector<C>{{0, 20001, 2},
                                                 {0, 20002, 1.0},
                                                 {0, 20003, 0.5},
                                                 {0, 20004, 0.1},
                                                 {1, 20001, 1},
                                                 {1, 20002, -1.0},
                                                 {1, 20003, 0.25},
                                                 {1, 20004, 0.2}}));
  const auto model = this->model();
  ASSERT_EQ(model.objectives.size(), 2u);
  // The constant sits at column -1, negated.
  EXPECT_EQ(model.objectives[0].negatedConstant, -5.0);
  // Coefficients are dense over all three columns, with zeros where the objective names no column.
  EXPECT_EQ(model.objectives[0].coefs, (std::vector<double>{1.0, 2.0, 0.0}));
  EXPECT_EQ(model.objectives[1].coefs, (std::vector<double>{0.0, 0.0, 3.0}));
  // After a successful batch the data reports an objective and counts both items.
  EXPECT_TRUE(data->hasObjective());
  EXPECT_EQ(data->linObjs->count, 2);
}

// A batch added after the first one must not reset the problem sense; it reads it back from the
// optimiser instead.
TEST_F(LinObjAdderTest, LaterBatchTakesTheProblemsSenseFromTheOptimiser) {
  dvn::LinObjAdder(data).add(objectives({{{0}, {1.0}, 0.0}}, {1}).weights({2.0}).build());
  // Clearing here leaves only the second batch's calls in the journal.
  xprs_test::clearJournal();

  // The second batch's senses are 1 and 0 under a maximising problem, so weight 4.0 of the sense-0
  // item is negated.
  auto second = objectives({{{1}, {1.0}, 0.0}, {{2}, {1.0}, 0.0}}, {1, 0}).weights({3.0, 4.0});
  expectRange(dvn::LinObjAdder(data).add(second.build()), 1, 2);

  // The sense is not changed again; one real-attribute read takes its place.
  EXPECT_EQ(xprs_test::callCount("XPRSchgobjsense"), 0u);
  EXPECT_EQ(xprs_test::callCount("XPRSgetdblattrib"), 1u);
  EXPECT_EQ(model().sense, XPRS_OBJ_MAXIMIZE);
  using C = std::tuple<long long, long long, double>;
  // Only weights were given, so each objective gets only the weight control, with objective 2's
  // weight signed by its differing sense.
  EXPECT_EQ(objectiveControls(), (std::vector<C>{{1, 20002, 3.0}, {2, 20002, -4.0}}));
}

// With no weights or other controls given, only an objective whose sense differs from the
// problem's receives a control.
TEST_F(LinObjAdderTest, WithoutControlsOnlyADifferingSenseIsMarked) {
  // Both items have sense 0, the same as the sense taken from the first item, so no control is
  // set.
  dvn::LinObjAdder(data).add(objectives({{{0}, {1.0}, 0.0}, {{1}, {1.0}, 0.0}}, {0, 0}).build());
  EXPECT_TRUE(objectiveControls().empty());

  // Maximising under a minimising problem: without a weight it would be minimised.
  dvn::LinObjAdder(data).add(objectives({{{2}, {1.0}, 0.0}}, {1}).build());
  using C = std::tuple<long long, long long, double>;
  // The sense-1 objective under a minimising problem gets weight -1.0 so that it is maximised.
  EXPECT_EQ(objectiveControls(), (std::vector<C>{{2, 20002, -1.0}}));
}

// Coefficients that name the same column more than once within one objective are added together
// before they reach the optimiser.
TEST_F(LinObjAdderTest, RepeatedColumnsOfOneObjectiveAreSummed) {
  // 2 x1 + 3 x1 - x0 + 1 x1 through the positions of (1, 1, 0, 1).
  dvn::LinObjAdder(data).add(objectives({{{1, 1, 0, 1}, {2.0, 3.0, -1.0, 1.0}, 0.0}}, {0}).build());
  // Each objective takes two calls: the first sets only column -1, which holds the constant, and
  // the second sets the coefficients.
  const auto calls = xprs_test::calls("XPRSchgobjn");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].ints("colind"), std::vector<int>{-1});
  // Columns keep the order in which they first appear: column 1 (2 + 3 + 1 = 6), then column 0
  // (-1).
  EXPECT_EQ(calls[1].ints("colind"), (std::vector<int>{1, 0}));
  EXPECT_EQ(calls[1].reals("objcoef"), (std::vector<double>{6.0, -1.0}));
  // In the dense model view the summed values land at their columns: column 0 gets -1, column 1
  // gets 6.
  EXPECT_EQ(model().objectives[0].coefs, (std::vector<double>{-1.0, 6.0, 0.0}));
}

// Repeated columns are summed objective by objective in one batch, over columns close together
// and far apart alike; no objective sees the columns of the one before.
TEST_F(LinObjAdderTest, RepeatedColumnsAreSummedPerObjectiveHoweverFarApart) {
  const int far = 3002;  // past 4 times the entries of its objective and some room
  // Adds 3000 more variables, so column indices 0 through 3002 exist and `far` is the last valid
  // column.
  addVariables(far - 2);
  xprs_test::clearJournal();
  // Summed results: objective 0 gives column 1 = 1 + 2 = 3 and column 0 = 3. Objective 1 gives
  // column 0 = 4 + 6 = 10, not 13, so objective 0's entries do not carry over. Objective 2 gives
  // columns 0 = 6, far = 5, 2 = 4. Objective 3 gives far = 7 + 9 = 16 and far - 1 = 8. Objective 4
  // gives column 2 = 0.75.
  auto batch = objectives({{{1, 1, 0}, {1.0, 2.0, 3.0}, 0.0},
                           {{0, 1, 0}, {4.0, 5.0, 6.0}, 0.0},
                           {{0, far, far, 2, 0}, {1.0, 2.0, 3.0, 4.0, 5.0}, 0.0},
                           {{far, far - 1, far}, {7.0, 8.0, 9.0}, 0.0},
                           {{2, 2}, {0.5, 0.25}, 0.0}},
                          {0, 0, 0, 0, 0});
  expectRange(dvn::LinObjAdder(data).add(batch.build()), 0, 5);

  const std::vector<std::vector<int>> columns{{1, 0}, {0, 1}, {0, far, 2}, {far, far - 1}, {2}};
  const std::vector<std::vector<double>> values{
      {3.0, 3.0}, {10.0, 5.0}, {6.0, 5.0, 4.0}, {16.0, 8.0}, {0.75}};
  const auto calls = xprs_test::calls("XPRSchgobjn");
  // Each objective takes one constant call and one entries call.
  ASSERT_EQ(calls.size(), 2 * columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    SCOPED_TRACE(i);
    // Odd-numbered calls carry the entries; even-numbered calls carry the constants.
    const auto& entries = calls[2 * i + 1];
    EXPECT_EQ(entries.integer("objidx"), static_cast<long long>(i));
    EXPECT_EQ(entries.ints("colind"), columns[i]);
    EXPECT_EQ(entries.reals("objcoef"), values[i]);
  }
}

TEST_F(LinObjAdderTest, ObjectiveWithoutCoefficientsPassesNoArrays) {
  // An objective over an empty variable vector with constant 2.0: it has no coefficients, only a
  // constant.
  auto batch = ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                   .symbols({support::variables(variableSpace(), {})})
                   .constants({2.0})
                   .types({0});
  dvn::LinObjAdder(data).add(batch.build());
  const auto calls = xprs_test::calls("XPRSchgobjn");
  ASSERT_EQ(calls.size(), 2u);
  // The entries call passes zero columns and a null index array rather than an empty one.
  EXPECT_EQ(calls[1].integer("ncols"), 0);
  EXPECT_TRUE(calls[1].isNull("colind"));
  EXPECT_EQ(model().objectives[0].negatedConstant, -2.0);
}

// Batches refused before the optimiser is called: the objective index set does not grow and no
// objective counts as present.
struct RefusedObjCase {
  // `what` selects the batch built by batchFor and names the test instance; `expected` is the full
  // message the exception must carry.
  const char* what;
  const char* expected;
};

// Each case is a batch the adder must refuse before any optimiser call, leaving the objective
// count at zero.
class RefusedObjTest : public LinObjAdderTest,
                       public ::testing::WithParamInterface<RefusedObjCase> {
 protected:
  // Each case starts from two valid single-column objectives and breaks one thing in it.
  ezo::opt::ConstraintContainer batchFor(const std::string& what) {
    const std::vector<Part> two = {{{0}, {1.0}, 0.0}, {{1}, {1.0}, 0.0}};
    // Sense 2 on the second item shows that every item's sense is checked, not just the first.
    if (what == "bad sense of a later item")
      return objectives(two, {0, 2}).build();
    if (what == "symbol of another space") {
      return objectives(two, {0, 0})
          .symbols({support::variables(variableSpace(), {0}), support::var(variableSpace(), 1)})
          .build();
    }
    // One weight for two objectives must be refused rather than applied to one of them.
    if (what == "short weights")
      return objectives(two, {0, 1}).weights({1.0}).build();
    // Three priorities for two objectives are refused just like too few.
    if (what == "long priorities")
      return objectives(two, {0, 1}).priorities({1, 2, 3}).build();
    // The second objective's coefficient vector has length 4 and sets index 3, past the three
    // variables.
    if (what == "index past the variables") {
      return objectives(two, {0, 0})
          .coefficients({support::denseVector({1.0}), support::sparseVector(4, {3}, {1.0})})
          .build();
    }
    if (what == "column past the problem") {
      // Objective 0 is fine; objective 1 names column 5 of a problem with three.
      return objectives(two, {0, 0})
          .symbols(
              {support::variables(variableSpace(), {0}), support::variables(variableSpace(), {5})})
          .build();
    }
    throw std::logic_error("unknown case");
  }
};

// After each refusal the adder must have made no optimiser call, added no objective, set no
// presence flag and released the mutex.
TEST_P(RefusedObjTest, NothingChanges) {
  const std::string text =
      raised<ezo::Exception>([&] { dvn::LinObjAdder(data).add(batchFor(GetParam().what)); });
  EXPECT_EQ(text, GetParam().expected);
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_EQ(data->linObjs->count, 0);
  EXPECT_FALSE(data->hasObjective());
  EXPECT_TRUE(mutexFree());
}

// NamedByWhat names each instance after its `what` text.
INSTANTIATE_TEST_SUITE_P(
    Batches, RefusedObjTest,
    ::testing::Values(
        RefusedObjCase{"bad sense of a later item", "Support Error: Domain type not supported."},
        RefusedObjCase{"symbol of another space", "Support Error: Input not supported"},
        RefusedObjCase{"short weights", "Support Error: Input not supported"},
        RefusedObjCase{"long priorities", "Support Error: Input not supported"},
        RefusedObjCase{"index past the variables", "Support Error: Input not supported"},
        RefusedObjCase{"column past the problem", "Support Error: Input not supported"}),
    NamedByWhat());

TEST_F(LinObjAdderTest, RefusedAfterAQuadraticObjective) {
  *data->quadObj = ezo::idx::lib::Range(0, 1);
  const auto batch = objectives({{{0}, {1.0}, 0.0}}, {0}).build();
  // When a quadratic objective already exists, any linear objective is refused with the
  // multiple-objectives message, and nothing is called or counted.
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { dvn::LinObjAdder(data).add(batch); }),
            "Support Error: Multiple objectives only supported with linear objectives.");
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_EQ(data->linObjs->count, 0);
}

// A fresh, never-started problem replaces the fixture's problem, so the adder must fail before
// recording any objective.
TEST_F(LinObjAdderTest, NotStartedLeavesNoObjectiveBehind) {
  data->xprob = std::make_shared<dvn::XpressProb>();
  const auto batch = objectives({{{0}, {1.0}, 0.0}}, {0}).build();
  // The message starts with an empty prefix before the colon.
  EXPECT_EQ(raised<ezo::Exception>([&] { dvn::LinObjAdder(data).add(batch); }),
            ": Requires model to be started first.");
  EXPECT_EQ(data->linObjs->count, 0);
  EXPECT_FALSE(data->hasObjective());
  EXPECT_TRUE(mutexFree());
}

}  // namespace
}  // namespace loading_test
