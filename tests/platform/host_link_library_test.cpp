// The host program's loader of the link library, on the built libdvnlink.so: the stand-in
// optimiser under it keeps no journal of calls (a copy of every argument) unless asked.
#include <gtest/gtest.h>
#include <xprs_testapi.h>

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

TEST(HostLinkLibrary, TheOptimisersJournalIsOffUnlessAskedFor) {
  xprs_test::reset();  // which turns the journal on
  {
    const host::LinkLibrary library(DVN_LINK_LIBRARY);
    solveThrough(library);
  }
  EXPECT_TRUE(xprs_test::journal().empty());
  {
    const host::LinkLibrary library(DVN_LINK_LIBRARY, true);
    solveThrough(library);
  }
  EXPECT_EQ(xprs_test::callCount("XPRSaddrows64"), 1u);
  EXPECT_EQ(xprs_test::callCount("XPRSoptimize"), 1u);
  xprs_test::reset();
}

}  // namespace
