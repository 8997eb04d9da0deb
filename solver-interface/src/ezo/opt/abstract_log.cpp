/*
 * Writes the default log to standard output without flushing: plain text, status lines marked "---
 * " and lines marked "*** " with an optional "prefix: ", the last built by one shared helper.
 */
#include "ezo/opt/abstract_log.h"

#include <iostream>

namespace ezo::opt {

namespace {

void writePrefixed(std::string_view prefix, std::string_view text) {
  std::cout << "*** ";
  if (!prefix.empty()) {
    std::cout << prefix << ": ";
  }
  std::cout << text << '\n';
}

}  // namespace

AbstractLog::~AbstractLog() = default;

void AbstractLog::newline() {
  std::cout << '\n';
}

void AbstractLog::write(std::string_view text) {
  std::cout << text;
}

void AbstractLog::writeLine(std::string_view text) {
  write(text);
  newline();
}

void AbstractLog::statusLine(std::string_view text) {
  std::cout << "--- " << text << '\n';
}

void AbstractLog::prefixedLine(std::string_view prefix, std::string_view text) {
  writePrefixed(prefix, text);
}

// Gives exactly the output of prefixedLine; a derived log may override the two separately.
void AbstractLog::prefixedLine2(std::string_view prefix, std::string_view text) {
  writePrefixed(prefix, text);
}

}  // namespace ezo::opt
