// The journal of calls and failure injection.

#include <thread>

#include "stand_in_fixture.h"

namespace {

using JournalTest = StandInTest;

TEST_F(JournalTest, CallsAreJournalledWithCopiesOfTheirArguments) {
  addColumns(2);
  // Two columns exist from addColumns, so indices 0 and 1 are valid; clearing here drops the
  // setup's calls, so the journal below holds only this test's call.
  xprs_test::clearJournal();
  xprs_int64_t start[] = {0, 2};
  int cols[] = {0, 1, 1};
  double coefs[] = {1.0, 2.0, 3.0};
  double rhs[] = {-3.0, 1.0};
  // start {0, 2} over three coefficients gives row 0 entries 0 and 1 and row 1 entry 2; rng is
  // passed null and is recorded as null.
  ASSERT_EQ(XPRSaddrows64(prob, 2, 3, "GE", rhs, nullptr, start, cols, coefs), 0);
  // The caller's arrays may change afterwards; the journal holds copies.
  cols[0] = 9;
  auto calls = xprs_test::calls("XPRSaddrows64");
  ASSERT_EQ(calls.size(), 1u);
  const auto& call = calls[0];
  EXPECT_EQ(call.handle, prob);
  EXPECT_EQ(call.result, 0);
  EXPECT_EQ(call.integer("nrows"), 2);
  EXPECT_EQ(call.text("rowtype"), "GE");
  EXPECT_EQ(call.reals("rhs"), (std::vector<double>{-3.0, 1.0}));
  EXPECT_TRUE(call.isNull("rng"));
  EXPECT_EQ(call.integers("start"), (std::vector<long long>{0, 2}));
  EXPECT_EQ(call.ints("colind"), (std::vector<int>{0, 1, 1}));
  // Each accessor checks the kind recorded for the argument: an unknown name throws out_of_range,
  // and reading the integer nrows as a real throws invalid_argument.
  EXPECT_THROW(call.arg("nothing"), std::out_of_range);
  EXPECT_THROW(call.real("nrows"), std::invalid_argument);
}

TEST_F(JournalTest, FailedCallsAreJournalledWithTheirCode) {
  xprs_test::clearJournal();
  // A failing call is journalled like any other, in call order and with its nonzero result.
  EXPECT_NE(XPRSchgobjsense(prob, 3), 0);
  // With first and last both 0 the names block holds one name, which texts splits out.
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_OBJECTIVE, "obj", 0, 0), 0);
  auto journal = xprs_test::journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].function, "XPRSchgobjsense");
  EXPECT_NE(journal[0].result, 0);
  EXPECT_EQ(journal[1].texts("names"), (std::vector<std::string>{"obj"}));
}

TEST_F(JournalTest, InjectedFailureHitsTheNthCallOnly) {
  // Only the second call to the function counted from this injection fails, returning 77 and
  // setting the last error; the calls either side succeed.
  xprs_test::injectFailure("XPRSsetintcontrol", 2, 77, "control refused");
  EXPECT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, 0), 0);
  EXPECT_EQ(XPRSsetintcontrol(prob, XPRS_THREADS, 4), 77);
  EXPECT_EQ(lastError(), "control refused");
  EXPECT_EQ(XPRSsetintcontrol(prob, XPRS_THREADS, 4), 0);
  // The failed call did nothing.
  EXPECT_EQ(xprs_test::intControl(prob, XPRS_PRESOLVE), 0);
  auto calls = xprs_test::calls("XPRSsetintcontrol");
  ASSERT_EQ(calls.size(), 3u);
  // The journal keeps the injected code as the call's result.
  EXPECT_EQ(calls[1].result, 77);
}

TEST_F(JournalTest, InjectionsOfOneFunctionCountIndependently) {
  // Each injection keeps its own ordinal, so calls one to four return 5, 0, 6 and 0.
  xprs_test::injectFailure("XPRSchgobjsense", 1, 5, "first");
  xprs_test::injectFailure("XPRSchgobjsense", 3, 6, "third");
  EXPECT_EQ(XPRSchgobjsense(prob, 1), 5);
  EXPECT_EQ(XPRSchgobjsense(prob, 1), 0);
  EXPECT_EQ(XPRSchgobjsense(prob, 1), 6);
  EXPECT_EQ(lastError(), "third");
  EXPECT_EQ(XPRSchgobjsense(prob, 1), 0);
}

// No fixture runs here, so the test resets the library itself, both before and after its checks.
TEST(JournalLibrary, InjectionIntoInitAndCreationCalls) {
  xprs_test::reset();
  xprs_test::injectFailure("XPRSinit", 1, 3, "no licence");
  EXPECT_EQ(XPRSinit(nullptr), 3);
  char text[XPRS_LASTERROR_SIZE] = {};
  XPRSgetlasterror(nullptr, text);
  EXPECT_STREQ(text, "no licence");
  // A failed init is not counted, and a second XPRSinit is still needed.
  EXPECT_EQ(xprs_test::initCount(), 0);
  ASSERT_EQ(XPRSinit(nullptr), 0);
  xprs_test::injectFailure("XPRScreateprob", 1, 4, "no memory");
  xprs_test::injectFailure("XPRS_msp_create", 1, 5, "no pool");
  xprs_test::injectFailure("XPRS_mse_create", 1, 6, "no enumerator");
  XPRSprob prob = nullptr;
  XPRSsolpool msp = nullptr;
  XPRSsolenum mse = nullptr;
  EXPECT_EQ(XPRScreateprob(&prob), 4);
  // A failed creation leaves the handle null and registers nothing.
  EXPECT_EQ(prob, nullptr);
  EXPECT_EQ(XPRS_msp_create(&msp), 5);
  EXPECT_EQ(XPRS_mse_create(&mse), 6);
  // With no pool given this reads the last error overall, which is the enumerator's failure, the
  // most recent.
  XPRS_msp_getlasterror(nullptr, nullptr, text, sizeof text, nullptr);
  EXPECT_STREQ(text, "no enumerator");
  EXPECT_TRUE(xprs_test::problems().empty());
  EXPECT_TRUE(xprs_test::pools().empty());
  EXPECT_EQ(XPRScreateprob(&prob), 0);
  EXPECT_EQ(xprs_test::problems(), std::vector<XPRSprob>{prob});
  xprs_test::reset();
}

TEST_F(JournalTest, InjectedFailureOfAPoolCallSetsThePoolsError) {
  XPRSsolpool msp = nullptr;
  ASSERT_EQ(XPRS_msp_create(&msp), 0);
  xprs_test::injectFailure("XPRS_msp_probattach", 1, 12, "pool busy");
  EXPECT_EQ(XPRS_msp_probattach(msp, prob), 12);
  char text[XPRS_LASTERROR_SIZE] = {};
  XPRS_msp_getlasterror(msp, nullptr, text, sizeof text, nullptr);
  EXPECT_STREQ(text, "pool busy");
  // The failed attach left the problem unattached.
  EXPECT_TRUE(xprs_test::attached(msp).empty());
}

void countMessages(XPRSprob, void* data, const char*, int, int) {
  // The callback's data is the test's counter, so each delivered message adds one.
  ++*static_cast<int*>(data);
}

// With the journal off a call takes a shorter path; injections, scripted messages and every check
// still apply, and the journal picks up again once it is back on.
TEST_F(JournalTest, CallsWithTheJournalOffStillCheckFailAndDeliver) {
  addColumns(2);
  xprs_test::setJournalling(false);
  xprs_test::clearJournal();
  const int col = 1;
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &col, "I"), 0);
  EXPECT_NE(XPRSchgcoltype(prob, 1, &col, "X"), 0);
  EXPECT_EQ(lastError(), "Invalid column type 'X'.");
  const int outside = 2;
  EXPECT_NE(XPRSchgcoltype(prob, 1, &outside, "B"), 0);
  EXPECT_EQ(lastError(), "Column index 2 out of range.");
  // Three names for indices 0 to 2 don't fit two columns, so the range is refused.
  EXPECT_NE(XPRSaddnames(prob, XPRS_NAMES_COLUMN, "a\0b\0c", 0, 2), 0);
  EXPECT_EQ(lastError(), "Invalid name index range.");
  // Names columns 0 and 1 as a and b, which is checked at the end.
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_COLUMN, "a\0b", 0, 1), 0);

  // Counting starts at the injection: the earlier chgcoltype calls, made while journalling was
  // off, don't count, so the call at 201 is the second.
  xprs_test::injectFailure("XPRSchgcoltype", 2, 41, "type refused");
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &col, "C"), 0);
  EXPECT_EQ(XPRSchgcoltype(prob, 1, &col, "B"), 41);
  EXPECT_EQ(lastError(), "type refused");
  int messages = 0;
  ASSERT_EQ(XPRSaddcbmessage(prob, countMessages, &messages, 0), 0);
  // The scripted message goes out on the next chgcoltype only, so the repeat call leaves the count
  // at 1.
  xprs_test::scriptMessages(prob, "XPRSchgcoltype", {{"typed", 1}});
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &col, "I"), 0);
  EXPECT_EQ(messages, 1);
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &col, "I"), 0);
  EXPECT_EQ(messages, 1);
  auto model = xprs_test::model(prob);
  EXPECT_EQ(model.columns[1].type, 'I');
  EXPECT_EQ(model.columns[1].name, "b");
  EXPECT_TRUE(xprs_test::journal().empty());

  xprs_test::setJournalling(true);
  // Once journalling is back on, this call is recorded, with "x\0y" split into two names.
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_COLUMN, "x\0y", 0, 1), 0);
  auto calls = xprs_test::calls("XPRSaddnames");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].texts("names"), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(calls[0].integer("first"), 0);
}

// A handle a thread has used is refused once it is destroyed, here or on another thread, and after
// a reset.
TEST_F(JournalTest, AHandleUsedBeforeIsRefusedOnceDestroyed) {
  xprs_test::setJournalling(false);
  XPRSprob other = nullptr;
  ASSERT_EQ(XPRScreateprob(&other), 0);
  ASSERT_EQ(XPRSchgobjsense(other, XPRS_OBJ_MAXIMIZE), 0);
  // The handle is destroyed on another thread, and this thread then finds it refused.
  std::thread([other] { EXPECT_EQ(XPRSdestroyprob(other), 0); }).join();
  EXPECT_NE(XPRSchgobjsense(other, XPRS_OBJ_MINIMIZE), 0);
  // The handle is no longer valid, so the error is read with no problem given.
  EXPECT_EQ(lastError(nullptr), "Invalid or destroyed problem.");
  ASSERT_EQ(XPRSchgobjsense(prob, XPRS_OBJ_MAXIMIZE), 0);
  xprs_test::reset();
  // Set again after the reset so that the check below runs with the journal off.
  xprs_test::setJournalling(false);
  EXPECT_NE(XPRSchgobjsense(prob, XPRS_OBJ_MINIMIZE), 0);
  EXPECT_EQ(lastError(nullptr), "Invalid or destroyed problem.");
}

TEST_F(JournalTest, ResetForgetsEverything) {
  xprs_test::injectFailure("XPRSchgobjsense", 1, 5, "pending");
  xprs_test::scriptRun(prob, {});
  xprs_test::reset();
  EXPECT_TRUE(xprs_test::journal().empty());
  EXPECT_TRUE(xprs_test::problems().empty());
  // After the reset the fixture's handle is no longer live, and pendingRuns on it throws.
  EXPECT_FALSE(xprs_test::isLive(prob));
  EXPECT_THROW(xprs_test::pendingRuns(prob), std::invalid_argument);
  ASSERT_EQ(XPRSinit(nullptr), 0);
  ASSERT_EQ(XPRScreateprob(&prob), 0);
  EXPECT_EQ(xprs_test::pendingRuns(prob), 0u);
  // The injection made before the reset would have failed this first call, so its success shows
  // that the reset dropped it.
  EXPECT_EQ(XPRSchgobjsense(prob, 1), 0);
}

}  // namespace
