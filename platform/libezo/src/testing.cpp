// What tests ask of the host-side library (tovi/testing.h): a failure injected into the next
// Link construction and an observer of finalize, both through the Link's hooks.
#include "tovi/testing.h"

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "ezo/attr/exception.h"
#include "ezo/exception.h"
#include "ezo/opt/exception.h"
#include "ezo/yaml/exception.h"
#include "link_hooks.h"

namespace tovi::testing {

namespace {

std::mutex injectedFailureMutex;
std::optional<std::string> injectedFailure;

// The construction hook while a failure is injected: the first construction takes it and throws.
void throwInjectedFailure() {
  std::optional<std::string> failure;
  {
    const std::lock_guard lock(injectedFailureMutex);
    failure = std::exchange(injectedFailure, std::nullopt);
    setConstructionHook(nullptr);
  }
  if (failure) {
    throw std::runtime_error(*failure);
  }
}

template <typename Caught>
CaughtException caughtAs(const Caught& e, const char* name) {
  return {name, e.what(), &typeid(e), &typeid(Caught)};
}

}  // namespace

void failNextLinkConstruction(std::string what) {
  const std::lock_guard lock(injectedFailureMutex);
  injectedFailure = std::move(what);
  setConstructionHook(throwInjectedFailure);
}

void setFinalizeObserver(void (*observer)()) {
  setFinalizeHook(observer);
}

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

}  // namespace tovi::testing
