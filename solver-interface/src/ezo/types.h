#pragma once

#include <string_view>

namespace ezo {

// Position of a variable, row, objective or value.
using Index = int;
// Counts and sizes on the host's side of the interface.
using Size = unsigned long;
// Names a property or a kind; compared as a whole text.
using Tag = std::string_view;

// One member of a tagged id space, such as {"ezo:context", 1}.
struct Id {
  Tag tag;
  int number = 0;

  friend bool operator==(const Id& a, const Id& b) = default;
};

// Value type codes shared by items, containers, option metadata and container variants.
enum ValueType : unsigned char {
  kNoType = 0,
  kDoubleType = 1,
  kIntType = 2,
  kUInt64Type = 3,
  kBoolType = 4,
  kStringType = 5,
  kVectorType = 6,
  kMatrixType = 7,
  kSymbolType = 8,
};

}  // namespace ezo
