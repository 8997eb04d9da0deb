/*
 * Drives the loading adders into optimiser failures and into a problem that was never started, and
 * checks what remains afterwards. AdderFailureTest fails one named library call on its nth
 * occurrence in a batch. It expects the exception text to carry code 32, the injected text and the
 * function, the mutex to be free, and the next batch to work. For objectives it also checks how
 * many objectives of the failed batch count as present, and that a following batch writes only its
 * own slot. NotStartedTest gives each adder a fresh Data with an unstarted problem and expects the
 * plain start refusal, no library call, and every count at zero.
 */
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "adder_fixture.h"
#include "dvn/xpress/xpress_exception.h"
#include "ezo/opt/exception.h"
#include "support/expression_evaluation.h"

namespace loading_test {
namespace {

using support::ConstraintBatchBuilder;
using support::VariableBatchBuilder;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;

enum class Adder { kVariables, kRows, kObjectives };

// Used only to build readable test names. The empty string is reached only for a value outside the
// enum.
std::string adderName(Adder adder) {
  switch (adder) {
    case Adder::kVariables:
      return "variables";
    case Adder::kRows:
      return "rows";
    case Adder::kObjectives:
      return "objectives";
  }
  return "";
}

// One optimiser call an adder makes, made to fail on its nth occurrence within one batch.
struct FailureCase {
  Adder adder;
  const char* function;
  // Occurrence of function within the batch that fails, counted from 1.
  int nth;
  // Objectives of the failed batch that count as present: those it had begun to write.
  int counted = 0;
};

class AdderFailureTest : public AdderTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void SetUp() override {
    AdderTest::SetUp();
    // Two columns, so every batch can refer to variables 0 and 1.
    addVariables(2);
    // A first objective, so that an objective batch also reads the problem's sense.
    if (GetParam().function == std::string("XPRSgetdblattrib")) {
      addBatch();
    }
    // Counts are taken after setup, so each case's expectation is relative to what already exists.
    objectivesBefore = data->linObjs->count;
    // The journal then holds only calls made by the batch under test.
    xprs_test::clearJournal();
  }

  int objectivesBefore = 0;

  // A batch of the adder's kind that makes every call of the case once or more.
  void addBatch() {
    const auto space = variableSpace();
    switch (GetParam().adder) {
      case Adder::kVariables:
        dvn::VarAdder(data).add(
            VariableBatchBuilder::continuous(2, 1.0, 5.0).types({2, 3}).names({"s", "r"}).build());
        return;
      case Adder::kRows:
        dvn::LinConstrAdder(data).add(ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
                                          .linearParts(space, {{{0, 1}, {1.0, 1.0}, -1.0}})
                                          .types({1})
                                          .names({"cap"})
                                          .build());
        return;
      case Adder::kObjectives:
        // Two objectives with priorities, weights and names, so the batch makes every objective
        // call several times, up to four XPRSchgobjn calls.
        dvn::LinObjAdder(data).add(ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                                       .linearParts(space, {{{0}, {1.0}, 0.0}, {{1}, {2.0}, 0.0}})
                                       .types({0, 1})
                                       .priorities({1, 0})
                                       .weights({1.0, 1.0})
                                       .names({"a", "b"})
                                       .build());
        return;
    }
  }
};

TEST_P(AdderFailureTest, NamedInTheExceptionAndTheNextBatchWorks) {
  const FailureCase& c = GetParam();
  xprs_test::injectFailure(c.function, c.nth, 32, "injected failure");
  std::string text;
  try {
    addBatch();
  } catch (const dvn::XpressException& e) {
    text = e.what();
  }
  // text stays empty if nothing is thrown, so the comparison fails; other exception types
  // propagate.
  EXPECT_EQ(text, std::string("Xpress (32): injected failure [Trace: ") + c.function + "]");
  // The adder must release its lock even when an optimiser call throws.
  EXPECT_TRUE(mutexFree());
  // For variables and rows, it is enough that the same batch goes through afterwards.
  if (c.adder != Adder::kObjectives) {
    addBatch();
    return;
  }
  // A different batch follows the objectives the failed one began, and writes only its own.
  const int next = objectivesBefore + c.counted;
  EXPECT_EQ(data->linObjs->count, next);
  const auto before = model().objectives;
  expectRange(dvn::LinObjAdder(data).add(ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                                             .linearParts(variableSpace(), {{{1}, {9.0}, 0.0}})
                                             .types({0})
                                             .build()),
              next, 1);
  const auto after = model().objectives;
  // Only column 1 has a coefficient, so the new objective reads {0.0, 9.0}.
  EXPECT_EQ(after.at(static_cast<std::size_t>(next)).coefs, (std::vector<double>{0.0, 9.0}));
  // Objectives below next must keep their coefficients and constants exactly.
  for (std::size_t k = 0; k < static_cast<std::size_t>(next); ++k) {
    EXPECT_EQ(after.at(k).coefs, before.at(k).coefs) << "objective " << k;
    EXPECT_EQ(after.at(k).negatedConstant, before.at(k).negatedConstant) << "objective " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AdderFailureTest,
    ::testing::Values(FailureCase{Adder::kVariables, "XPRSaddcols64", 1},
                      FailureCase{Adder::kVariables, "XPRSgetintcontrol", 1},
                      FailureCase{Adder::kVariables, "XPRSaddnames", 2},
                      FailureCase{Adder::kVariables, "XPRSchgcoltype", 2},
                      FailureCase{Adder::kVariables, "XPRSchgglblimit", 1},
                      FailureCase{Adder::kRows, "XPRSaddrows64", 1},
                      FailureCase{Adder::kRows, "XPRSaddnames", 1},
                      FailureCase{Adder::kObjectives, "XPRSchgobjsense", 1, 0},
                      FailureCase{Adder::kObjectives, "XPRSgetdblattrib", 1, 0},
                      // Objective 0 counts from the sense on, objective 1 from its constant.
                      FailureCase{Adder::kObjectives, "XPRSchgobjn", 1, 1},
                      FailureCase{Adder::kObjectives, "XPRSchgobjn", 2, 1},
                      FailureCase{Adder::kObjectives, "XPRSchgobjn", 3, 1},
                      FailureCase{Adder::kObjectives, "XPRSchgobjn", 4, 2},
                      FailureCase{Adder::kObjectives, "XPRSsetobjintcontrol", 2, 2},
                      FailureCase{Adder::kObjectives, "XPRSsetobjdblcontrol", 1, 1},
                      FailureCase{Adder::kObjectives, "XPRSaddnames", 1, 2}),
    [](const auto& info) {
      // Names a case as adder_function_nth, for example objectives_XPRSchgobjn_3.
      return adderName(info.param.adder) + "_" + info.param.function + "_" +
             std::to_string(info.param.nth);
    });

const std::string kMultipleObjectives =
    "Support Error: Multiple objectives only supported with linear objectives.";

using ObjectiveFailureTest = AdderTest;

TEST_F(ObjectiveFailureTest, ObjectivesWrittenBeforeAFailureStayAndTheNextBatchFollowsThem) {
  addVariables(2);
  const auto space = variableSpace();
  // Objective 0 is already complete, so it stays when the third XPRSchgobjn call fails.
  xprs_test::injectFailure("XPRSchgobjn", 3, 32, "injected failure");  // objective 1's constant
  EXPECT_EQ(raised<dvn::XpressException>([&] {
              dvn::LinObjAdder(data).add(
                  ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                      .linearParts(space, {{{0, 1}, {5000.0, 1.0}, 0.0}, {{0}, {23.0}, 0.0}})
                      .types({0, 0})
                      .build());
            }),
            "Xpress (32): injected failure [Trace: XPRSchgobjn]");
  // Objective 0 survived the failure, so the data still reports an objective.
  EXPECT_TRUE(data->hasObjective());

  // Objective 1 was not counted, so the next batch starts at index 1 and writes over its partial
  // state.
  expectRange(dvn::LinObjAdder(data).add(ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                                             .linearParts(space, {{{0, 1}, {23.0, 7.0}, 2.0}})
                                             .types({0})
                                             .build()),
              1, 1);
  const auto m = model();
  EXPECT_EQ(m.objectives.at(0).coefs, (std::vector<double>{5000.0, 1.0}));
  EXPECT_EQ(m.objectives.at(1).coefs, (std::vector<double>{23.0, 7.0}));
  // A constant of 2.0 is stored negated, as -2.0.
  EXPECT_EQ(m.objectives.at(1).negatedConstant, -2.0);
  EXPECT_EQ(data->linObjs->count, 2);

  // A quadratic objective cannot join them.
  auto quadratic = ConstraintBatchBuilder(Fn::kQuadratic, Dom::kSense);
  quadratic.symbols({support::variables(space, {0, 1})})
      .quadraticTerms({support::tripletMatrix(2, 2, {0}, {1}, {1.0})})
      .types({0});
  xprs_test::clearJournal();
  EXPECT_EQ(
      raised<ezo::opt::SupportException>([&] { dvn::QuadObjAdder(data).add(quadratic.build()); }),
      kMultipleObjectives);
  // The support check refuses the quadratic objective before any library call, and no quadratic
  // objective is stored.
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_TRUE(model().quadObjective.empty());
}

// ---- Before start -------------------------------------------------------------------------------

enum class Kind {
  kVariables,
  kLinRows,
  kLinObjective,
  kQuadRows,
  kQuadObjective,
  kNonlinRows,
  kNonlinObjective,
  kSets,
  kIndicators
};

struct NotStartedCase {
  const char* what;
  Kind kind;
};

// Batches that a started problem with two columns would take; before start there is no column,
// yet the refusal is the one of the first optimiser call, and nothing changes.
class NotStartedTest : public AdderTest, public ::testing::WithParamInterface<NotStartedCase> {
 protected:
  void SetUp() override {
    AdderTest::SetUp();
    // Replaces the fixture's data with a fresh Data whose problem was never started, so no adder
    // finds a started model.
    data = std::make_shared<dvn::Data>();
    data->xprob = std::make_shared<dvn::XpressProb>();
    xprs_test::clearJournal();
  }

  void addBatch() {
    using ezo::math::Symbol;
    const auto space = variableSpace();
    // A single expression over variables 0 and 1 with a multiply host call, used as a row or as an
    // objective.
    const auto nonlinear = [&](Dom domain) {
      return ConstraintBatchBuilder(Fn::kIdentity, domain)
          .symbols({Symbol<double>::makeExpression(ezo::math::ExpressionSymbol<double>(
              {support::var(space, 0), support::var(space, 1),
               support::hostCall(support::tag::kMultiply, 2)}))})
          .types({0})
          .build();
    };
    // One quadratic term at (0,1) with coefficient 1, used for rows or for the objective.
    const auto quadratic = [&](Dom domain) {
      auto builder = ConstraintBatchBuilder(Fn::kQuadratic, domain);
      builder.symbols({support::variables(space, {0, 1})})
          .quadraticTerms({support::tripletMatrix(2, 2, {0}, {1}, {1.0})})
          .types({0});
      return builder.build();
    };
    const auto linearRows = ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
                                .linearParts(space, {{{0, 1}, {1.0, 1.0}, -1.0}})
                                .types({1})
                                .build();
    switch (GetParam().kind) {
      case Kind::kVariables:
        addVariables(2);
        return;
      case Kind::kLinRows:
        dvn::LinConstrAdder(data).add(linearRows);
        return;
      case Kind::kLinObjective:
        dvn::LinObjAdder(data).add(ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                                       .linearParts(space, {{{0, 1}, {1.0, 2.0}, 0.0}})
                                       .types({0})
                                       .build());
        return;
      case Kind::kQuadRows:
        dvn::QuadConstrAdder(data).add(quadratic(Dom::kStaticBounded));
        return;
      case Kind::kQuadObjective:
        dvn::QuadObjAdder(data).add(quadratic(Dom::kSense));
        return;
      case Kind::kNonlinRows:
        dvn::NonlinConstrAdder(data).add(nonlinear(Dom::kStaticBounded));
        return;
      case Kind::kNonlinObjective:
        dvn::NonlinObjAdder(data).add(nonlinear(Dom::kSense));
        return;
      case Kind::kSets:
        dvn::SOSConstrAdder(data).add(ConstraintBatchBuilder(Fn::kIdentity, Dom::kSos)
                                          .symbols({support::variables(space, {0, 1})})
                                          .types({0})
                                          .setWeights({support::denseVector({1.0, 2.0})})
                                          .build());
        return;
      case Kind::kIndicators:
        // The indicator adder gets its own LinConstrAdder for the linear rows, with variable 0 and
        // type 3 as the indicator.
        dvn::IndicConstrAdder(data, std::make_shared<dvn::LinConstrAdder>(data))
            .add(support::indicatorBatch({support::var(space, 0)}, {3}, linearRows));
        return;
    }
  }
};

TEST_P(NotStartedTest, FirstRefusalIsThatTheModelIsNotStarted) {
  std::string text;
  try {
    addBatch();
  } catch (const std::exception& e) {
    // Catches std::exception so a wrong type is still seen, and typeid then requires exactly
    // ezo::Exception, not a subclass.
    text = e.what();
    // A plain framework exception, without a category.
    EXPECT_EQ(typeid(e), typeid(ezo::Exception));
  }
  // The leading ": " is the empty category before the message.
  EXPECT_EQ(text, ": Requires model to be started first.");
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_TRUE(mutexFree());
  // None of the item sets may have gained an entry from the refused batch.
  for (const auto* set :
       {data->columns.get(), data->rows.get(), data->linObjs.get(), data->quadObj.get(),
        data->nonlinObj.get(), data->sosSets.get(), data->indicators.get()}) {
    EXPECT_EQ(set->count, 0);
  }
  EXPECT_FALSE(data->hasObjective());
  // The row basis must also hold no items.
  EXPECT_EQ(data->rowBasis->itemCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Adders, NotStartedTest,
    ::testing::Values(NotStartedCase{"variables", Kind::kVariables},
                      NotStartedCase{"linear rows", Kind::kLinRows},
                      NotStartedCase{"linear objective", Kind::kLinObjective},
                      NotStartedCase{"quadratic rows", Kind::kQuadRows},
                      NotStartedCase{"quadratic objective", Kind::kQuadObjective},
                      NotStartedCase{"nonlinear rows", Kind::kNonlinRows},
                      NotStartedCase{"nonlinear objective", Kind::kNonlinObjective},
                      NotStartedCase{"sets", Kind::kSets},
                      NotStartedCase{"indicators", Kind::kIndicators}),
    NamedByWhat());

}  // namespace
}  // namespace loading_test
