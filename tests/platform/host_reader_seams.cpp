// This suite's start of the reading child: the program's fork and nothing before the read, unless
// a test put its seams in place. Being part of the test executable, these definitions are linked
// in place of the program's reader_start.cpp.
#include "host_reader_seams.h"

#include <unistd.h>

#include <utility>

#include "reader_start.h"

namespace host {

namespace {

testing::ReaderSeams& seams() {
  static testing::ReaderSeams current;
  return current;
}

}  // namespace

testing::ScopedReaderSeams::ScopedReaderSeams(ReaderSeams put) {
  seams() = std::move(put);
}

testing::ScopedReaderSeams::~ScopedReaderSeams() {
  seams() = {};
}

pid_t startReaderProcess() {
  return seams().startChild ? seams().startChild() : ::fork();
}

void beforeReading() {
  if (seams().inChild) {
    seams().inChild();
  }
}

}  // namespace host
