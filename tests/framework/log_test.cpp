/*
 * Checks the default AbstractLog: the exact text each output operation sends to standard output,
 * the fixed vtable slot of each virtual operation, and which operations dispatch through an
 * overridden write and newline. CoutCapture swaps std::cout's stream buffer for a string buffer
 * when constructed and puts the old one back when destroyed, so everything printed during its
 * lifetime is collected. written() builds a log and runs one action inside such a capture.
 */
#include "ezo/opt/abstract_log.h"

#include <gtest/gtest.h>

#include "support/vtable_slot.h"

#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "yaml_test_util.h"

namespace {

using ezo::opt::AbstractLog;

// Captures what the default log writes to standard output.
class CoutCapture {
 public:
  // buffer_ is declared before previous_, so it is already constructed when its buffer is handed
  // to rdbuf. The returned old buffer is kept so that the destructor can restore it.
  CoutCapture() : previous_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(previous_); }
  // Copies are deleted so that exactly one object restores the saved buffer.
  CoutCapture(const CoutCapture&) = delete;
  CoutCapture& operator=(const CoutCapture&) = delete;
  std::string text() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::streambuf* previous_;
};

// The text is read while the capture is still active. The capture is declared after the log, so it
// is destroyed first and cout is restored before the log goes away.
std::string written(const std::function<void(AbstractLog&)>& action) {
  const auto log = std::make_shared<AbstractLog>();
  CoutCapture capture;
  action(*log);
  return capture.text();
}

TEST(LogTest, DefaultLogWritesEachFormToStandardOutput) {
  struct Case {
    std::string name;
    std::function<void(AbstractLog&)> action;
    std::string text;
  };
  // Status lines get "--- " and prefixed lines get "*** ", with "Prefix: " added only for a
  // non-empty prefix. Both prefixed forms must print the same text. The embedded zero case checks
  // that write honours the view's length of 3 and does not stop at the zero byte.
  const std::vector<Case> cases{
      {"write", [](AbstractLog& log) { log.write("abc"); }, "abc"},
      {"writeLine", [](AbstractLog& log) { log.writeLine("abc"); }, "abc\n"},
      {"newline", [](AbstractLog& log) { log.newline(); }, "\n"},
      {"status", [](AbstractLog& log) { log.statusLine("solved"); }, "--- solved\n"},
      {"empty status", [](AbstractLog& log) { log.statusLine(""); }, "--- \n"},
      {"no prefix", [](AbstractLog& log) { log.prefixedLine("", "note"); }, "*** note\n"},
      {"warning", [](AbstractLog& log) { log.prefixedLine("Warning", "careful"); },
       "*** Warning: careful\n"},
      {"second form, no prefix", [](AbstractLog& log) { log.prefixedLine2("", "note"); },
       "*** note\n"},
      {"second form", [](AbstractLog& log) { log.prefixedLine2("Warning", "careful"); },
       "*** Warning: careful\n"},
      {"embedded zero", [](AbstractLog& log) { log.write(std::string_view("a\0b", 3)); },
       std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(c.action), c.text) << c.name;
  }
}

// A host's log derives from this class and is called through fixed vtable slots.
TEST(LogTest, OperationsKeepTheirSlots) {
  if (!support::kVtableSlotsReadable) {
    GTEST_SKIP() << "vtable layout not known on this target";
  }
  using support::vtableSlot;
  const std::pair<long, long> slots[] = {
      {vtableSlot(&AbstractLog::newline), 2},      {vtableSlot(&AbstractLog::write), 3},
      {vtableSlot(&AbstractLog::writeLine), 4},    {vtableSlot(&AbstractLog::statusLine), 5},
      {vtableSlot(&AbstractLog::prefixedLine), 6}, {vtableSlot(&AbstractLog::prefixedLine2), 7},
  };
  for (const auto& [actual, expected] : slots) {
    EXPECT_EQ(actual, expected);
  }
}

// writeLine goes through the virtual write and newline; the line forms do not.
TEST(LogTest, WriteLineUsesTheDerivedWriteAndNewline) {
  // Only write and newline are overridden. writeLine("x") must show up as exactly those two
  // recorded calls, while statusLine and prefixedLine never reach them and still print to the
  // captured standard output.
  class RecordingLog : public AbstractLog {
   public:
    void write(std::string_view text) override { calls.push_back("write:" + std::string(text)); }
    void newline() override { calls.emplace_back("newline"); }
    std::vector<std::string> calls;
  };
  RecordingLog log;
  CoutCapture capture;
  log.writeLine("x");
  log.statusLine("s");
  log.prefixedLine("p", "t");
  EXPECT_EQ(log.calls, (std::vector<std::string>{"write:x", "newline"}));
  EXPECT_EQ(capture.text(), "--- s\n*** p: t\n");
}

}  // namespace
