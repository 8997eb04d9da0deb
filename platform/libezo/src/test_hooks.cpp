#include "test_hooks.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "tovi/testing.h"

namespace tovi::testing {

namespace {

std::mutex injectedFailureMutex;
std::optional<std::string> injectedFailure;
std::atomic<void (*)()> finalizeObserver{nullptr};

}  // namespace

void failNextLinkConstruction(std::string what) {
  const std::lock_guard lock(injectedFailureMutex);
  injectedFailure = std::move(what);
}

void setFinalizeObserver(void (*observer)()) {
  finalizeObserver = observer;
}

namespace detail {

std::optional<std::string> takeInjectedFailure() {
  const std::lock_guard lock(injectedFailureMutex);
  return std::exchange(injectedFailure, std::nullopt);
}

void notifyFinalized() {
  if (void (*observer)() = finalizeObserver.load()) {
    observer();
  }
}

}  // namespace detail

}  // namespace tovi::testing
