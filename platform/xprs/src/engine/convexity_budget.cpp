// The budget of the engine's convexity test: its own, or the one a test set through the test
// interface. Kept apart from the test itself, which the test suite also compiles on its own.

#include <mutex>
#include <optional>

#include "convexity.h"

namespace xprs_engine {
namespace {

std::mutex& limitMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<ConvexityBudget>& testLimit() {
  static std::optional<ConvexityBudget> limit;
  return limit;
}

}  // namespace

ConvexityBudget runBudget() {
  const std::lock_guard lock(limitMutex());
  return testLimit().value_or(ConvexityBudget{});
}

}  // namespace xprs_engine

namespace xprs_test {

void limitConvexityTest(std::size_t factorEntries, double operations) {
  const std::lock_guard lock(xprs_engine::limitMutex());
  if (factorEntries == 0) {
    xprs_engine::testLimit().reset();
    return;
  }
  xprs_engine::ConvexityBudget budget;
  budget.leastEntries = budget.mostEntries = factorEntries;
  budget.mostOperations = operations;
  xprs_engine::testLimit() = budget;
}

}  // namespace xprs_test
