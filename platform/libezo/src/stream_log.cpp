#include "stream_log.h"

namespace tovi {

void StreamLog::newline() {
  out_ << '\n' << std::flush;
}

void StreamLog::write(std::string_view text) {
  out_ << text;
}

void StreamLog::statusLine(std::string_view text) {
  out_ << "--- ";
  write(text);
  newline();
}

void StreamLog::prefixedLine(std::string_view prefix, std::string_view text) {
  out_ << "*** ";
  if (!prefix.empty()) {
    out_ << prefix << ": ";
  }
  write(text);
  newline();
}

void StreamLog::prefixedLine2(std::string_view prefix, std::string_view text) {
  prefixedLine(prefix, text);
}

}  // namespace tovi
