#pragma once

namespace ezo::attr::transform {

// Values read and write with their sign flipped (IEEE negation: 0.0 becomes -0.0).
struct Negate {
  template <typename T>
  static T read(const T& value) {
    return -value;
  }
  template <typename T>
  static T write(const T& value) {
    return -value;
  }
};

}  // namespace ezo::attr::transform
