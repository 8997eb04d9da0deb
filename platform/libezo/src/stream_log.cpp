/*
 * Writes the solver's log to the host stream and keeps its last non-blank message line. Only write
 * feeds keep, which collects text in currentLine_ up to each newline. endMessageLine then moves a
 * non-blank line into lastMessage_. newline and takeLastMessage also close the line in progress.
 */
#include "stream_log.h"

#include <utility>

namespace tovi {

namespace {

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

void StreamLog::newline() {
  endMessageLine();
  out_ << '\n' << std::flush;
}

void StreamLog::write(std::string_view text) {
  out_ << text;
  keep(text);
}

void StreamLog::statusLine(std::string_view text) {
  out_ << "--- " << text;
  out_ << '\n' << std::flush;
}

void StreamLog::prefixedLine(std::string_view prefix, std::string_view text) {
  out_ << "*** ";
  if (!prefix.empty()) {
    out_ << prefix << ": ";
  }
  out_ << text;
  out_ << '\n' << std::flush;
}

void StreamLog::prefixedLine2(std::string_view prefix, std::string_view text) {
  prefixedLine(prefix, text);
}

std::string StreamLog::takeLastMessage() {
  endMessageLine();
  return std::exchange(lastMessage_, {});
}

// Splits what is written into lines; a message may hold several, or end mid-line.
void StreamLog::keep(std::string_view text) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    currentLine_.append(text.substr(0, end));
    endMessageLine();
    text.remove_prefix(end + 1);
  }
  currentLine_.append(text);
}

void StreamLog::endMessageLine() {
  // A blank line keeps the earlier message, so a trailing empty line does not erase the reason the
  // solver gave.
  if (!isBlank(currentLine_)) {
    lastMessage_.swap(currentLine_);
  }
  currentLine_.clear();
}

}  // namespace tovi
