#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace host {

// The bytes a model reader hands to the process that asked for the model: both ends are the same
// program (a forked child writes, its parent reads), so values travel in their native layout.
// Writing and reading go through a buffer, so that neither side holds the whole model twice.

class WireWriter {
 public:
  // Writes to a pipe; a failed write ends nothing here (the reader then sees the stream end).
  explicit WireWriter(int fd) : fd_(fd) {}
  // Collects into text, for a read without a child process.
  explicit WireWriter(std::string& text) : text_(&text) {}
  ~WireWriter() { flush(); }
  WireWriter(const WireWriter&) = delete;
  WireWriter& operator=(const WireWriter&) = delete;

  template <typename T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    putBytes(&value, sizeof value);
  }
  void putText(std::string_view text);
  template <typename T>
  void putArray(const T* values, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    putBytes(values, count * sizeof(T));
  }
  void flush();

 private:
  void putBytes(const void* data, std::size_t size);

  int fd_ = -1;
  std::string* text_ = nullptr;
  std::vector<char> buffer_;
};

// The stream ended early (the writer crashed) or its deadline passed.
class WireEnd : public std::runtime_error {
 public:
  explicit WireEnd(bool timedOut)
      : std::runtime_error(timedOut ? "deadline passed" : "stream ended"), timedOut_(timedOut) {}
  bool timedOut() const { return timedOut_; }

 private:
  bool timedOut_;
};

class WireReader {
 public:
  // Reads from a pipe until the deadline.
  WireReader(int fd, std::chrono::steady_clock::time_point deadline)
      : fd_(fd), deadline_(deadline) {}
  // Reads what a WireWriter collected.
  explicit WireReader(std::string_view text) : pending_(text) {}
  WireReader(const WireReader&) = delete;
  WireReader& operator=(const WireReader&) = delete;

  template <typename T>
  T get() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    getBytes(&value, sizeof value);
    return value;
  }
  std::string getText();
  // A count that was written as an int: never negative.
  std::size_t getCount();
  template <typename T>
  void getArray(T* values, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    getBytes(values, count * sizeof(T));
  }
  // True when the writer wrote nothing more.
  bool atEnd();

 private:
  void getBytes(void* data, std::size_t size);
  // Makes pending_ non-empty; false at the end of the stream.
  bool refill();

  int fd_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  std::vector<char> buffer_;
  std::string_view pending_;
};

}  // namespace host
