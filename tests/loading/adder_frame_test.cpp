/*
 * Tests the frame shared by the variable, linear-constraint and linear-objective adders, each
 * built on the fixture's started problem state. The tests check the virtual slot order of the
 * adder interfaces, the spaces an adder reports while the state lives, and its refusal once the
 * state is gone. They also check that empty batches return the shared empty list without locking
 * the state's mutex or calling the optimiser. Further cases check that batches take consecutive
 * positions, how each domain type code becomes the optimiser's column, row or sense code, and when
 * item names reach the optimiser through XPRSaddnames.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "adder_fixture.h"
#include "ezo/opt/exception.h"
#include "support/vtable_slot.h"

namespace loading_test {
namespace {

using support::ConstraintBatchBuilder;
using support::VariableBatchBuilder;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;

// Checks through support::vtableSlot that isActive, space and add sit in slots 2, 3 and 4 of the
// interface's virtual table; where the layout cannot be read, the test is skipped rather than
// failed.
template <typename Interface>
void expectAdderSlots() {
  if (!support::kVtableSlotsReadable) {
    GTEST_SKIP() << "vtable layout not readable on this platform";
  }
  EXPECT_EQ(support::vtableSlot(&Interface::isActive), 2);
  EXPECT_EQ(support::vtableSlot(&Interface::space), 3);
  EXPECT_EQ(support::vtableSlot(&Interface::add), 4);
}

TEST(AdderInterfaceTest, OperationsKeepTheHostsSlotOrder) {
  expectAdderSlots<ezo::opt::AbstractVariableAdder>();
  expectAdderSlots<ezo::opt::AbstractConstraintAdder>();
  expectAdderSlots<ezo::opt::AbstractLinkedConstraintAdder>();
}

using AdderFrameTest = AdderTest;

// The adders must not keep the state alive: once the fixture drops its pointer, every adder is
// expected to report inactive and space 0, and to refuse any add with the same text.
TEST_F(AdderFrameTest, SpacesAreThoseOfTheProblemStateWhileItLives) {
  const auto vars = std::make_shared<dvn::VarAdder>(data);
  const auto rows = std::make_shared<dvn::LinConstrAdder>(data);
  const auto objs = std::make_shared<dvn::LinObjAdder>(data);
  EXPECT_TRUE(vars->isActive());
  EXPECT_EQ(vars->space(), data->spaceIds[dvn::kVariableSpace]);
  EXPECT_EQ(rows->space(), data->spaceIds[dvn::kLinConstraintSpace]);
  EXPECT_EQ(objs->space(), data->spaceIds[dvn::kLinObjectiveSpace]);

  data.reset();
  const std::string inactive = "Support Error: Adder inactive";
  for (const bool active : {vars->isActive(), rows->isActive(), objs->isActive()}) {
    EXPECT_FALSE(active);
  }
  EXPECT_EQ(vars->space() + rows->space() + objs->space(), 0u);
  // A malformed batch shows that nothing of it is looked at.
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { vars->add({}); }), inactive);
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { rows->add({}); }), inactive);
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { objs->add({}); }), inactive);
}

// The state's mutex is held on the test thread while each add runs elsewhere, so only an add that
// returns without touching the lock can be ready within the wait.
TEST_F(AdderFrameTest, EmptyBatchesReturnTheSharedEmptyListWithoutLockOrCall) {
  // Two columns exist before the empty adds, and the count checks at the end expect them
  // untouched.
  addVariables(2);
  // A quadratic objective in place: an empty objective batch must not reach that refusal.
  *data->quadObj = ezo::idx::lib::Range(0, 1);
  // Clears the set-up calls so the journal check at the end sees only what the empty batches
  // caused.
  xprs_test::clearJournal();
  const auto& empty = ezo::idx::List::EmptyList::instance();

  // All three batches carry zero items, and each must give the shared empty list from both the
  // constraint and the objective adder.
  const std::vector<ezo::opt::ConstraintContainer> emptyBatches = {
      {},
      // Type codes of the wrong value type, and int type codes without items.
      ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
          .domainEntry(0, support::hostContainer<double>({0.0, 1.0}))
          .build(),
      ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded).types({}).build(),
  };
  const std::lock_guard held(data->mutex);  // an add that took it would never return
  for (const auto& batch : emptyBatches) {
    // Runs on another thread because this thread holds the mutex; a ready future shows the add
    // returned without waiting for it.
    auto rows =
        std::async(std::launch::async, [&] { return dvn::LinConstrAdder(data).add(batch).list(); });
    auto objs =
        std::async(std::launch::async, [&] { return dvn::LinObjAdder(data).add(batch).list(); });
    ASSERT_EQ(rows.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(objs.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Compared with the shared instance itself, not merely with some list of size 0.
    EXPECT_EQ(rows.get(), empty);
    EXPECT_EQ(objs.get(), empty);
  }
  // A variable batch with an empty type list takes the same early return on the variable adder.
  auto vars = std::async(std::launch::async, [&] {
    return dvn::VarAdder(data).add(VariableBatchBuilder().types({}).build()).list();
  });
  ASSERT_EQ(vars.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(vars.get(), empty);
  // No optimiser call was journaled, and the counts below show that no positions were reserved.
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_EQ(data->columns->count, 2);
  EXPECT_EQ(data->rows->count, 0);
  EXPECT_EQ(data->linObjs->count, 0);
}

// Positions run on from the state's column count: 3 columns take 0 to 2, and the next 2 take 3 and
// 4.
TEST_F(AdderFrameTest, SuccessiveBatchesTakeTheNextPositions) {
  expectRange(addVariables(3), 0, 3);
  expectRange(addVariables(2), 3, 2);
  // The solver's clear empties the index sets; the next batch starts again at 0.
  *data->columns = ezo::idx::lib::Range(0, 0);
  data->xprob->clear();
  expectRange(addVariables(4), 0, 4);
}

// Every mapping of a framework domain code, with the optimiser's code it must become ('!' for a
// code outside the table).
struct TypeCase {
  // Which adder the case drives: "variable", "constraint", or any other text for the objective
  // sense.
  const char* kind;
  int code;
  // Column or row type letter, '+' for minimise or '-' for maximise, or '!' when the code must be
  // refused.
  char expected;
};

class TypeMappingTest : public AdderTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeMappingTest, MapsOrRefuses) {
  const TypeCase& c = GetParam();
  const std::string kind = c.kind;
  // Adds one item with the case's code as its only type: a one-column variable batch, or a
  // one-item linear batch over column 0 after that column is added.
  const auto run = [&] {
    if (kind == "variable") {
      dvn::VarAdder(data).add(
          VariableBatchBuilder::continuous(1, 0.0, 1.0).types({c.code}).build());
    } else {
      addVariables(1);
      // Constraints take the static-bounded domain and objectives the sense domain; the type code
      // is read against that domain.
      const Dom domain = kind == "constraint" ? Dom::kStaticBounded : Dom::kSense;
      const auto batch = ConstraintBatchBuilder(Fn::kLinear, domain)
                             .linearParts(variableSpace(), {{{0}, {1.0}, 0.0}})
                             .types({c.code})
                             .build();
      if (kind == "constraint") {
        dvn::LinConstrAdder(data).add(batch);
      } else {
        dvn::LinObjAdder(data).add(batch);
      }
    }
  };
  // A refused code must raise the domain-type text and leave the mutex unlocked afterwards.
  if (c.expected == '!') {
    EXPECT_EQ(raised<ezo::opt::SupportException>(run), "Support Error: Domain type not supported.");
    EXPECT_TRUE(mutexFree());
    return;
  }
  run();
  if (kind == "variable") {
    EXPECT_EQ(model().columns.at(0).type, c.expected);
  } else if (kind == "constraint") {
    EXPECT_EQ(model().rows.at(0).type, c.expected);
  } else {
    // Sense code 0 becomes minimisation and 1 maximisation, read back from the problem's objective
    // sense.
    EXPECT_EQ(model().sense, c.expected == '+' ? XPRS_OBJ_MINIMIZE : XPRS_OBJ_MAXIMIZE);
  }
}

// Codes just past each table's end, and -1, are refused: for example, variable codes run 0 to 3,
// so 4 is refused.
INSTANTIATE_TEST_SUITE_P(
    AllCodes, TypeMappingTest,
    ::testing::Values(TypeCase{"variable", 0, 'C'}, TypeCase{"variable", 1, 'I'},
                      TypeCase{"variable", 2, 'S'}, TypeCase{"variable", 3, 'R'},
                      TypeCase{"variable", 4, '!'}, TypeCase{"variable", -1, '!'},
                      TypeCase{"constraint", 0, 'G'}, TypeCase{"constraint", 1, 'L'},
                      TypeCase{"constraint", 2, 'E'}, TypeCase{"constraint", -1, '!'},
                      TypeCase{"constraint", 3, '!'}, TypeCase{"sense", 0, '+'},
                      TypeCase{"sense", 1, '-'}, TypeCase{"sense", 2, '!'}));

// Names reach the optimiser one call per item, and only when given and kept by the optimiser.
struct NamesCase {
  // Whether the batches carry names.
  bool given;
  int nameLength;  // control 8071
  // Names are expected only when they are given and the length control is 8.
  bool expectNames;
};

class ItemNamesTest : public AdderTest, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(ItemNamesTest, PassedOnlyWhenGivenAndKept) {
  const NamesCase& c = GetParam();
  data->xprob->setIntControl(XPRS_MPSNAMELENGTH, c.nameLength);
  // One unnamed column first, so the named columns land at 1 and 2 while rows and objectives start
  // at 0.
  addVariables(1);
  auto vars = VariableBatchBuilder::continuous(2, 0.0, 1.0);
  auto rows = ConstraintBatchBuilder(Fn::kLinear, Dom::kStaticBounded)
                  .linearParts(variableSpace(), {{{0}, {1.0}, 0.0}, {{1}, {1.0}, 0.0}})
                  .types({1, 1});
  auto objs = ConstraintBatchBuilder(Fn::kLinear, Dom::kSense)
                  .linearParts(variableSpace(), {{{0}, {1.0}, 0.0}})
                  .types({0});
  if (c.given) {
    vars.names({"x", "y"});
    rows.names({"r0", "r1"});
    objs.names({"cost"});
  }
  xprs_test::clearJournal();
  dvn::VarAdder(data).add(vars.build());
  dvn::LinConstrAdder(data).add(rows.build());
  dvn::LinObjAdder(data).add(objs.build());

  // Only the name calls, in the order the three adds made them.
  const auto calls = xprs_test::calls("XPRSaddnames");
  if (!c.expectNames) {
    EXPECT_TRUE(calls.empty());
    return;
  }
  struct Named {
    long long type;
    long long first;
    long long last;
    std::string name;
  };
  std::vector<Named> named;
  // Each call is expected to name one item: first and last are equal and there is one text.
  for (const auto& call : calls) {
    named.push_back({call.integer("type"), call.integer("first"), call.integer("last"),
                     call.texts("names").at(0)});
  }
  // Two columns, two rows and one objective give five calls, in the order the adders ran.
  ASSERT_EQ(named.size(), 5u);
  const std::vector<std::tuple<int, int, std::string>> expected = {
      {XPRS_NAMES_COLUMN, 1, "x"},
      {XPRS_NAMES_COLUMN, 2, "y"},
      {XPRS_NAMES_ROW, 0, "r0"},
      {XPRS_NAMES_ROW, 1, "r1"},
      {XPRS_NAMES_OBJECTIVE, 0, "cost"}};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(named[k].type, std::get<0>(expected[k]));
    EXPECT_EQ(named[k].first, std::get<1>(expected[k]));
    EXPECT_EQ(named[k].last, std::get<1>(expected[k]));
    EXPECT_EQ(named[k].name, std::get<2>(expected[k]));
  }
  // The names are also read back from the optimiser's model; column 2 is the second new column,
  // "y".
  EXPECT_EQ(model().columns.at(2).name, "y");
  EXPECT_EQ(model().objectives.at(0).name, "cost");
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemNamesTest,
                         ::testing::Values(NamesCase{true, 8, true}, NamesCase{true, 0, false},
                                           NamesCase{false, 8, false}));

}  // namespace
}  // namespace loading_test
