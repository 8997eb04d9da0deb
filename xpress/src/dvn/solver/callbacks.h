#pragma once

#include "dvn/xpress/xprs_api.h"
#include "ezo/types.h"

namespace dvn {

class Data;

// The callback contexts the host's context handler is told about.
inline constexpr ezo::Id kCheckTimeContext{"ezo:context", 0};
inline constexpr ezo::Id kOptNodeContext{"ezo:context", 1};
inline constexpr ezo::Id kIntSolContext{"ezo:context", 2};

// The optimiser calls these with the raw Data* they were installed with as data. None of them
// lets an exception escape into the library.

// Feeds an optimiser message to the log: nothing for an empty text or message type 4; a text
// ending in a line end is written as it is, any other gets one added.
void cbMessage(XPRSprob prob, void* data, const char* msg, int len, int msgType);
// Tell the context handler about their context while the callback view points at prob.
void cbIntSol(XPRSprob prob, void* data);
void cbOptNode(XPRSprob prob, void* data, int* feasible);
// As the two above, but only while the optimisation type of prob is not -1; always returns 0 so
// that the optimiser goes on.
int cbCheckTime(XPRSprob prob, void* data);

// Installs the context callback that context names on the problem of data. False, and nothing
// installed, for an id that names no context. The check-time context first sets the check
// interval (control 8451) to 50. Each call installs the callback once more.
bool enableContext(Data& data, const ezo::Id& context);

}  // namespace dvn
