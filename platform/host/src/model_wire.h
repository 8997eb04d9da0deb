#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace host {

// The bytes a model reader hands to the process that asked for the model: both ends are the same
// program (a forked child writes, its parent reads), so values travel in their native layout.
// Writing and reading go through a buffer, so that neither side holds the whole model twice; a
// value that fits in what the buffer holds or has room for is copied without a call.

// What each side's buffer holds.
constexpr std::size_t kWireBufferBytes = 64 * 1024;

class WireWriter {
 public:
  // Writes to a pipe; a failed write ends nothing here (the reader then sees the stream end).
  explicit WireWriter(int fd) : fd_(fd), buffer_(kWireBufferBytes) {}
  ~WireWriter() { flush(); }
  WireWriter(const WireWriter&) = delete;
  WireWriter& operator=(const WireWriter&) = delete;

  template <typename T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    putBytes(&value, sizeof value);
  }
  // A text with its length first.
  void putText(std::string_view text);
  // The characters only: the reader is told their number otherwise.
  void putChars(std::string_view text) { putBytes(text.data(), text.size()); }
  template <typename T>
  void putArray(const T* values, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    putBytes(values, count * sizeof(T));
  }
  void flush();

 private:
  void putBytes(const void* data, std::size_t size) {
    // An empty array may come as a null pointer, which memcpy must not be given.
    if (size == 0) {
      return;
    }
    if (size <= kWireBufferBytes - used_) {
      std::memcpy(buffer_.data() + used_, data, size);
      used_ += size;
    } else {
      putBytesInPieces(data, size);
    }
  }
  void putBytesInPieces(const void* data, std::size_t size);

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// The stream ended early (the writer stopped) or holds what no writer wrote.
class WireEnd : public std::runtime_error {
 public:
  WireEnd() : std::runtime_error("stream ended") {}
};

// Decides, while the pipe brings nothing, whether the writer is still worth waiting for.
class WireWatch {
 public:
  virtual ~WireWatch() = default;
  // Bytes arrived.
  virtual void arrived() = 0;
  // Nothing arrived for a while; throws to give up.
  virtual void waitedInVain() = 0;
};

class WireReader {
 public:
  // Reads from a pipe; the watch hears of every wait of the interval that brought nothing.
  WireReader(int fd, WireWatch& watch,
             std::chrono::milliseconds interval = std::chrono::milliseconds(100))
      : fd_(fd), watch_(watch), interval_(interval) {}
  WireReader(const WireReader&) = delete;
  WireReader& operator=(const WireReader&) = delete;

  template <typename T>
  T get() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    if (sizeof value <= pending_.size()) {
      std::memcpy(&value, pending_.data(), sizeof value);
      pending_.remove_prefix(sizeof value);
    } else {
      getBytes(&value, sizeof value);
    }
    return value;
  }
  // A text written by putText.
  std::string getText();
  // The next size characters, as putChars wrote them.
  std::string getChars(std::size_t size) {
    if (size <= pending_.size()) {
      std::string text(pending_.data(), size);
      pending_.remove_prefix(size);
      return text;
    }
    return getCharsInPieces(size);
  }
  // A count that was written as an int: never negative.
  std::size_t getCount();
  template <typename T>
  void getArray(T* values, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    getBytes(values, count * sizeof(T));
  }
  // True when the writer wrote nothing more.
  bool atEnd();
  // True once the writer closed its end: it has exited or is exiting.
  bool writerClosed() const { return writerClosed_; }

 private:
  void getBytes(void* data, std::size_t size);
  std::string getCharsInPieces(std::size_t size);
  // Makes pending_ non-empty; false at the end of the stream.
  bool refill();

  int fd_;
  WireWatch& watch_;
  std::chrono::milliseconds interval_;
  bool writerClosed_ = false;
  std::vector<char> buffer_;
  std::string_view pending_;
};

}  // namespace host
