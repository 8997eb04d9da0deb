/*
 * Each case arranges for the nth call of one named optimiser function to fail with code 32. It
 * then builds a batch of one adder's kind and checks the XpressException text and that the mutex
 * is free. Objective cases also check whether the objective counts as present. When it does, a
 * second objective must be refused without any optimiser call, and a row batch of the same kind
 * must still add rows. Otherwise the same batch is simply added again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adder_fixture.h"
#include "dvn/xpress/xpress_exception.h"
#include "ezo/opt/exception.h"
#include "support/expression_evaluation.h"

// Failure injection into every optimiser call the quadratic, nonlinear, set and indicator adders
// make: the exception names the call, the mutex is free afterwards and the next batch works.

namespace loading_test {
namespace {

using ezo::math::Symbol;
using support::ConstraintBatchBuilder;
using support::hostCall;
using support::var;
using support::VariableBatchBuilder;
using support::variables;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;
namespace tag = support::tag;

// One value per adder under test; adderName turns it into the first part of each test name.
enum class Adder { kQuadRows, kQuadObjective, kNonlinRows, kNonlinObjective, kSets, kIndicators };

std::string adderName(Adder adder) {
  switch (adder) {
    case Adder::kQuadRows:
      return "quadRows";
    case Adder::kQuadObjective:
      return "quadObjective";
    case Adder::kNonlinRows:
      return "nonlinRows";
    case Adder::kNonlinObjective:
      return "nonlinObjective";
    case Adder::kSets:
      return "sets";
    case Adder::kIndicators:
      return "indicators";
  }
  // Reached only for a value outside the enum's named cases.
  return "";
}

struct FailureCase {
  Adder adder;
  const char* function;
  // Which occurrence of the named call is made to fail; the cases use 1 and 2.
  int nth;
  // Objectives: whether the failed batch's objective counts as present (a call of it succeeded).
  bool counted = false;
};

class NonlinearFailureTest : public AdderTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  // Columns 0 and 1 come from a continuous batch bounded to [0, 1] with types {1, 1}, and columns
  // 2 and 3 come from addVariables. The batches below use column 0 for the indicator and columns 2
  // and 3 in rows.
  void SetUp() override {
    AdderTest::SetUp();
    // Two binary columns (indicators) and two continuous ones.
    dvn::VarAdder(data).add(VariableBatchBuilder::continuous(2, 0.0, 1.0).types({1, 1}).build());
    addVariables(2);
    data->xprob->setIntControl(XPRS_MPSNAMELENGTH, 8);
    xprs_test::clearJournal();
  }

  Symbol<double> expr(std::vector<Symbol<double>> symbols) const {
    return Symbol<double>::makeExpression(ezo::math::ExpressionSymbol<double>(std::move(symbols)));
  }

  // A batch of the adder's kind that makes every call of the cases once or more.
  void addBatch(Adder adder) {
    const auto space = variableSpace();
    switch (adder) {
      case Adder::kQuadRows:
      case Adder::kQuadObjective: {
        // An objective takes one entry with a sense domain and weight 2.0, while rows take two
        // entries with static bounds. Every entry uses columns 2 and 3, a 2 by 2 triplet matrix
        // with a single 1.0 at (0, 1), type 1 and the name q.
        const bool objective = adder == Adder::kQuadObjective;
        auto builder =
            ConstraintBatchBuilder(Fn::kQuadratic, objective ? Dom::kSense : Dom::kStaticBounded);
        const int n = objective ? 1 : 2;
        builder
            .symbols(
                std::vector<Symbol<double>>(static_cast<std::size_t>(n), variables(space, {2, 3})))
            .quadraticTerms(std::vector<ezo::math::Matrix<double>>(
                static_cast<std::size_t>(n), support::tripletMatrix(2, 2, {0}, {1}, {1.0})))
            .types(std::vector<int>(static_cast<std::size_t>(n), 1))
            .names(std::vector<std::string>(static_cast<std::size_t>(n), "q"));
        if (objective) {
          builder.weights({2.0});
          dvn::QuadObjAdder(data).add(builder.build());
        } else {
          dvn::QuadConstrAdder(data).add(builder.build());
        }
        return;
      }
      case Adder::kNonlinRows:
      case Adder::kNonlinObjective: {
        // An exp of a linear call over columns 2 and 3 with dense coefficients 1 and 2 and
        // constant 1. The batch therefore also adds an auxiliary column and its defining row, as
        // in the conversion tests.
        std::vector<Symbol<double>> withLinear =
            support::linearCall(space, {2, 3}, support::denseVector({1.0, 2.0}), 1.0);
        withLinear.push_back(hostCall(tag::kExp));
        if (adder == Adder::kNonlinObjective) {
          dvn::NonlinObjAdder(data).add(ConstraintBatchBuilder(Fn::kIdentity, Dom::kSense)
                                            .symbols({expr(withLinear)})
                                            .types({1})
                                            .names({"f"})
                                            .build());
        } else {
          // Two rows: a sin of column 2, then the exp of the linear call.
          dvn::NonlinConstrAdder(data).add(
              ConstraintBatchBuilder(Fn::kIdentity, Dom::kStaticBounded)
                  .symbols({expr({var(space, 2), hostCall(tag::kSin)}), expr(withLinear)})
                  .types({1, 0})
                  .names({"a", "b"})
                  .build());
        }
        return;
      }
      case Adder::kSets:
        // One set over columns 0, 1 and 2 with weights 1, 2 and 3.
        dvn::SOSConstrAdder(data).add(ConstraintBatchBuilder(Fn::kIdentity, Dom::kSos)
                                          .symbols({variables(space, {0, 1, 2})})
                                          .types({0})
                                          .setWeights({support::denseVector({1.0, 2.0, 3.0})})
                                          .build());
        return;
      case Adder::kIndicators: {
        // A single row over columns 2 and 3 with coefficients 1 and constant -1, named ind,
        // attached to indicator column 0 by support::indicatorBatch.
        const auto rows = ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
                              .linearParts(space, {{{2, 3}, {1.0, 1.0}, -1.0}})
                              .types({1})
                              .names({"ind"})
                              .build();
        // The indicator adder is given a LinConstrAdder for the rows it adds.
        dvn::IndicConstrAdder(data, std::make_shared<dvn::LinConstrAdder>(data))
            .add(support::indicatorBatch({var(space, 0)}, {3}, rows));
        return;
      }
    }
  }

  // A linear objective on column 2 alone, used to show that a second objective is refused.
  void addLinearObjective() {
    dvn::LinObjAdder(data).add(ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                                   .linearParts(variableSpace(), {{{2}, {1.0}, 0.0}})
                                   .types({0})
                                   .build());
  }
};

TEST_P(NonlinearFailureTest, NamedInTheExceptionAndTheNextBatchWorks) {
  const FailureCase& c = GetParam();
  // Code 32 and the text reappear in the exception message, followed by the failing call's name as
  // the trace.
  xprs_test::injectFailure(c.function, c.nth, 32, "injected failure");
  std::string text;
  // Only XpressException is caught. Any other exception fails the test, and if nothing is thrown,
  // text stays empty and the comparison fails.
  try {
    addBatch(c.adder);
  } catch (const dvn::XpressException& e) {
    text = e.what();
  }
  EXPECT_EQ(text, std::string("Xpress (32): injected failure [Trace: ") + c.function + "]");
  EXPECT_TRUE(mutexFree());

  const bool objective = c.adder == Adder::kQuadObjective || c.adder == Adder::kNonlinObjective;
  if (objective) {
    EXPECT_EQ(data->hasObjective(), c.counted);
  }
  if (objective && c.counted) {
    // The objective stands with whatever part of it the optimiser took: no other objective
    // joins it, and a batch of rows of its kind still goes.
    xprs_test::clearJournal();
    // The refusal comes before any optimiser call, as the empty journal below shows.
    EXPECT_EQ(raised<ezo::opt::SupportException>([&] { addLinearObjective(); }),
              "Support Error: Multiple objectives only supported with linear objectives.");
    EXPECT_TRUE(xprs_test::journal().empty());
    const auto rows = data->rows->count;
    // A row batch of the objective's kind; the row count must grow.
    addBatch(c.adder == Adder::kQuadObjective ? Adder::kQuadRows : Adder::kNonlinRows);
    EXPECT_GT(data->rows->count, rows);
    return;
  }
  // The same batch again after the failure; the check is GE rather than GT, so a batch that adds
  // no rows still passes.
  const auto rows = data->rows->count;
  addBatch(c.adder);
  EXPECT_GE(data->rows->count, rows);
  if (objective) {
    EXPECT_TRUE(data->hasObjective());
  }
}

// Each case names the adder, the call to fail and which occurrence of it, and for objectives
// whether the objective counts afterwards.
INSTANTIATE_TEST_SUITE_P(
    Calls, NonlinearFailureTest,
    ::testing::Values(FailureCase{Adder::kQuadRows, "XPRSaddrows64", 1},
                      FailureCase{Adder::kQuadRows, "XPRSgetintcontrol", 1},
                      FailureCase{Adder::kQuadRows, "XPRSaddnames", 2},
                      FailureCase{Adder::kQuadRows, "XPRSaddqmatrix64", 2},
                      FailureCase{Adder::kQuadObjective, "XPRSchgobjsense", 1, false},
                      FailureCase{Adder::kQuadObjective, "XPRSchgobjn", 2, true},
                      FailureCase{Adder::kQuadObjective, "XPRSsetobjdblcontrol", 1, true},
                      // The linear part stays behind: the objective counts.
                      FailureCase{Adder::kQuadObjective, "XPRSchgmqobj64", 1, true},
                      FailureCase{Adder::kQuadObjective, "XPRSaddnames", 1, true},
                      FailureCase{Adder::kNonlinRows, "XPRSaddrows64", 1},
                      FailureCase{Adder::kNonlinRows, "XPRSaddnames", 2},
                      FailureCase{Adder::kNonlinRows, "XPRSaddcols64", 1},
                      FailureCase{Adder::kNonlinRows, "XPRSaddrows64", 2},
                      FailureCase{Adder::kNonlinRows, "XPRSnlpaddformulas", 1},
                      // Names come first; from their success on the objective counts.
                      FailureCase{Adder::kNonlinObjective, "XPRSgetintcontrol", 1, false},
                      FailureCase{Adder::kNonlinObjective, "XPRSaddnames", 1, false},
                      FailureCase{Adder::kNonlinObjective, "XPRSaddcols64", 1, true},
                      FailureCase{Adder::kNonlinObjective, "XPRSaddrows64", 1, true},
                      FailureCase{Adder::kNonlinObjective, "XPRSchgobjsense", 1, true},
                      FailureCase{Adder::kNonlinObjective, "XPRSaddcols64", 2, true},
                      FailureCase{Adder::kNonlinObjective, "XPRSaddrows64", 2, true},
                      FailureCase{Adder::kNonlinObjective, "XPRSnlpaddformulas", 1, true},
                      FailureCase{Adder::kSets, "XPRSaddsets64", 1},
                      FailureCase{Adder::kIndicators, "XPRSaddrows64", 1},
                      FailureCase{Adder::kIndicators, "XPRSaddnames", 1},
                      FailureCase{Adder::kIndicators, "XPRSsetindicators", 1}),
    [](const auto& info) {
      // Test names read like quadRows_XPRSaddnames_2.
      return adderName(info.param.adder) + "_" + info.param.function + "_" +
             std::to_string(info.param.nth);
    });

}  // namespace
}  // namespace loading_test
