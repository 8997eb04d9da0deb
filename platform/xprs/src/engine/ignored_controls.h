#pragma once

// Controls the engine leaves aside. A caller who set one of them away from its default gets a
// warning line naming it, so that nobody takes it to have acted.

#include <string>
#include <vector>

#include "objects.h"

namespace xprs_engine {

// One warning text per control that prob holds away from its default and the engine does not
// honour on a model of this kind (MIP or not), in the order of the control numbers.
std::vector<std::string> ignoredControlWarnings(const xo_prob_struct& prob, bool mip);

}  // namespace xprs_engine
