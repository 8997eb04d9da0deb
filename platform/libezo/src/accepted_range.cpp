// Finding the range of values an option takes from a test of single values.
#include "accepted_range.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace tovi {

namespace {

// Values of the type as ordered 64-bit keys, so that one bisection serves both types.
struct IntKeys {
  using Value = int;
  static std::int64_t key(int value) { return value; }
  static int value(std::int64_t key) { return static_cast<int>(key); }
  static constexpr std::int64_t kLowest = std::numeric_limits<int>::min();
  static constexpr std::int64_t kHighest = std::numeric_limits<int>::max();
};

// A double's bits ordered as the numbers are: negative numbers count down from zero. The
// infinities are the ends; NaN has no key.
struct DoubleKeys {
  using Value = double;
  static constexpr std::int64_t kMagnitude = std::numeric_limits<std::int64_t>::max();
  static std::int64_t key(double value) {
    const auto bits = std::bit_cast<std::int64_t>(value);
    return bits < 0 ? -(bits & kMagnitude) : bits;
  }
  static double value(std::int64_t key) {
    return key < 0 ? std::bit_cast<double>((-key) | std::numeric_limits<std::int64_t>::min())
                   : std::bit_cast<double>(key);
  }
  static inline const std::int64_t kLowest = key(-std::numeric_limits<double>::infinity());
  static inline const std::int64_t kHighest = key(std::numeric_limits<double>::infinity());
};

std::uint64_t distance(std::int64_t a, std::int64_t b) {
  const auto [low, high] = std::minmax(a, b);
  return static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
}

// The last key taken from taken towards end, where every key between taken and the answer is
// taken too.
template <typename Keys, typename Accepts>
std::int64_t lastTaken(const Accepts& accepts, std::int64_t taken, std::int64_t end) {
  if (accepts(Keys::value(end))) {
    return end;
  }
  std::int64_t refused = end;
  while (distance(taken, refused) > 1) {
    const std::int64_t low = std::min(taken, refused);
    const auto middle =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + distance(taken, refused) / 2);
    (accepts(Keys::value(middle)) ? taken : refused) = middle;
  }
  return taken;
}

template <typename Keys>
std::optional<AcceptedRange<typename Keys::Value>> rangeAround(
    const std::function<bool(typename Keys::Value)>& accepts, typename Keys::Value known) {
  if (!accepts(known)) {
    return std::nullopt;
  }
  const std::int64_t start = Keys::key(known);
  return AcceptedRange<typename Keys::Value>{
      Keys::value(lastTaken<Keys>(accepts, start, Keys::kLowest)),
      Keys::value(lastTaken<Keys>(accepts, start, Keys::kHighest))};
}

}  // namespace

std::optional<AcceptedRange<int>> acceptedRange(const std::function<bool(int)>& accepts,
                                                int known) {
  return rangeAround<IntKeys>(accepts, known);
}

std::optional<AcceptedRange<double>> acceptedRange(const std::function<bool(double)>& accepts,
                                                   double known) {
  return rangeAround<DoubleKeys>(accepts, known);
}

}  // namespace tovi
