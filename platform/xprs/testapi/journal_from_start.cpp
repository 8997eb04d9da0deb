// Compiled into every program that links the test interface: the stand-in keeps its journal of
// calls from the program's start, so that a test reads every call made before it looked. Other
// programs leave the journal off.
#include "xprs_testapi.h"

namespace {

const bool xprsTestJournalFromStart = [] {
  xprs_test::setJournalling(true);
  return true;
}();

}  // namespace
