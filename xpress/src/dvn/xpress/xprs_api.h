#pragma once

// The one place where the link names the optimiser library's header, so that the link can be
// built against another copy of the library by changing the include path alone.
#include <xprs.h>
