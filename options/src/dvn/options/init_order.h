#pragma once

namespace dvn::detail {

// Initialisation priorities of the four catalogue arrays, which live in separate source files.
// Objects with an init_priority are constructed before every namespace-scope object of the same
// library that has none (the load hook's among them), in ascending priority; the runtime destroys
// them in the reverse order of construction, so the catalogue outlives every other static object
// of the library. Priorities up to 100 are reserved for the implementation.
inline constexpr int kIntOptionsInitPriority = 1001;
inline constexpr int kDoubleOptionsInitPriority = 1002;
inline constexpr int kStringOptionsInitPriority = 1003;
inline constexpr int kBoolOptionsInitPriority = 1004;

static_assert(100 < kIntOptionsInitPriority &&
                  kIntOptionsInitPriority < kDoubleOptionsInitPriority &&
                  kDoubleOptionsInitPriority < kStringOptionsInitPriority &&
                  kStringOptionsInitPriority < kBoolOptionsInitPriority,
              "the arrays are built integer, double, string, bit options, in this order");

}  // namespace dvn::detail
