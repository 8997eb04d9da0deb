// The host program's loader of the link library, on the built libdvnlink.so: the stand-in
// optimiser under it keeps its journal of calls (a copy of every argument) only in a program that
// links its test interface, as this one does; the host program does not.
#include <gtest/gtest.h>
#include <xprs_testapi.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "link_library.h"
#include "model_reader.h"
#include "tovi/result_code.h"

namespace {

// Reads and solves production.lp through library, as the host program does.
void solveThrough(const host::LinkLibrary& library) {
  kelRec model = host::readModel(std::string(DVN_TEST_DATA_DIR) + "/production.lp");
  const host::LinkHandle link(library);
  ASSERT_EQ(library.readyAPI(link.get(), &model), tovi::kOk);
  ASSERT_EQ(library.callSolver(link.get()), tovi::kOk);
  EXPECT_TRUE(model.results.hasSolution);
}

TEST(HostLinkLibrary, TheOptimisersJournalIsKeptOnlyWhereTheTestInterfaceIsLinked) {
  // Not reset, which would turn the journal on: it is on from this program's start.
  xprs_test::clearJournal();
  {
    const host::LinkLibrary library(DVN_LINK_LIBRARY);
    solveThrough(library);
  }
  EXPECT_EQ(xprs_test::callCount("XPRSaddrows64"), 1u);
  EXPECT_EQ(xprs_test::callCount("XPRSoptimize"), 1u);
  xprs_test::reset();
  // The same solve in a program that links the optimiser but not its test interface.
  const std::string command = std::string("'") + DVN_HOST_JOURNAL_PROBE + "' '" + DVN_LINK_LIBRARY +
                              "' '" + DVN_TEST_DATA_DIR + "/production.lp' >/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the optimiser journalled the calls; 2: no solve";
}

// The link keeps the model its options were checked on: that model lives as long as the link, so
// a solve on it right after the check finds the options it was given.
TEST(HostLinkLibrary, TheOptionsCheckLeavesTheLinkAModelThatLivesAsLongAsIt) {
  const host::LinkLibrary library(DVN_LINK_LIBRARY);
  host::LinkHandle link(library);
  EXPECT_EQ(link.checkOptions({{"maxnode", "-5"}}),
            "maxnode=-5: out of range; maxnode takes an integer from 0 to 2147483647.");
  ASSERT_EQ(link.checkOptions({{"maxnode", "5"}, {"outputlog", "0"}}), "");
  ::testing::internal::CaptureStdout();
  const int result = library.callSolver(link.get());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, tovi::kOk);
}

}  // namespace
