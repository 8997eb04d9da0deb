#pragma once

// When a run's time limit runs out, for the work the engine does itself before Clp or Cbc take
// over the limit: the translation of a large model takes time too.

#include <algorithm>
#include <chrono>
#include <optional>

namespace xprs_engine {

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  // No limit.
  Deadline() = default;
  // seconds after start; 0 or less is no limit, as the engine's settings take it.
  Deadline(Clock::time_point start, double seconds) {
    if (seconds > 0) {
      end_ = start +
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
  }

  bool passed() const { return end_ && Clock::now() >= *end_; }

  // What is left of limit, in seconds, once the engine's own work is done; limit when there is no
  // deadline. Never 0, which the settings read as no limit.
  double secondsLeftOf(double limit) const {
    if (!end_) {
      return limit;
    }
    constexpr double kLeast = 1e-9;
    const std::chrono::duration<double> left = *end_ - Clock::now();
    return std::max(left.count(), kLeast);
  }

 private:
  std::optional<Clock::time_point> end_;
};

}  // namespace xprs_engine
