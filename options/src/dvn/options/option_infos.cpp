#include "dvn/options/option_infos.h"

namespace dvn {

// The four arrays are namespace-scope constants, each defined once in its own source file and
// built by that file's static initialiser with an init_priority (init_order.h): integer, double,
// string and bit-option rows in this order, all before any initialiser of the library without a
// priority runs, and so before the load hook. The runtime registers each array's destruction as
// soon as the array is complete and runs the destructions in reverse order at unload. By the time
// anything can call this function the catalogue is complete, so it has nothing left to do.
void initOptionInfos() {}

}  // namespace dvn
