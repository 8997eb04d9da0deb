#pragma once

#include <ostream>
#include <string_view>

#include "ezo/opt/abstract_log.h"

namespace tovi {

// The solver's log, written to the host program's output as it comes: every finished line is
// flushed, so the user sees a long solve progress.
class StreamLog : public ezo::opt::AbstractLog {
 public:
  explicit StreamLog(std::ostream& out) : out_(out) {}

  void newline() override;
  void write(std::string_view text) override;
  void statusLine(std::string_view text) override;
  void prefixedLine(std::string_view prefix, std::string_view text) override;
  void prefixedLine2(std::string_view prefix, std::string_view text) override;

 private:
  std::ostream& out_;
};

}  // namespace tovi
