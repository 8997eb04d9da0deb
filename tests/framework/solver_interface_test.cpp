/*
 * Checks that the virtual operations of AbstractSolver and AbstractCommand sit at fixed vtable
 * slots, numbered from 2 upward in declaration order. The test is skipped when
 * support::kVtableSlotsReadable reports that slots cannot be read on the target. Moving or
 * inserting a declaration shifts every later slot, and the matching expectation then fails.
 */
#include <gtest/gtest.h>

#include "ezo/opt/abstract_solver.h"
#include "support/vtable_slot.h"

namespace {

using ezo::opt::AbstractCommand;
using ezo::opt::AbstractSolver;
using support::vtableSlot;

TEST(SolverInterfaceTest, OperationsKeepTheHostsSlotOrder) {
  if (!support::kVtableSlotsReadable) {
    GTEST_SKIP() << "vtable layout not readable on this platform";
  }
  EXPECT_EQ(vtableSlot(&AbstractSolver::getName), 2);
  EXPECT_EQ(vtableSlot(&AbstractSolver::getTraits), 3);
  EXPECT_EQ(vtableSlot(&AbstractSolver::getId), 4);
  EXPECT_EQ(vtableSlot(&AbstractSolver::isStarted), 5);
  EXPECT_EQ(vtableSlot(&AbstractSolver::start), 6);
  EXPECT_EQ(vtableSlot(&AbstractSolver::clear), 7);
  EXPECT_EQ(vtableSlot(&AbstractSolver::setLog), 8);
  EXPECT_EQ(vtableSlot(&AbstractSolver::getLog), 9);
  EXPECT_EQ(vtableSlot(&AbstractSolver::setContextHandler), 10);
  EXPECT_EQ(vtableSlot(&AbstractSolver::getContextHandler), 11);
  EXPECT_EQ(vtableSlot(&AbstractSolver::enableContext), 12);
  EXPECT_EQ(vtableSlot(&AbstractSolver::createVariableAdder), 13);
  EXPECT_EQ(vtableSlot(&AbstractSolver::createConstraintAdder), 14);
  EXPECT_EQ(vtableSlot(&AbstractSolver::createLinkedConstraintAdder), 15);
  EXPECT_EQ(vtableSlot(&AbstractSolver::getVariableDomain), 16);
  EXPECT_EQ(vtableSlot(&AbstractSolver::getConstraintDomain), 17);
  EXPECT_EQ(vtableSlot(&AbstractSolver::getExtraDomains), 18);
  EXPECT_EQ(vtableSlot(&AbstractSolver::createAttribs), 19);
  EXPECT_EQ(vtableSlot(&AbstractSolver::createCommand), 20);
  EXPECT_EQ(vtableSlot(&AbstractSolver::solve), 21);
  EXPECT_EQ(vtableSlot(&AbstractSolver::interrupt), 22);

  // AbstractCommand has its own vtable, so its numbering starts again at 2.
  EXPECT_EQ(vtableSlot(&AbstractCommand::isAvailable), 2);
  EXPECT_EQ(vtableSlot(&AbstractCommand::run), 3);
}

}  // namespace
