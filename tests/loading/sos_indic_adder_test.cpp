/*
 * Tests the special ordered set adder and the indicator constraint adder against a model whose
 * library calls are recorded. Each test builds a batch with the support builders and passes it to
 * dvn::SOSConstrAdder or dvn::IndicConstrAdder. It then checks the returned index range, the
 * recorded XPRS calls, the resulting model and the counters in the shared data. The SOS fixture
 * turns per-set column lists into symbols, and the indicator fixture prepares four columns and
 * wraps a linear or quadratic inner adder. Parameterised refusal cases each change one detail of a
 * valid batch, expect an exception text with a given start, and require that nothing is left
 * behind and the mutex is free.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adder_fixture.h"
#include "ezo/exception.h"
#include "ezo/opt/exception.h"

namespace loading_test {
namespace {

using ezo::math::Symbol;
using support::ConstraintBatchBuilder;
using support::denseVector;
using support::var;
using support::VariableBatchBuilder;
using support::variables;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;

// ---- Special ordered sets ---------------------------------------------------------------------

class SOSAdderTest : public AdderTest {
 protected:
  // Builds an identity-function batch in the SOS domain with one symbol per inner column list,
  // taken from the fixture's variable space, plus one type code per set. Callers add weights
  // before calling build. The member lists are moved out, so the argument is consumed.
  ConstraintBatchBuilder sets(std::vector<std::vector<int>> members, std::vector<int> types) {
    std::vector<Symbol<double>> symbols;
    for (auto& columns : members) {
      symbols.push_back(variables(variableSpace(), std::move(columns)));
    }
    ConstraintBatchBuilder builder(Fn::kIdentity, Dom::kSos);
    builder.symbols(std::move(symbols)).types(std::move(types));
    return builder;
  }
};

TEST_F(SOSAdderTest, OneCallWithStartsMembersAndWeights) {
  addVariables(6);
  // Clearing here removes the setup's column calls from the record, so the single-call assertion
  // below counts only the adder's own call.
  xprs_test::clearJournal();
  // The first set has members 4, 0, 2 with dense weights 1, 2, 3. The second has members 5, 1 with
  // a length-2 sparse vector holding 7.0 at position 1. Names are attached too, yet the journal
  // still records only one call.
  const auto batch =
      sets({{4, 0, 2}, {5, 1}}, {0, 1})
          .setWeights({denseVector({1.0, 2.0, 3.0}), support::sparseVector(2, {1}, {7.0})})
          .names({"ignored", "too"})
          .build();

  // The set space was empty, so the range starts at 0 and holds 2 sets.
  expectRange(dvn::SOSConstrAdder(data).add(batch), 0, 2);

  ASSERT_EQ(xprs_test::journal().size(), 1u);
  const auto call = xprs_test::calls("XPRSaddsets64").at(0);
  EXPECT_EQ(call.integer("nsets"), 2);
  EXPECT_EQ(call.integer("nelems"), 5);
  // Type codes 0 and 1 become the set type characters '1' and '2', passed as one string.
  EXPECT_EQ(call.text("settype"), "12");
  // start gives each set's offset into colind plus a closing end. With 3 members and then 2, it is
  // 0, 3, 5.
  EXPECT_EQ(call.ints("start"), (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(call.ints("colind"), (std::vector<int>{4, 0, 2, 5, 1}));
  // The sparse second vector is expanded in member order, so member 5 gets 0.0 and member 1 gets
  // 7.0.
  EXPECT_EQ(call.reals("refval"), (std::vector<double>{1.0, 2.0, 3.0, 0.0, 7.0}));
  const auto m = model();
  ASSERT_EQ(m.sets.size(), 2u);
  EXPECT_EQ(m.sets[1].type, '2');
  EXPECT_EQ(data->sosSets->size(), 2);

  // A second batch continues the set positions at 2 with a count of 1. The row counter stays 0
  // because adding sets creates no rows.
  expectRange(
      dvn::SOSConstrAdder(data).add(sets({{3}}, {0}).setWeights({denseVector({1.0})}).build()), 2,
      1);
  EXPECT_EQ(data->rows->count, 0);
}

TEST_F(SOSAdderTest, SparseAndConstantWeightsFillEveryMember) {
  addVariables(3);
  // Both sets span columns 0 to 2. The sparse vector sets only position 2, and the constant vector
  // repeats 2.5, yet every member ends up with an explicit weight.
  dvn::SOSConstrAdder(data).add(
      sets({{0, 1, 2}, {0, 1, 2}}, {0, 0})
          .setWeights({support::sparseVector(3, {2}, {5.0}), support::constantVector(3, 2.5)})
          .build());
  const auto m = model();
  EXPECT_EQ(m.sets.at(0).weights, (std::vector<double>{0.0, 0.0, 5.0}));
  EXPECT_EQ(m.sets.at(1).weights, (std::vector<double>{2.5, 2.5, 2.5}));
}

// Holds one refusal scenario. what both selects the batch change and names the case, and expected
// is the prefix the exception text must start with.
struct RefusedCase {
  const char* what;
  const char* expected;  // start of the exception text
};

class RefusedSOSTest : public SOSAdderTest, public ::testing::WithParamInterface<RefusedCase> {
 protected:
  // Starts from a two-set batch: columns 0, 1 and 1, 2, 0, types 0 and 1, and dense weights of
  // matching lengths. It then applies the one change named by what; an unmatched text leaves the
  // batch as built.
  ezo::opt::ConstraintContainer batchFor(const std::string& what) {
    auto builder = sets({{0, 1}, {1, 2, 0}}, {0, 1});
    builder.setWeights({denseVector({1.0, 2.0}), denseVector({1.0, 2.0, 3.0})});
    if (what == "weights longer than the set") {
      // Four weights for the three-member second set.
      builder.setWeights({denseVector({1.0, 2.0}), denseVector({1.0, 2.0, 3.0, 4.0})});
    }
    if (what == "no weights") {
      // Replaces domain entry 1 with a length-2 container that holds no values. This is refused by
      // a size check, not by a support error.
      builder.domainEntry(1, support::valuelessContainer<ezo::math::Vector<double>>(2));
    }
    if (what == "weights short")
      builder.setWeights({denseVector({1.0, 2.0})});
    if (what == "type code 2")
      builder.types({0, 2});
    if (what == "member of another space") {
      // The second set's member comes from a space 1000 away from the variable space, so it is not
      // one of the model's columns.
      builder.symbols({variables(variableSpace(), {0, 1}), variables(variableSpace() + 1000, {1})});
    }
    if (what == "single variable") {
      // A single-variable symbol where a vector of variables is expected.
      builder.symbols({variables(variableSpace(), {0, 1}), var(variableSpace(), 1)});
    }
    if (what == "members short")
      builder.symbols({variables(variableSpace(), {0, 1})});
    if (what == "member twice") {
      // Column 1 appears twice in the second set.
      builder.symbols({variables(variableSpace(), {0, 1}), variables(variableSpace(), {1, 1, 0})});
    }
    return builder.build();
  }
};

TEST_P(RefusedSOSTest, NothingChanges) {
  addVariables(3);
  xprs_test::clearJournal();
  const std::string text =
      raised<ezo::Exception>([&] { dvn::SOSConstrAdder(data).add(batchFor(GetParam().what)); });
  // rfind from position 0 is a starts-with test, so only the prefix has to match and the rest of
  // the text may vary.
  EXPECT_EQ(text.rfind(GetParam().expected, 0), 0u) << text;
  // Even the case refused inside the library call must leave no set in the model or in the data's
  // set list, and must release the mutex.
  EXPECT_TRUE(model().sets.empty());
  EXPECT_EQ(data->sosSets->size(), 0);
  EXPECT_TRUE(mutexFree());
}

INSTANTIATE_TEST_SUITE_P(
    Batches, RefusedSOSTest,
    ::testing::Values(
        RefusedCase{"weights longer than the set",
                    "Check Error (4): 'values.size()' (which is 3) must be equal to 4."},
        RefusedCase{"no weights",
                    "Check Error (4): 'values.size()' (which is 2) must be equal to 0."},
        RefusedCase{"weights short", "Support Error: Input not supported"},
        RefusedCase{"type code 2", "Support Error: Domain type not supported."},
        RefusedCase{"member of another space", "Support Error: Input not supported"},
        RefusedCase{"single variable", "Support Error: Input not supported"},
        RefusedCase{"members short", "Support Error: Input not supported"},
        // The optimiser refuses it, in the one call the adder makes.
        RefusedCase{"member twice", "Xpress"}),
    NamedByWhat());

// ---- Indicator constraints --------------------------------------------------------------------

class IndicAdderTest : public AdderTest {
 protected:
  void SetUp() override {
    AdderTest::SetUp();
    // Columns 0 and 1 are binary indicator variables, 2 and 3 continuous.
    dvn::VarAdder(data).add(VariableBatchBuilder::continuous(2, 0.0, 1.0).types({1, 1}).build());
    addVariables(2);
    // Clearing after setup means each test's record holds only the calls of the code under test.
    xprs_test::clearJournal();
  }

  // Builds n linear rows over columns 2 and 3. Row k is x2 + k·x3 with constant -4, type code 1
  // and the name "r" followed by k, so rows differ by their second coefficient.
  ConstraintBatchBuilder linearRows(int n) {
    std::vector<ConstraintBatchBuilder::LinearPart> parts;
    std::vector<std::string> names;
    for (int k = 0; k < n; ++k) {
      parts.push_back({{2, 3}, {1.0, static_cast<double>(k)}, -4.0});
      names.push_back("r" + std::to_string(k));
    }
    ConstraintBatchBuilder builder(Fn::kLinear, Dom::kStaticBounded);
    builder.linearParts(variableSpace(), parts)
        .types(std::vector<int>(static_cast<std::size_t>(n), 1))
        .names(names);
    return builder;
  }

  // The inner linear adder shares the same data and writes the conditional rows that the
  // indicators are then attached to.
  dvn::IndicConstrAdder linearAdder() {
    return dvn::IndicConstrAdder(data, std::make_shared<dvn::LinConstrAdder>(data));
  }
};

TEST_F(IndicAdderTest, OneCallForAllIndicatorsAfterTheInnerRows) {
  // One plain row is added first. The indicator rows therefore land at row positions 1 and 2,
  // while indicator positions still start at 0.
  dvn::LinConstrAdder(data).add(linearRows(1).build());
  xprs_test::clearJournal();
  // Indicator column 1 with type 3 and indicator column 0 with type 2, one for each of the two
  // inner rows.
  const auto batch = support::indicatorBatch({var(variableSpace(), 1), var(variableSpace(), 0)},
                                             {3, 2}, linearRows(2).build());

  expectRange(linearAdder().add(batch), 0, 2);

  // All inner rows go in one addrows call, then all indicators in one setindicators call.
  ASSERT_EQ(xprs_test::callCount("XPRSaddrows64"), 1u);
  const auto call = xprs_test::calls("XPRSsetindicators");
  ASSERT_EQ(call.size(), 1u);
  EXPECT_EQ(call[0].integer("nrows"), 2);
  EXPECT_EQ(call[0].ints("rowind"), (std::vector<int>{1, 2}));
  EXPECT_EQ(call[0].ints("colind"), (std::vector<int>{1, 0}));
  // Type 3 maps to complement 1 and type 2 to -1. The plain row 0 keeps complement 0, shown below.
  EXPECT_EQ(call[0].ints("complement"), (std::vector<int>{1, -1}));
  const auto m = model();
  EXPECT_EQ(m.rows.at(1).name, "r0");
  EXPECT_EQ(m.rows.at(2).name, "r1");
  EXPECT_EQ(m.rows.at(2).indicatorCol, 0);
  EXPECT_EQ(m.rows.at(0).complement, 0);
  // linRows counts all three linear rows, while indicators counts only the two conditional ones.
  EXPECT_EQ(data->linRows->size(), 3);
  EXPECT_EQ(data->indicators->size(), 2);
  // A second batch continues the indicator positions, not the row positions.
  expectRange(linearAdder().add(
                  support::indicatorBatch({var(variableSpace(), 0)}, {3}, linearRows(1).build())),
              2, 1);
}

TEST_F(IndicAdderTest, QuadraticRowsThroughTheQuadraticInnerAdder) {
  // One quadratic row over columns 2 and 3, with a single term at matrix position (0, 1), constant
  // -1 and type 1.
  auto rows = ConstraintBatchBuilder(Fn::kQuadratic, Dom::kStaticBounded);
  rows.symbols({variables(variableSpace(), {2, 3})})
      .quadraticTerms({support::tripletMatrix(2, 2, {0}, {1}, {1.0})})
      .constants({-1.0})
      .types({1});
  // The inner adder decides the row kind. The indicator adder links the new row 0 to column 0, and
  // the row is counted in quadRows.
  dvn::IndicConstrAdder adder(data, std::make_shared<dvn::QuadConstrAdder>(data));
  expectRange(adder.add(support::indicatorBatch({var(variableSpace(), 0)}, {3}, rows.build())), 0,
              1);
  EXPECT_EQ(xprs_test::calls("XPRSsetindicators").at(0).ints("rowind"), (std::vector<int>{0}));
  EXPECT_EQ(data->quadRows->size(), 1);
  EXPECT_EQ(model().rows.at(0).indicatorCol, 0);
}

TEST_F(IndicAdderTest, EmptyBatchDoesNotCallTheInnerAdder) {
  // No indicators and no types, although the inner batch has one row. The result is the empty list
  // and nothing is recorded, so the inner row is never added.
  const auto batch = support::indicatorBatch({}, {}, linearRows(1).build());
  EXPECT_EQ(linearAdder().add(batch).list(), ezo::idx::List::EmptyList::instance());
  EXPECT_TRUE(xprs_test::journal().empty());
}

TEST_F(IndicAdderTest, InnerAdderIsRequired) {
  // The null check happens in the constructor, before any batch is seen.
  EXPECT_EQ(raised<ezo::CheckException>([&] { dvn::IndicConstrAdder(data, nullptr); }),
            "Check Error (3): 'inner' must not be null.");
}

TEST_F(IndicAdderTest, SpaceAndActivityAreItsOwn) {
  auto adder =
      std::make_shared<dvn::IndicConstrAdder>(data, std::make_shared<dvn::LinConstrAdder>(data));
  // The space is the indicator space id from the shared data, not the inner adder's row space.
  EXPECT_EQ(adder->space(), data->spaceIds[dvn::kIndicatorSpace]);
  // Releasing the shared data makes the adder inactive, and add then refuses with a support error
  // rather than touching freed state.
  data.reset();
  EXPECT_FALSE(adder->isActive());
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { adder->add({}); }),
            "Support Error: Adder inactive");
}

class RefusedIndicTest : public IndicAdderTest, public ::testing::WithParamInterface<RefusedCase> {
 protected:
  // Starts from two indicators, columns 0 and 1 with types 3 and 2, over two linear rows. It
  // applies the change named by what, so the indicator list, the flags and the inner rows stop
  // matching in count, reference or type.
  ezo::opt::LinkedConstraintContainer batchFor(const std::string& what) {
    const auto space = variableSpace();
    std::vector<Symbol<double>> indicators = {var(space, 0), var(space, 1)};
    std::vector<int> types = {3, 2};
    int rows = 2;
    if (what == "vector as indicator")
      indicators[1] = variables(space, {1});
    if (what == "indicator of another space")
      indicators[1] = var(space + 1000, 1);
    // Column 4 lies past the four columns 0 to 3 made in SetUp.
    if (what == "indicator past the columns")
      indicators[1] = var(space, 4);
    if (what == "negative indicator")
      indicators[1] = var(space, -1);
    if (what == "type code 0")
      types = {3, 0};
    if (what == "indicators short")
      indicators.pop_back();
    if (what == "flags short") {
      // Replaces the whole domain dictionary with one whose entry 0 is a length-2 container
      // holding no values, so the flags have the right size but are empty.
      auto batch = support::indicatorBatch(indicators, {3, 2}, linearRows(2).build());
      auto domain = std::make_shared<support::HostDict>();
      domain->put(0, support::valuelessContainer<int>(2));
      batch.domain = ezo::attr::ContainerDict(domain);
      return batch;
    }
    if (what == "rows short")
      rows = 1;
    if (what == "rows long")
      rows = 3;
    // The second inner row carries type code 7, which the inner adder refuses with the domain type
    // error.
    if (what == "bad inner row") {
      return support::indicatorBatch(indicators, types, linearRows(2).types({1, 7}).build());
    }
    return support::indicatorBatch(indicators, types, linearRows(rows).build());
  }
};

TEST_P(RefusedIndicTest, NoUnconditionalRowsLeftBehind) {
  const std::string text =
      raised<ezo::Exception>([&] { linearAdder().add(batchFor(GetParam().what)); });
  EXPECT_EQ(text.rfind(GetParam().expected, 0), 0u) << text;
  // An empty record shows that every refusal, including the inner row's, happens before any
  // library call, so no unconditional row is written first.
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_TRUE(model().rows.empty());
  EXPECT_EQ(data->rows->count, 0);
  EXPECT_EQ(data->indicators->size(), 0);
  EXPECT_TRUE(mutexFree());
}

INSTANTIATE_TEST_SUITE_P(
    Batches, RefusedIndicTest,
    ::testing::Values(
        RefusedCase{"vector as indicator", "Support Error: Input not supported"},
        RefusedCase{"indicator of another space", "Support Error: Input not supported"},
        RefusedCase{"indicator past the columns", "Support Error: Input not supported"},
        RefusedCase{"negative indicator", "Support Error: Input not supported"},
        RefusedCase{"type code 0", "Support Error: Domain type not supported."},
        RefusedCase{"indicators short", "Support Error: Input not supported"},
        RefusedCase{"flags short", "Support Error: Input not supported"},
        RefusedCase{"rows short", "Support Error: Input not supported"},
        RefusedCase{"rows long", "Support Error: Input not supported"},
        RefusedCase{"bad inner row", "Support Error: Domain type not supported."}),
    NamedByWhat());

}  // namespace
}  // namespace loading_test
