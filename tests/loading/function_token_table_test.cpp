/*
 * Checks the table that maps host function tags to the optimiser's token type and code. It must
 * hold the 25 expected rows in insertion order, each found by its tag, and lookup must match only
 * the exact text. Building the table again must leave the same table. Several tags share one code,
 * such as the three power tags on XPRS_OP_EXPONENT, so each row is checked by its tag rather than
 * by its code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvn/adder/function_tokens.h"
#include "xprs_testapi.h"

namespace loading_test {
namespace {

// One expected row: the host tag, the optimiser's token type (operator or function) and its code.
struct TokenRow {
  const char* tag;
  int type;
  int code;
};

// The table, row by row in the order of insertion; the codes are the optimiser's.
const std::vector<TokenRow> kExpected = {
    {"ezo:function:basic:Add", XPRS_TOKEN_OPERATOR, XPRS_OP_PLUS},
    {"ezo:function:basic:Subtract", XPRS_TOKEN_OPERATOR, XPRS_OP_MINUS},
    {"ezo:function:basic:Multiply", XPRS_TOKEN_OPERATOR, XPRS_OP_MULTIPLY},
    {"ezo:function:basic:Divide", XPRS_TOKEN_OPERATOR, XPRS_OP_DIVIDE},
    {"ezo:function:basic:Negate", XPRS_TOKEN_OPERATOR, XPRS_OP_UNARYMINUS},
    {"ezo:function:exponential:Power", XPRS_TOKEN_OPERATOR, XPRS_OP_EXPONENT},
    {"ezo:function:exponential:PowerConst", XPRS_TOKEN_OPERATOR, XPRS_OP_EXPONENT},
    {"ezo:function:exponential:Power0", XPRS_TOKEN_OPERATOR, XPRS_OP_EXPONENT},
    {"ezo:function:exponential:Square", XPRS_TOKEN_OPERATOR, -1},
    {"ezo:function:basic:Abs", XPRS_TOKEN_FUNCTION, XPRS_FUNC_ABS},
    {"ezo:function:trigonometric:Sin", XPRS_TOKEN_FUNCTION, XPRS_FUNC_SIN},
    {"ezo:function:trigonometric:Cos", XPRS_TOKEN_FUNCTION, XPRS_FUNC_COS},
    {"ezo:function:trigonometric:Tan", XPRS_TOKEN_FUNCTION, XPRS_FUNC_TAN},
    {"ezo:function:trigonometric:ArcSin", XPRS_TOKEN_FUNCTION, XPRS_FUNC_ARCSIN},
    {"ezo:function:trigonometric:ArcCos", XPRS_TOKEN_FUNCTION, XPRS_FUNC_ARCCOS},
    {"ezo:function:trigonometric:ArcTan", XPRS_TOKEN_FUNCTION, XPRS_FUNC_ARCTAN},
    {"ezo:function:exponential:Exp", XPRS_TOKEN_FUNCTION, XPRS_FUNC_EXP},
    {"ezo:function:exponential:Errf", XPRS_TOKEN_FUNCTION, XPRS_FUNC_ERF},
    {"ezo:function:exponential:ErrfCompl", XPRS_TOKEN_FUNCTION, XPRS_FUNC_ERFC},
    {"ezo:function:exponential:Log", XPRS_TOKEN_FUNCTION, XPRS_FUNC_LN},
    {"ezo:function:exponential:Log10", XPRS_TOKEN_FUNCTION, XPRS_FUNC_LOG10},
    {"ezo:function:exponential:SquareRoot", XPRS_TOKEN_FUNCTION, XPRS_FUNC_SQRT},
    {"ezo:function:basic:Min", XPRS_TOKEN_FUNCTION, XPRS_FUNC_MIN},
    {"ezo:function:basic:Max", XPRS_TOKEN_FUNCTION, XPRS_FUNC_MAX},
    {"ezo:function:basic:Sign", XPRS_TOKEN_FUNCTION, XPRS_FUNC_SIGN},
};

TEST(FunctionTokenTableTest, HoldsExactlyThe25RowsInOrder) {
  // The literal codes of the Part, besides the stand-in's names for them.
  EXPECT_EQ(kExpected[0].code, 5);
  EXPECT_EQ(kExpected[22].code, 33);
  EXPECT_EQ(kExpected[24].code, 46);
  // Builds the table before its rows are read; the last test checks that a second build adds
  // nothing.
  dvn::initFunctionTokenTable();
  const auto rows = dvn::functionTokenRows();
  // Both the row list and the lookup table must hold 25 entries, so a duplicated or dropped tag
  // shows up as a size mismatch.
  ASSERT_EQ(rows.size(), kExpected.size());
  EXPECT_EQ(dvn::functionTokenTable().size(), 25u);
  for (std::size_t k = 0; k < kExpected.size(); ++k) {
    // Attaches the tag to any failure in this iteration.
    SCOPED_TRACE(kExpected[k].tag);
    EXPECT_EQ(rows[k].tag, kExpected[k].tag);
    // Lookup returns a pointer to the stored token, or null when the tag is absent.
    const dvn::FunctionToken* token = dvn::findFunctionToken(kExpected[k].tag);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->type, kExpected[k].type);
    EXPECT_EQ(token->code, kExpected[k].code);
  }
}

TEST(FunctionTokenTableTest, LookupIsExactAndCaseSensitive) {
  // Texts that differ from a stored tag only in case, by a trailing space or by being a shorter
  // prefix find nothing.
  EXPECT_EQ(dvn::findFunctionToken("ezo:function:basic:add"), nullptr);
  EXPECT_EQ(dvn::findFunctionToken("ezo:function:basic:Add "), nullptr);
  EXPECT_EQ(dvn::findFunctionToken("ezo:function:basic"), nullptr);
  // A linear call is consumed with its operands before any lookup; on its own it is not found.
  EXPECT_EQ(dvn::findFunctionToken("ezo:function:linear"), nullptr);
  // The table outlives the texts it is asked with.
  const std::string tag = "ezo:function:exponential:Exp";
  ASSERT_NE(dvn::findFunctionToken(tag), nullptr);
  EXPECT_EQ(dvn::findFunctionToken(tag)->code, XPRS_FUNC_EXP);
}

// A second build must keep the very same table object with its 25 rows, so building twice neither
// replaces nor duplicates entries.
TEST(FunctionTokenTableTest, BuildingAgainChangesNothing) {
  const auto* before = &dvn::functionTokenTable();
  dvn::initFunctionTokenTable();
  EXPECT_EQ(&dvn::functionTokenTable(), before);
  EXPECT_EQ(before->size(), 25u);
}

}  // namespace
}  // namespace loading_test
