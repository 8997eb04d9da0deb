// What a test puts into the reading child's start, through this suite's own definitions of the
// program's reader_start.h: a step the child takes before it reads, and the call that makes the
// child (fork when empty). They hold for the reads of a ScopedReaderSeams' lifetime.
#pragma once

#include <sys/types.h>

#include <functional>

namespace host::testing {

struct ReaderSeams {
  std::function<void()> inChild;
  std::function<pid_t()> startChild;
};

class ScopedReaderSeams {
 public:
  explicit ScopedReaderSeams(ReaderSeams seams);
  ~ScopedReaderSeams();
  ScopedReaderSeams(const ScopedReaderSeams&) = delete;
  ScopedReaderSeams& operator=(const ScopedReaderSeams&) = delete;
};

}  // namespace host::testing
