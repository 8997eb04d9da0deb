#pragma once

#include "ezo/types.h"

// The tags by which a host asks a solver for adders and names a batch's attribute dictionaries.
namespace ezo::opt::tags {

inline constexpr Tag kIntervalDomain = "ezo:interval_domain";
inline constexpr Tag kStaticBoundedDomain = "ezo:static_bounded_domain";
inline constexpr Tag kSenseDomain = "ezo:sense_domain";
inline constexpr Tag kSosDomain = "ezo:sos_domain";
inline constexpr Tag kLinearFunction = "ezo:linear_function";
inline constexpr Tag kQuadraticFunction = "ezo:quadratic_function";
inline constexpr Tag kIdentityFunction = "ezo:identity_function";
inline constexpr Tag kVariableAttributes = "ezo:variable";
inline constexpr Tag kConstraintAttributes = "ezo:constraint";

}  // namespace ezo::opt::tags
