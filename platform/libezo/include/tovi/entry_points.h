#pragma once

#include "kel_rec.h"

namespace tovi {
class Link;
}

// The four C functions through which the host reaches a solver link library that it loads. A
// link defines and exports them; the host looks them up by name and calls them through these
// types.
extern "C" {
int dvnCreate(tovi::Link** out, char* msg, int msgLen);
void dvnFree(tovi::Link** link);
int dvnReadyAPI(tovi::Link* link, kelRec* model);
int dvnCallSolver(tovi::Link* link);
}
