/*
 * Keeps the test hooks in process-wide state: a failure text that is set and taken once under a
 * mutex, and an atomic finalize observer. catchFrameworkException reports which framework
 * exception a call threw.
 */
#include "test_hooks.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "ezo/attr/exception.h"
#include "ezo/exception.h"
#include "ezo/opt/exception.h"
#include "ezo/yaml/exception.h"
#include "tovi/testing.h"

namespace tovi::testing {

namespace {

std::mutex injectedFailureMutex;
std::optional<std::string> injectedFailure;
std::atomic<void (*)()> finalizeObserver{nullptr};

// Pairs the dynamic type of the thrown object with the type of the clause that caught it, so a
// test sees a derived exception caught by a base clause.
template <typename Caught>
CaughtException caughtAs(const Caught& e, const char* name) {
  return {name, e.what(), &typeid(e), &typeid(Caught)};
}

}  // namespace

void failNextLinkConstruction(std::string what) {
  const std::lock_guard lock(injectedFailureMutex);
  injectedFailure = std::move(what);
}

void setFinalizeObserver(void (*observer)()) {
  finalizeObserver = observer;
}

// ezo::Exception comes last so the other kinds are tried first. Other exceptions pass through, and
// a normal return gives a default result.
CaughtException catchFrameworkException(const std::function<void()>& call) {
  try {
    call();
  } catch (const ezo::attr::Exception& e) {
    return caughtAs(e, "ezo::attr::Exception");
  } catch (const ezo::opt::SupportException& e) {
    return caughtAs(e, "ezo::opt::SupportException");
  } catch (const ezo::yaml::ParserException& e) {
    return caughtAs(e, "ezo::yaml::ParserException");
  } catch (const ezo::yaml::EmitterException& e) {
    return caughtAs(e, "ezo::yaml::EmitterException");
  } catch (const ezo::CheckException& e) {
    return caughtAs(e, "ezo::CheckException");
  } catch (const ezo::Exception& e) {
    return caughtAs(e, "ezo::Exception");
  }
  return {};
}

namespace detail {

// std::exchange leaves it empty, so an injected failure is taken only once.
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
