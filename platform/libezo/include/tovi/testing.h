#pragma once

#include <functional>
#include <string>
#include <typeinfo>

#include "tovi/export.h"

// What tests of a link library ask of the host-side library beyond its interface. Never used by
// link code.
namespace tovi::testing {

// The next construction of a Link throws std::runtime_error with this text, so that tests can see
// how a link library handles a host-side library that fails.
TOVI_EXPORT void failNextLinkConstruction(std::string what);

// Called at the end of every Link::finalize (null: nothing is called). A link library that cannot
// be unloaded before the process ends runs its unload hook at exit, where only such a call can
// still report it.
TOVI_EXPORT void setFinalizeObserver(void (*observer)());

// How this library caught an exception that a call into a link threw.
struct CaughtException {
  // The framework exception class it was caught as ("ezo::attr::Exception", ...); empty when the
  // call returned.
  std::string caughtAs;
  std::string message;
  // The type information of the thrown object, and this library's own of the class it was caught
  // as: one object when the link shares the type information of its exceptions.
  const std::type_info* thrownType = nullptr;
  const std::type_info* caughtAsType = nullptr;
};

// Runs call and catches what it throws by the framework exception classes, the most derived first,
// as this library's own code does; other exceptions pass through.
TOVI_EXPORT CaughtException catchFrameworkException(const std::function<void()>& call);

}  // namespace tovi::testing
