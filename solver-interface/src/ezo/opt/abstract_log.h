#pragma once

#include <string_view>

namespace ezo::opt {

// Sink of everything the link writes for the user. The base class is the default log and writes
// to standard output without flushing; a host may install a derived log instead. The host-side
// library calls these operations by their slot order, so their order must not change.
class AbstractLog {
 public:
  virtual ~AbstractLog();

  virtual void newline();
  // The text as it is, nothing added.
  virtual void write(std::string_view text);
  // write(text), then newline(), both through the derived class.
  virtual void writeLine(std::string_view text);
  // "--- " + text + "\n"
  virtual void statusLine(std::string_view text);
  // "*** " + (prefix + ": " when prefix is not empty) + text + "\n"
  virtual void prefixedLine(std::string_view prefix, std::string_view text);
  virtual void prefixedLine2(std::string_view prefix, std::string_view text);
};

}  // namespace ezo::opt
