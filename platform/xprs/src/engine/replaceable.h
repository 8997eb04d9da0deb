#pragma once

// A setting of the engine's own that the test interface may put another value in place of, for
// tests of what happens beyond it; read by runs on any thread.

#include <mutex>
#include <optional>
#include <utility>

namespace xprs_engine {

template <typename T>
class Replaceable {
 public:
  T get() const {
    const std::lock_guard lock(mutex_);
    return replaced_.value_or(T{});
  }
  // None puts the engine's own value back.
  void replace(std::optional<T> value) {
    const std::lock_guard lock(mutex_);
    replaced_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<T> replaced_;
};

}  // namespace xprs_engine
