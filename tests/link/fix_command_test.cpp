/*
 * Tests the fix command from dvn::makeFixCommand on a started problem state, reading the Xpress
 * test journal. It checks that one run calls XPRSfixmipentities with options 1, marks the problem
 * fixed and leaves every command over it unavailable. A failed call or a solver that was never
 * started leaves it available, clearing the problem makes it available again, and once the state
 * is gone it does nothing.
 */
#include "dvn/solver/fix_command.h"

#include <gtest/gtest.h>

#include <memory>

#include "dvn/xpress/xpress_exception.h"
#include "link_run_fixture.h"

namespace {

using dvn_test::raised;
using FixCommandTest = dvn_test::StartedStateTest;

TEST_F(FixCommandTest, RunsOnceAndThenNoCommandOfTheSolverIsAvailable) {
  const auto command = dvn::makeFixCommand(data);
  // A second command over the same data shows that one run makes both commands unavailable.
  const auto other = dvn::makeFixCommand(data);
  ASSERT_TRUE(command->isAvailable());

  command->run();

  const auto fixes = xprs_test::calls("XPRSfixmipentities");
  ASSERT_EQ(fixes.size(), 1u);
  EXPECT_EQ(fixes[0].integer("options"), 1);
  EXPECT_TRUE(data->xprob->isFixed());
  EXPECT_FALSE(command->isAvailable());
  EXPECT_FALSE(other->isAvailable());

  // Neither the second command nor a repeat run reaches Xpress, so the journal still holds a
  // single fix call.
  other->run();
  command->run();
  EXPECT_EQ(xprs_test::callCount("XPRSfixmipentities"), 1u);
}

TEST_F(FixCommandTest, RefusedFixLeavesTheCommandAvailable) {
  const auto command = dvn::makeFixCommand(data);
  // The injected failure makes XPRSfixmipentities report code 21 with "cannot fix", and both
  // appear in the exception text with the traced function name.
  xprs_test::injectFailure("XPRSfixmipentities", 1, 21, "cannot fix");
  EXPECT_EQ(raised<dvn::XpressException>([&] { command->run(); }),
            "Xpress (21): cannot fix [Trace: XPRSfixmipentities]");
  EXPECT_FALSE(data->xprob->isFixed());
  EXPECT_TRUE(command->isAvailable());
  // The retry succeeds, and only then does the command turn unavailable.
  EXPECT_NO_THROW(command->run());
  EXPECT_FALSE(command->isAvailable());
}

TEST_F(FixCommandTest, ClearedProblemMakesItAvailableAgain) {
  const auto command = dvn::makeFixCommand(data);
  command->run();
  data->xprob->clear();
  EXPECT_TRUE(command->isAvailable());
}

TEST_F(FixCommandTest, BeforeStartItIsAvailableButCannotRun) {
  // A bare Data with a fresh problem was never started: the command still reports available, but
  // run raises the not-started error and leaves the problem unfixed.
  const auto unstarted = std::make_shared<dvn::Data>();
  unstarted->xprob = std::make_shared<dvn::XpressProb>();
  const auto command = dvn::makeFixCommand(unstarted);
  EXPECT_TRUE(command->isAvailable());
  EXPECT_EQ(raised<ezo::Exception>([&] { command->run(); }), dvn_test::kNotStarted);
  EXPECT_FALSE(unstarted->xprob->isFixed());
  EXPECT_TRUE(command->isAvailable());
}

TEST_F(FixCommandTest, OutlivingTheProblemStateItDoesNothing) {
  const auto command = dvn::makeFixCommand(data);
  // Resetting the fixture's only strong reference ends the problem state, and clearing the journal
  // exposes any Xpress call that run might make.
  data.reset();
  xprs_test::clearJournal();
  EXPECT_FALSE(command->isAvailable());
  EXPECT_NO_THROW(command->run());
  EXPECT_TRUE(xprs_test::journal().empty());
}

TEST_F(FixCommandTest, HoldsOnlyAWeakReference) {
  const auto command = dvn::makeFixCommand(data);
  // The command adds no owner, so use_count stays at the fixture's one reference.
  EXPECT_EQ(data.use_count(), 1);
}

}  // namespace
