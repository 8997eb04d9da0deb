#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <exception>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "adder_fixture.h"
#include "support/expression_evaluation.h"

// Two threads add objectives to one problem at the same moment. Only linear objectives may stand
// beside each other, so of two objectives of which one is not linear exactly one must go in,
// whichever thread comes first. The ThreadSanitizer build runs the ...ThreadsTest suites.

namespace loading_test {
namespace {

using ezo::math::Symbol;
using support::ConstraintBatchBuilder;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;

enum class Objective { kLinear, kQuadratic, kNonlinear };

struct PairCase {
  const char* what;
  Objective first;
  Objective second;
};

const std::string kMultiple =
    "Support Error: Multiple objectives only supported with linear objectives.";
constexpr int kTrials = 200;

class ObjectiveAdderThreadsTest : public AdderTest, public ::testing::WithParamInterface<PairCase> {
 protected:
  void SetUp() override {
    AdderTest::SetUp();
    // Every trial's calls would be kept otherwise.
    xprs_test::setJournalling(false);
  }

  void freshProblem() {
    data = std::make_shared<dvn::Data>();
    data->xprob = std::make_shared<dvn::XpressProb>();
    data->xprob->start();
    addVariables(2);
  }

  // The batch is made by the thread that adds it: host containers are not shared across threads.
  void add(Objective kind) {
    const auto space = variableSpace();
    switch (kind) {
      case Objective::kLinear:
        dvn::LinObjAdder(data).add(ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                                       .linearParts(space, {{{0, 1}, {1.0, 2.0}, 0.0}})
                                       .types({0})
                                       .build());
        return;
      case Objective::kQuadratic: {
        auto builder = ConstraintBatchBuilder(Fn::kQuadratic, Dom::kSense);
        builder.symbols({support::variables(space, {0, 1})})
            .quadraticTerms({support::tripletMatrix(2, 2, {0}, {1}, {1.0})})
            .coefficients({support::denseVector({1.0, 1.0})})
            .types({0});
        dvn::QuadObjAdder(data).add(builder.build());
        return;
      }
      case Objective::kNonlinear:
        dvn::NonlinObjAdder(data).add(
            ConstraintBatchBuilder(Fn::kIdentity, Dom::kSense)
                .symbols({Symbol<double>::makeExpression(ezo::math::ExpressionSymbol<double>(
                    {support::var(space, 0), support::hostCall(support::tag::kExp)}))})
                .types({0})
                .build());
        return;
    }
  }

  // Both threads start their add together while a third party holds the problem state's mutex,
  // so that both are well into their batches when it is let go. "" for an objective that went
  // in, else the text it was refused with.
  std::array<std::string, 2> race(Objective first, Objective second) {
    std::latch start(3);
    std::array<std::string, 2> outcome;
    const auto run = [&](int k, Objective kind) {
      start.arrive_and_wait();
      try {
        add(kind);
      } catch (const std::exception& e) {
        outcome[static_cast<std::size_t>(k)] = e.what();
      }
    };
    std::unique_lock held(data->mutex);
    std::thread a(run, 0, first);
    std::thread b(run, 1, second);
    start.arrive_and_wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    held.unlock();
    a.join();
    b.join();
    return outcome;
  }
};

TEST_P(ObjectiveAdderThreadsTest, ExactlyOneOfTwoGoesIn) {
  const PairCase& c = GetParam();
  int bothIn = 0;
  int other = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    freshProblem();
    const auto outcome = race(c.first, c.second);
    const bool firstIn = outcome[0].empty();
    const bool secondIn = outcome[1].empty();
    if (firstIn && secondIn) {
      ++bothIn;
    } else if (firstIn == secondIn || outcome[firstIn ? 1 : 0] != kMultiple) {
      ++other;
      ADD_FAILURE() << "trial " << trial << ": '" << outcome[0] << "', '" << outcome[1] << "'";
    }
    const int present = data->linObjs->count + data->quadObj->count + data->nonlinObj->count;
    if (present != 1) {
      ADD_FAILURE() << "trial " << trial << ": " << present << " objectives counted";
    }
    if (other > 3 || bothIn > 0 || present != 1) {
      break;
    }
  }
  EXPECT_EQ(bothIn, 0) << "both objectives were accepted";
  EXPECT_EQ(other, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ObjectiveAdderThreadsTest,
    ::testing::Values(PairCase{"two quadratic", Objective::kQuadratic, Objective::kQuadratic},
                      PairCase{"two nonlinear", Objective::kNonlinear, Objective::kNonlinear},
                      PairCase{"quadratic and nonlinear", Objective::kQuadratic,
                               Objective::kNonlinear},
                      PairCase{"linear and quadratic", Objective::kLinear, Objective::kQuadratic},
                      PairCase{"linear and nonlinear", Objective::kLinear, Objective::kNonlinear}),
    NamedByWhat());

}  // namespace
}  // namespace loading_test
