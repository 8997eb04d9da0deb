#pragma once

// Pseudo-random numbers that come out the same on every platform (splitmix64), which the standard
// distributions do not promise: generated models stay the same models everywhere.

#include <cstdint>

namespace support {

class RepeatableNumbers {
 public:
  explicit RepeatableNumbers(std::uint64_t seed) : state_(seed) {}

  // Uniform in [low, high).
  double in(double low, double high) {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return low + (high - low) * static_cast<double>(z >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_;
};

}  // namespace support
