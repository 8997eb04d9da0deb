// The budget of the engine's convexity test: its own, or one put in its place (the test interface
// does, for tests of an objective beyond the budget). Kept apart from the test itself, which the
// test suite also compiles on its own.

#include <optional>
#include <utility>

#include "convexity.h"
#include "replaceable.h"

namespace xprs_engine {
namespace {

Replaceable<ConvexityBudget>& budgetSetting() {
  static Replaceable<ConvexityBudget> replaceable;
  return replaceable;
}

}  // namespace

ConvexityBudget runBudget() {
  return budgetSetting().get();
}

void replaceRunBudget(std::optional<ConvexityBudget> replaced) {
  budgetSetting().replace(std::move(replaced));
}

}  // namespace xprs_engine
