#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "adder_fixture.h"
#include "dvn/xpress/xpress_exception.h"

namespace loading_test {
namespace {

using support::ConstraintBatchBuilder;
using support::VariableBatchBuilder;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;

enum class Adder { kVariables, kRows, kObjectives };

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
  int nth;
};

class AdderFailureTest : public AdderTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void SetUp() override {
    AdderTest::SetUp();
    addVariables(2);
    // A first objective, so that an objective batch also reads the problem's sense.
    if (GetParam().function == std::string("XPRSgetdblattrib")) {
      addBatch();
    }
    xprs_test::clearJournal();
  }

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
  EXPECT_EQ(text, std::string("Xpress (32): injected failure [Trace: ") + c.function + "]");
  EXPECT_TRUE(mutexFree());
  const auto objectives = data->linObjs->count;
  addBatch();
  if (c.adder == Adder::kObjectives && c.function != std::string("XPRSaddnames")) {
    // The failed objectives were never counted; the next batch takes their place.
    EXPECT_EQ(data->linObjs->count, objectives + 2);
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
                      FailureCase{Adder::kObjectives, "XPRSchgobjsense", 1},
                      FailureCase{Adder::kObjectives, "XPRSgetdblattrib", 1},
                      FailureCase{Adder::kObjectives, "XPRSchgobjn", 4},
                      FailureCase{Adder::kObjectives, "XPRSsetobjintcontrol", 2},
                      FailureCase{Adder::kObjectives, "XPRSsetobjdblcontrol", 1},
                      FailureCase{Adder::kObjectives, "XPRSaddnames", 1}),
    [](const auto& info) {
      return adderName(info.param.adder) + "_" + info.param.function + "_" +
             std::to_string(info.param.nth);
    });

}  // namespace
}  // namespace loading_test
