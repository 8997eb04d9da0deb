// The budget of the engine's convexity test: its own, or one put in its place (the test interface
// does, for tests of an objective beyond the budget). Kept apart from the test itself, which the
// test suite also compiles on its own.

#include <mutex>
#include <optional>
#include <utility>

#include "convexity.h"

namespace xprs_engine {
namespace {

std::mutex& budgetMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<ConvexityBudget>& replacedBudget() {
  static std::optional<ConvexityBudget> budget;
  return budget;
}

}  // namespace

ConvexityBudget runBudget() {
  const std::lock_guard lock(budgetMutex());
  return replacedBudget().value_or(ConvexityBudget{});
}

void replaceRunBudget(std::optional<ConvexityBudget> budget) {
  const std::lock_guard lock(budgetMutex());
  replacedBudget() = std::move(budget);
}

}  // namespace xprs_engine
