// The program's start of the reading child (reader_start.h). This file holds nothing else, so that
// a test's definitions take its place whole.
#include "reader_start.h"

#include <unistd.h>

namespace host {

pid_t startReaderProcess() {
  return ::fork();
}

void beforeReading() {}

}  // namespace host
