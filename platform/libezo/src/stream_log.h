#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "ezo/opt/abstract_log.h"

namespace tovi {

// The solver's log, written to the host program's output as it comes: every finished line is
// flushed, so the user sees a long solve progress. It keeps the last line of the solver's own
// messages (what write and writeLine got, not status or prefixed lines): where the solver stops
// without solving, that line is the reason it gave.
class StreamLog : public ezo::opt::AbstractLog {
 public:
  explicit StreamLog(std::ostream& out) : out_(out) {}

  void newline() override;
  void write(std::string_view text) override;
  void statusLine(std::string_view text) override;
  void prefixedLine(std::string_view prefix, std::string_view text) override;
  void prefixedLine2(std::string_view prefix, std::string_view text) override;

  // The last non-blank message line since the last call, a line not yet ended included; the
  // next call starts afresh.
  std::string takeLastMessage();

 private:
  void keep(std::string_view text);
  void endMessageLine();

  std::ostream& out_;
  std::string currentLine_;
  std::string lastMessage_;
};

}  // namespace tovi
