/*
 * Tests how framework exceptions render their text, and the helpers that build check messages,
 * number text and checked numeric casts. what() joins the category, the code in parentheses when
 * there is one, ": ", the message and, when a trace is given, " [Trace: ...]"; each subclass and
 * builder supplies its own category and fixed code. Check helpers phrase their failure with
 * compareCheckMessage and throw CheckException. Numbers inside messages use fifteen significant
 * digits and must not depend on the global C++ locale.
 */
#include "ezo/exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <optional>
#include <string>

#include "ezo/attr/exception.h"
#include "ezo/opt/exception.h"
#include "ezo/yaml/exception.h"

namespace {

TEST(ExceptionTest, RendersCategoryCodeMessageAndTrace) {
  EXPECT_STREQ(
      ezo::CheckException("'lower_bound' (which is 5) must be less or equal to 3.", 6).what(),
      "Check Error (6): 'lower_bound' (which is 5) must be less or equal to 3.");
  EXPECT_STREQ(ezo::opt::SupportException("Domain type not supported.").what(),
               "Support Error: Domain type not supported.");
  EXPECT_STREQ(ezo::attr::makeDefaultNotSupportedException().what(),
               "Attribute Error (0): Attribute default not supported");
  // An empty category still leaves the ": " separator in front of the message.
  EXPECT_STREQ(ezo::Exception("", "Requires model to be started first.").what(),
               ": Requires model to be started first.");
  // Code 32 appears in parentheses and the last argument is appended as the trace.
  EXPECT_STREQ(ezo::Exception("Xpress", "m", 32, "XPRSaddrows64").what(),
               "Xpress (32): m [Trace: XPRSaddrows64]");
  EXPECT_STREQ(ezo::yaml::EmitterException("Cannot flush", 2).what(),
               "YAML Emitter Error (2): Cannot flush");
}

// Each class with an 8-bit code shows it, also when it is 0; the builders set their fixed codes.
TEST(ExceptionTest, EightBitCodesAreAlwaysShown) {
  // Each subclass is sliced into this base member, so the checks expect code() and what() to be
  // held by ezo::Exception itself.
  struct Case {
    ezo::Exception exception;
    // std::nullopt means no code and no parentheses, unlike a code of 0, which still prints as
    // "(0)".
    std::optional<int> code;
    const char* text;
  };
  // The builders carry fixed codes: true 1, equal 4, greater-or-equal 8, set-not-supported 1.
  // Equal start and current marks give only the "at:" position, and no code with an empty trace
  // adds neither parentheses nor a trace part.
  const Case cases[] = {
      {ezo::CheckException("m", 0), 0, "Check Error (0): m"},
      {ezo::attr::Exception("m", 0), 0, "Attribute Error (0): m"},
      {ezo::yaml::ParserException("m", {1, 1, 0}, {1, 1, 0}, 0), 0,
       "YAML Parser Error (0): m (at: line 1, col 1)."},
      {ezo::yaml::EmitterException("m", 0), 0, "YAML Emitter Error (0): m"},
      {ezo::opt::SupportException("m"), std::nullopt, "Support Error: m"},
      {ezo::makeCheckTrueException("m", "t"), 1, "Check Error (1): m [Trace: t]"},
      {ezo::makeCheckEqualException("m"), 4, "Check Error (4): m"},
      {ezo::makeCheckGreaterEqualException("m"), 8, "Check Error (8): m"},
      {ezo::attr::makeSetNotSupportedException(), 1,
       "Attribute Error (1): Attribute does not support to set."},
      {ezo::Exception("Cast Error", "m", std::nullopt, ""), std::nullopt, "Cast Error: m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.exception.code(), c.code) << c.text;
    EXPECT_STREQ(c.exception.what(), c.text);
  }
}

TEST(ExceptionTest, WhatIsRenderedOnceAndKept) {
  const ezo::Exception e("Cat", "msg", std::nullopt, "");
  const char* first = e.what();
  // Pointer equality, not just equal text, so what() must not build a new string on each call.
  EXPECT_EQ(first, e.what());
  EXPECT_STREQ(first, "Cat: msg");
}

TEST(ExceptionTest, ExceptionsAreCaughtAsTheirBase) {
  try {
    throw ezo::attr::makeSetNotSupportedException("trace");
  } catch (const ezo::Exception& e) {
    EXPECT_STREQ(e.what(),
                 "Attribute Error (1): Attribute does not support to set. [Trace: trace]");
    EXPECT_EQ(e.code(), 1);
  }
}

TEST(CheckMessageTest, BuildsTheFixedTexts) {
  // An empty last argument prints the bound bare; a name, as in the third call, prints it as "'y'
  // (which is 3)".
  EXPECT_EQ(ezo::compareCheckMessage("strlen(tag)", 0, "greater than", 0, ""),
            "'strlen(tag)' (which is 0) must be greater than 0.");
  EXPECT_EQ(ezo::compareCheckMessage("default_value", 12, "less or equal to", 10, ""),
            "'default_value' (which is 12) must be less or equal to 10.");
  EXPECT_EQ(ezo::compareCheckMessage("x", 2.5, "equal to", 3.0, "y"),
            "'x' (which is 2.5) must be equal to 'y' (which is 3).");
  EXPECT_EQ(ezo::compareCheckMessage("n", 7ul, "less than", 3ul, ""),
            "'n' (which is 7) must be less than 3.");
  // Each value keeps its own type in the text: the largest unsigned long prints in full and -1
  // stays -1, rather than both being converted to one common type.
  EXPECT_EQ(ezo::compareCheckMessage("count", 18446744073709551615ul, "less or equal to", -1, "b"),
            "'count' (which is 18446744073709551615) must be less or equal to 'b' (which is -1).");
  EXPECT_EQ(ezo::compareCheckMessage("v", -0.1, "greater than", 1.0 / 3, ""),
            "'v' (which is -0.1) must be greater than 0.333333333333333.");
  EXPECT_EQ(ezo::boolCheckMessage("a < b", true), "'a < b' must be true.");
  EXPECT_EQ(ezo::boolCheckMessage("a < b", false), "'a < b' must be false.");
  EXPECT_EQ(ezo::notNullCheckMessage("info"), "'info' must not be null.");
}

TEST(CheckMessageTest, CheckLessOrEqual) {
  EXPECT_NO_THROW(ezo::checkLessOrEqual("v", 3, 3));
  EXPECT_NO_THROW(ezo::checkLessOrEqual("v", 2.0, 2.0));
  try {
    // NaN fails with code 6 because every comparison with NaN is false, so the check must pass
    // only when value <= bound holds.
    ezo::checkLessOrEqual("v", std::nan(""), 1.0);
    FAIL() << "NaN passed";
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), 6);
    EXPECT_STREQ(e.what(), "Check Error (6): 'v' (which is nan) must be less or equal to 1.");
  }
  EXPECT_THROW(ezo::checkLessOrEqual("v", 4, 3), ezo::CheckException);
}

struct NumberCase {
  double value;
  const char* text;
};

TEST(NumberTextTest, FifteenSignificantDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  // As with printf's %.15g: 1e15 has exponent 15, not below the precision, so it switches to
  // exponent form, and 1e-5 does too since its exponent is below -4; -0.0 gives "0" without its
  // sign.
  const NumberCase cases[] = {
      {3, "3"},           {2.5, "2.5"},    {0.1, "0.1"},    {2.0 / 3, "0.666666666666667"},
      {100000, "100000"}, {1e15, "1e+15"}, {1e20, "1e+20"}, {1e-5, "1e-05"},
      {inf, "inf"},       {-inf, "-inf"},  {-0.0, "0"},     {0.0, "0"},
      {-1.5, "-1.5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ezo::numberText(15, c.value), c.text) << c.value;
  }
}

// A global C++ locale with a decimal comma and thousands grouping, as a host may install.
class GroupingCommaNumpunct : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Groups of three digits, so under this locale 1234567.5 would read 1.234.567,5.
  std::string do_grouping() const override { return "\3"; }
};

TEST(NumberTextTest, IgnoresTheProcessLocale) {
  // locale::global returns the locale it replaces; it is restored before the checks so later tests
  // run with it.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new GroupingCommaNumpunct));
  const std::string number = ezo::numberText(15, 1234567.5);
  const std::string message = ezo::compareCheckMessage("v", 2.5, "less or equal to", 1e6, "");
  // The code 1234 would print as 1.234 if the text used the global locale.
  const std::string rendered = ezo::Exception("Xpress", "m", 1234).what();
  std::locale::global(previous);
  EXPECT_EQ(number, "1234567.5");
  EXPECT_EQ(message, "'v' (which is 2.5) must be less or equal to 1000000.");
  EXPECT_EQ(rendered, "Xpress (1234): m");
}

TEST(NumCastTest, NarrowsOnlyWhatFits) {
  EXPECT_EQ(ezo::numCast<int>(2147483647ul), 2147483647);
  EXPECT_EQ(ezo::numCast<unsigned long>(0), 0ul);
  try {
    ezo::numCast<int>(2147483648ul);
    FAIL();
  } catch (const ezo::Exception& e) {
    // A failed cast is a plain Exception with the "Cast Error" category and no code.
    EXPECT_STREQ(e.what(), "Cast Error: Cannot cast 2147483648 from 'long unsigned int' to 'int'.");
    EXPECT_FALSE(e.code().has_value());
  }
  try {
    // -1 is refused for an unsigned target even though its bit pattern would fit.
    ezo::numCast<unsigned long>(-1);
    FAIL();
  } catch (const ezo::Exception& e) {
    EXPECT_STREQ(e.what(), "Cast Error: Cannot cast -1 from 'int' to 'long unsigned int'.");
  }
}

struct ParserMessageCase {
  const char* message;
  ezo::yaml::Mark start;
  ezo::yaml::Mark at;
  const char* stored;
};

TEST(ParserExceptionTest, RewritesTheMessage) {
  // The rewrite trims surrounding whitespace, drops one trailing period and appends " (at: ...).";
  // "two.." keeps one period and a whitespace-only message becomes empty. The start is named
  // whenever the two marks differ in any field, even only in the third, as in the "index only"
  // case. Non-ASCII bytes pass through unchanged.
  const ParserMessageCase cases[] = {
      {"Expected event 'Scalar', but is 'MapStart'",
       {4, 1, 30},
       {4, 3, 32},
       "Expected event 'Scalar', but is 'MapStart' (at: line 4, col 3; start at: line 4, col 1)."},
      {" text. ", {1, 1, 0}, {1, 1, 0}, "text (at: line 1, col 1)."},
      {" \t\n", {1, 1, 0}, {1, 1, 0}, " (at: line 1, col 1)."},
      {"two..", {1, 1, 0}, {1, 1, 0}, "two. (at: line 1, col 1)."},
      {"index only",
       {1, 1, 0},
       {1, 1, 5},
       "index only (at: line 1, col 1; start at: line 1, col 1)."},
      {"caf\xc3\xa9", {2, 1, 0}, {2, 1, 0}, "caf\xc3\xa9 (at: line 2, col 1)."},
  };
  for (const auto& c : cases) {
    const ezo::yaml::ParserException e(c.message, c.start, c.at, 4);
    EXPECT_EQ(e.message(), c.stored);
    // what() is the category and code followed by the stored, rewritten message.
    EXPECT_EQ(std::string(e.what()), std::string("YAML Parser Error (4): ") + c.stored);
  }
}

}  // namespace
