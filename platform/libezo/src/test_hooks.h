#pragma once

#include <optional>
#include <string>

// The library's side of tovi/testing.h.
namespace tovi::testing::detail {

// The failure a test asked the next Link construction to throw, once.
std::optional<std::string> takeInjectedFailure();
// Tells the test's observer, if any, that finalize ran.
void notifyFinalized();

}  // namespace tovi::testing::detail
