/*
 * Tests dvn::VarAdder, which turns a variable batch into new columns. It makes one column call,
 * then one name call per column, a type change per column and a semi-continuous limit where
 * needed. It also copies the batch's start values, basis and priorities into the shared data.
 * Tests compare the order of recorded calls, the resulting model and the data counters. A
 * parameterised suite requires mismatched containers to be refused before anything is recorded. A
 * bad type code is found only while typing, after the columns already exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adder_fixture.h"
#include "ezo/exception.h"
#include "ezo/opt/exception.h"

namespace loading_test {
namespace {

using support::VariableBatchBuilder;
using VarAdderTest = AdderTest;

// Collects the recorded function names in call order, so a test can check the whole sequence at
// once.
std::vector<std::string> functionsCalled() {
  std::vector<std::string> names;
  for (const auto& call : xprs_test::journal()) {
    names.push_back(call.function);
  }
  return names;
}

TEST_F(VarAdderTest, ColumnsGetBoundsTypesAndSemiContinuousLimits) {
  addVariables(2);
  xprs_test::clearJournal();
  // Four columns with type codes 0 to 3. The model checks below show they become 'C', 'I', 'S' and
  // 'R'.
  const auto batch = VariableBatchBuilder()
                         .names({"a", "b", "c", "d"})
                         .types({0, 1, 2, 3})
                         .lower({0.0, -1.0, 5.0, 2.0})
                         .upper({1.0, 4.0, 9.0, 1e20})
                         .build();

  // Two columns already exist, so the range starts at 2 and holds 4 entries.
  expectRange(dvn::VarAdder(data).add(batch), 2, 4);

  // Columns go in first with no coefficients, then a control is read and each column is named
  // separately. Every column then gets its own type change, and each of types 2 and 3 is followed
  // straight away by its limit.
  EXPECT_EQ(functionsCalled(),
            (std::vector<std::string>{"XPRSaddcols64", "XPRSgetintcontrol", "XPRSaddnames",
                                      "XPRSaddnames", "XPRSaddnames", "XPRSaddnames",
                                      "XPRSchgcoltype", "XPRSchgcoltype", "XPRSchgcoltype",
                                      "XPRSchgglblimit", "XPRSchgcoltype", "XPRSchgglblimit"}));
  const auto addCols = xprs_test::calls("XPRSaddcols64").at(0);
  EXPECT_EQ(addCols.integer("ncols"), 4);
  EXPECT_EQ(addCols.integer("ncoefs"), 0);
  // The column call carries no objective, start or matrix arrays.
  for (const char* absent : {"objcoef", "start", "rowind", "rowcoef"}) {
    EXPECT_TRUE(addCols.isNull(absent)) << absent;
  }
  const auto columns = model().columns;
  ASSERT_EQ(columns.size(), 6u);
  const std::vector<char> types = {'C', 'I', 'S', 'R'};
  const std::vector<double> lower = {0.0, -1.0, 5.0, 2.0};
  const std::vector<double> upper = {1.0, 4.0, 9.0, 1e20};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(columns[2 + k].type, types[k]);
    // The semi-continuous limit is the lower bound, which stays as the host gave it.
    EXPECT_EQ(columns[2 + k].lb, lower[k]);
    EXPECT_EQ(columns[2 + k].ub, upper[k]);
  }
  const auto limits = xprs_test::calls("XPRSchgglblimit");
  // The limits target the new columns at positions 4 and 5, which are batch items 2 and 3 offset
  // by the two existing columns. Each limit takes its column's lower bound, 5 and 2.
  EXPECT_EQ(limits.at(0).ints("colind"), std::vector<int>{4});
  EXPECT_EQ(limits.at(0).reals("limit"), std::vector<double>{5.0});
  EXPECT_EQ(limits.at(1).ints("colind"), std::vector<int>{5});
  EXPECT_EQ(limits.at(1).reals("limit"), std::vector<double>{2.0});
}

TEST_F(VarAdderTest, HostValuesAreCopiedForTheNewColumnsOnly) {
  addVariables(1);
  // The single existing column starts with no initial value.
  EXPECT_EQ(data->initialValues->valueCount(), 0);
  const auto batch = VariableBatchBuilder::continuous(2, 0.0, 1.0)
                         .initial({0.25, 0.75})
                         .basis({1, 2})
                         .priorities({3.0, 7.0})
                         .build();
  dvn::VarAdder(data).add(batch);
  // Only the new columns take host values. Column 0 keeps the default 0.0, and columns 1 and 2 get
  // 0.25 and 0.75.
  EXPECT_EQ(data->initialValues->getAll(0), (std::vector<double>{0.0, 0.25, 0.75}));
  EXPECT_EQ(data->columnBasis->get(1, 0), 1);
  EXPECT_EQ(data->columnBasis->get(2, 0), 2);
  EXPECT_EQ(data->priorities->get(2, 0), 7.0);
  // columnInfeasible gets an item for every column, old and new.
  EXPECT_EQ(data->columnInfeasible->itemCount(), 3);

  // Containers without values leave the defaults the new columns were given.
  const auto valueless = VariableBatchBuilder::continuous(1, 0.0, 1.0)
                             .domainEntry(3, support::valuelessContainer<double>(1))
                             .build();
  dvn::VarAdder(data).add(valueless);
  // Column 3 keeps the default 0.0, but the basis container still grows to four items.
  EXPECT_EQ(data->initialValues->get(3, 0), 0.0);
  EXPECT_EQ(data->columnBasis->itemCount(), 4);
}

// Containers that do not fit the batch: refused before the mutex is taken, with nothing changed.
struct MismatchCase {
  const char* what;
  VariableBatchBuilder batch;
  const char* expected;  // the start of the exception text
};

class VarAdderMismatchTest : public AdderTest,
                             public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(VarAdderMismatchTest, RefusedBeforeAnythingChanges) {
  addVariables(1);
  xprs_test::clearJournal();
  const std::string text =
      raised<ezo::Exception>([&] { dvn::VarAdder(data).add(GetParam().batch.build()); });
  EXPECT_EQ(text.rfind(GetParam().expected, 0), 0u) << text;
  // No recorded call, still one column and still one initial value item, which shows the refusal
  // came before the column call.
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_EQ(model().columns.size(), 1u);
  EXPECT_EQ(data->columns->count, 1);
  EXPECT_EQ(data->initialValues->itemCount(), 1);
  EXPECT_TRUE(mutexFree());
}

// Expected as the whole exception text, while the other two constants are prefixes.
const char* const kNotStarted = ": Requires model to be started first.";
const char* const kItemCountCheck = "Check Error";
const char* const kInputNotSupported = "Support Error: Input not supported";

// Mismatched bounds, type codes and names fail with the support error. Mismatched priorities,
// start values and basis fail the item-count check.
INSTANTIATE_TEST_SUITE_P(
    Containers, VarAdderMismatchTest,
    ::testing::Values(
        MismatchCase{"short lower bounds",
                     VariableBatchBuilder::continuous(3, 0.0, 1.0).lower({0.0, 0.0}),
                     kInputNotSupported},
        MismatchCase{"missing upper bounds", VariableBatchBuilder().types({0}).lower({0.0}),
                     kInputNotSupported},
        MismatchCase{"valueless type codes",
                     VariableBatchBuilder::continuous(2, 0.0, 1.0)
                         .domainEntry(0, support::valuelessContainer<int>(2)),
                     kInputNotSupported},
        MismatchCase{"more names than columns",
                     VariableBatchBuilder::continuous(1, 0.0, 1.0).names({"a", "b"}),
                     kInputNotSupported},
        MismatchCase{"fewer names than columns",
                     VariableBatchBuilder::continuous(2, 0.0, 1.0).names({"a"}),
                     kInputNotSupported},
        MismatchCase{"short priorities",
                     VariableBatchBuilder::continuous(2, 0.0, 1.0).priorities({1.0}),
                     kItemCountCheck},
        MismatchCase{"long start values",
                     VariableBatchBuilder::continuous(1, 0.0, 1.0).initial({1.0, 2.0}),
                     kItemCountCheck},
        MismatchCase{"short basis", VariableBatchBuilder::continuous(2, 0.0, 1.0).basis({1}),
                     kItemCountCheck}),
    NamedByWhat());

TEST_F(VarAdderTest, ItemCountCheckNamesTheCopiedContainer) {
  const auto batch = VariableBatchBuilder::continuous(2, 0.0, 1.0).priorities({1.0}).build();
  // The check text gives the copied container's item count, 1, against the column count, 2.
  EXPECT_EQ(raised<ezo::CheckException>([&] { dvn::VarAdder(data).add(batch); }),
            "Check Error (4): 'container.itemCount()' (which is 1) must be equal to 2.");
}

TEST_F(VarAdderTest, BadTypeCodeLeavesEarlierColumnsTyped) {
  // Type code 4 is refused for the third column after columns 0 and 1 have been typed. The three
  // columns stay, the mutex is released and the next add continues at position 3.
  const auto batch = VariableBatchBuilder::continuous(3, 0.0, 1.0).types({1, 1, 4}).build();
  EXPECT_EQ(raised<ezo::opt::SupportException>([&] { dvn::VarAdder(data).add(batch); }),
            "Support Error: Domain type not supported.");
  const auto columns = model().columns;
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].type, 'I');
  EXPECT_EQ(columns[1].type, 'I');
  EXPECT_EQ(data->columns->count, 3);
  EXPECT_TRUE(mutexFree());
  expectRange(addVariables(1), 3, 1);
}

TEST_F(VarAdderTest, NotStartedIsReportedByTheFirstCall) {
  // A fresh problem object that was never started makes the first library call fail with
  // kNotStarted, and no column is counted.
  data->xprob = std::make_shared<dvn::XpressProb>();
  EXPECT_EQ(raised<ezo::Exception>([&] { addVariables(2); }), kNotStarted);
  EXPECT_EQ(data->columns->count, 0);
  EXPECT_TRUE(mutexFree());
}

}  // namespace
}  // namespace loading_test
