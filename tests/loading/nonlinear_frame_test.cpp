/*
 * Checks the shared frame of the quadratic, nonlinear, SOS and indicator adders. Each adder
 * reports its problem-state space while the shared data lives, and turns inactive once the fixture
 * drops that data. Every shape of empty batch returns the shared empty list without calling the
 * optimiser or taking the state's mutex. Each adder maps framework type codes to the optimiser's
 * row types, senses, set types or indicator complements, and refuses codes outside its table. The
 * tests build fresh adders on the AdderTest fixture's data, then read its journal of optimiser
 * calls, its model() snapshot and its row counts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "adder_fixture.h"
#include "ezo/opt/exception.h"
#include "support/expression_evaluation.h"

// The adder frame for the quadratic, nonlinear, set and indicator adders: spaces,
// inactivity, empty batches and the type mappings.

namespace loading_test {
namespace {

using ezo::math::Symbol;
using support::ConstraintBatchBuilder;
using support::var;
using support::VariableBatchBuilder;
using support::variables;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;

using NonlinearFrameTest = AdderTest;

TEST_F(NonlinearFrameTest, SpacesAreThoseOfTheProblemStateWhileItLives) {
  const std::vector<std::pair<std::shared_ptr<ezo::opt::AbstractConstraintAdder>, dvn::SpaceKind>>
      adders = {{std::make_shared<dvn::QuadConstrAdder>(data), dvn::kQuadConstraintSpace},
                {std::make_shared<dvn::QuadObjAdder>(data), dvn::kQuadObjectiveSpace},
                {std::make_shared<dvn::NonlinConstrAdder>(data), dvn::kNonlinConstraintSpace},
                {std::make_shared<dvn::NonlinObjAdder>(data), dvn::kNonlinObjectiveSpace},
                {std::make_shared<dvn::SOSConstrAdder>(data), dvn::kSosSpace}};
  // The indicator adder takes an inner quadratic adder and is checked outside the loop, because
  // its space is the indicator kind's and not its inner adder's.
  const auto indicators =
      std::make_shared<dvn::IndicConstrAdder>(data, std::make_shared<dvn::QuadConstrAdder>(data));
  for (const auto& [adder, space] : adders) {
    EXPECT_TRUE(adder->isActive());
    EXPECT_EQ(adder->space(), data->spaceIds[space]);
  }
  EXPECT_EQ(indicators->space(), data->spaceIds[dvn::kIndicatorSpace]);

  // Only the fixture's pointer is released here; the adders built from it must notice that the
  // state is gone on their own.
  data.reset();
  for (const auto& [adder, space] : adders) {
    EXPECT_FALSE(adder->isActive());
    EXPECT_EQ(adder->space(), 0u);
    // An inactive adder throws even for an empty container, so the activity check comes before the
    // empty-batch shortcut tested next.
    EXPECT_EQ(raised<ezo::opt::SupportException>([&] { adder->add({}); }),
              "Support Error: Adder inactive");
  }
  EXPECT_FALSE(indicators->isActive());
  EXPECT_EQ(indicators->space(), 0u);
}

TEST_F(NonlinearFrameTest, EmptyBatchesReturnTheSharedEmptyListWithoutLockOrCall) {
  // Two variables are enough for the one-entry domain below; no rows or constraints exist yet.
  addVariables(2);
  // An objective in place: an empty objective batch must not reach the refusal.
  *data->linObjs = ezo::idx::lib::Range(0, 1);
  // Cleared so that the final journal check sees only what the adds did.
  xprs_test::clearJournal();
  const auto& empty = ezo::idx::List::EmptyList::instance();
  // Three empty shapes: a default container, a batch with a domain entry but no items, and a batch
  // with an explicitly empty type list.
  const std::vector<ezo::opt::ConstraintContainer> batches = {
      {},
      ConstraintBatchBuilder(Fn::kIdentity, Dom::kStaticBounded)
          .domainEntry(0, support::hostContainer<double>({0.0}))
          .build(),
      ConstraintBatchBuilder(Fn::kIdentity, Dom::kStaticBounded).types({}).build()};
  // Each call builds a fresh adder, so the six adders run once for each of the three batches, 18
  // runs in all.
  const std::vector<std::function<ezo::idx::List(const ezo::opt::ConstraintContainer&)>> adds = {
      [&](const auto& b) { return dvn::QuadConstrAdder(data).add(b); },
      [&](const auto& b) { return dvn::QuadObjAdder(data).add(b); },
      [&](const auto& b) { return dvn::NonlinConstrAdder(data).add(b); },
      [&](const auto& b) { return dvn::NonlinObjAdder(data).add(b); },
      [&](const auto& b) { return dvn::SOSConstrAdder(data).add(b); },
      [&](const auto& b) {
        // The inner adder is not called either: its rows would be refused.
        return dvn::IndicConstrAdder(data, std::make_shared<dvn::LinConstrAdder>(data))
            .add(ezo::opt::LinkedConstraintContainer{b.function, b.domain, {}, {}});
      }};
  const std::lock_guard held(data->mutex);  // an add that took it would never return
  for (const auto& batch : batches) {
    for (const auto& add : adds) {
      // The add runs on another thread, so an attempt to lock the mutex held here blocks there and
      // does not relock a std::mutex on its own thread.
      auto result = std::async(std::launch::async, [&] { return add(batch).list(); });
      // The 10 second bound turns an add that blocked on the mutex into a failed assertion.
      ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
      // The result must be the singleton empty list itself, not just any list with no entries.
      EXPECT_EQ(result.get(), empty);
    }
  }
  EXPECT_TRUE(xprs_test::journal().empty());
  // No row may have been counted by any of the 18 runs.
  EXPECT_EQ(data->rows->count, 0);
}

// Each mapping of a framework code to the optimiser's ('!' for a code outside its table).
struct TypeCase {
  // Selects which adder and domain run() uses, and which model field is checked.
  const char* kind;
  // The framework's type code passed through types().
  int code;
  // The optimiser's value for the code, or '!' when the add must throw.
  int expected;
};

class NonlinearTypeMappingTest : public AdderTest,
                                 public ::testing::WithParamInterface<TypeCase> {};

TEST_P(NonlinearTypeMappingTest, MapsOrRefuses) {
  const TypeCase& c = GetParam();
  const std::string kind = c.kind;
  // Two continuous columns in [0, 1] give the quadratic, set and indicator batches real columns to
  // refer to.
  dvn::VarAdder(data).add(VariableBatchBuilder::continuous(2, 0.0, 1.0).types({1, 1}).build());
  const auto space = variableSpace();
  // A one-token expression, variable 0, is enough to carry a type code through the nonlinear
  // adders.
  const auto expression =
      Symbol<double>::makeExpression(ezo::math::ExpressionSymbol<double>({var(space, 0)}));
  const auto run = [&] {
    // Quadratic senses go through the objective adder with a sense domain; quadratic rows go
    // through the constraint adder with static bounds.
    if (kind == "quadratic row" || kind == "quadratic sense") {
      const bool sense = kind == "quadratic sense";
      auto builder =
          ConstraintBatchBuilder(Fn::kQuadratic, sense ? Dom::kSense : Dom::kStaticBounded);
      builder.symbols({variables(space, {0})}).types({c.code});
      if (sense) {
        dvn::QuadObjAdder(data).add(builder.build());
      } else {
        dvn::QuadConstrAdder(data).add(builder.build());
      }
    } else if (kind == "nonlinear row") {
      dvn::NonlinConstrAdder(data).add(ConstraintBatchBuilder(Fn::kIdentity, Dom::kStaticBounded)
                                           .symbols({expression})
                                           .types({c.code})
                                           .build());
    } else if (kind == "nonlinear sense") {
      dvn::NonlinObjAdder(data).add(ConstraintBatchBuilder(Fn::kIdentity, Dom::kSense)
                                        .symbols({expression})
                                        .types({c.code})
                                        .build());
    } else if (kind == "set") {
      dvn::SOSConstrAdder(data).add(ConstraintBatchBuilder(Fn::kIdentity, Dom::kSos)
                                        .symbols({variables(space, {0, 1})})
                                        .types({c.code})
                                        .setWeights({support::denseVector({1.0, 2.0})})
                                        .build());
    } else {
      // The indicator's linear row reads column 1 with coefficient 1 and type 1; only the
      // indicator's own code varies, and it is tied to column 0.
      const auto rows = ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
                            .linearParts(space, {{{1}, {1.0}, 0.0}})
                            .types({1})
                            .build();
      dvn::IndicConstrAdder(data, std::make_shared<dvn::LinConstrAdder>(data))
          .add(support::indicatorBatch({var(space, 0)}, {c.code}, rows));
    }
  };
  xprs_test::clearJournal();
  // A refused code must throw before any optimiser call and must leave the state's mutex free.
  if (c.expected == '!') {
    EXPECT_EQ(raised<ezo::opt::SupportException>(run), "Support Error: Domain type not supported.");
    EXPECT_TRUE(xprs_test::journal().empty());
    EXPECT_TRUE(mutexFree());
    return;
  }
  run();
  // The snapshot is read after run(), so it holds the single row, sense or set that was just
  // added.
  const auto m = model();
  if (kind == "quadratic row" || kind == "nonlinear row") {
    EXPECT_EQ(m.rows.at(0).type, c.expected);
  } else if (kind == "quadratic sense" || kind == "nonlinear sense") {
    EXPECT_EQ(m.sense, c.expected);
  } else if (kind == "set") {
    EXPECT_EQ(m.sets.at(0).type, c.expected);
  } else {
    // For indicators the code becomes the row's complement field: 2 gives -1 and 3 gives 1 in the
    // table below.
    EXPECT_EQ(m.rows.at(0).complement, c.expected);
  }
}

// Every accepted code and at least one refused code for each kind, including negative codes and
// codes just past each table.
INSTANTIATE_TEST_SUITE_P(
    AllCodes, NonlinearTypeMappingTest,
    ::testing::Values(TypeCase{"quadratic row", 0, 'G'}, TypeCase{"quadratic row", 1, 'L'},
                      TypeCase{"quadratic row", 2, 'E'}, TypeCase{"quadratic row", -1, '!'},
                      TypeCase{"quadratic sense", 0, XPRS_OBJ_MINIMIZE},
                      TypeCase{"quadratic sense", 1, XPRS_OBJ_MAXIMIZE},
                      TypeCase{"quadratic sense", 2, '!'}, TypeCase{"nonlinear row", 0, 'G'},
                      TypeCase{"nonlinear row", 1, 'L'}, TypeCase{"nonlinear row", 2, 'E'},
                      TypeCase{"nonlinear row", 3, '!'},
                      TypeCase{"nonlinear sense", 0, XPRS_OBJ_MINIMIZE},
                      TypeCase{"nonlinear sense", 1, XPRS_OBJ_MAXIMIZE},
                      TypeCase{"nonlinear sense", 2, '!'}, TypeCase{"set", 0, '1'},
                      TypeCase{"set", 1, '2'}, TypeCase{"set", 2, '!'}, TypeCase{"set", -1, '!'},
                      TypeCase{"indicator", 2, -1}, TypeCase{"indicator", 3, 1},
                      TypeCase{"indicator", 0, '!'}, TypeCase{"indicator", 1, '!'},
                      TypeCase{"indicator", 4, '!'}));

}  // namespace
}  // namespace loading_test
