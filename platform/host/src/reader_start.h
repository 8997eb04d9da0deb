// How the reading child comes to be: the program forks, and the child reads at once. A test links
// definitions of its own in place of reader_start.cpp's, to make a child that cannot be started or
// that fails before it reads; nothing else in the program depends on them.
#pragma once

#include <sys/types.h>

namespace host {

// fork(): the child's id in the program, 0 in the child, -1 with errno when it failed.
pid_t startReaderProcess();

// The child's step before it reads.
void beforeReading();

}  // namespace host
