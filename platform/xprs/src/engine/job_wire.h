#pragma once

// The bytes between the engine and a method worker. Each frame is a kind, a type chosen by the
// job, the payload's size in 64 bits and the payload. The engine sends a job, the answers to the
// job's questions and a request to stop; the worker sends the job's records and questions, and
// last how the job ended. Payloads are plain data written and read in one process image.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xprs_engine {

enum class Frame : char {
  Job = 'J',        // to the worker: the kind as type; the memory budget, then the input
  Answer = 'A',     // to the worker: the answer to the last question
  StopAsked = 'S',  // to the worker: end the job early with what it has
  Record = 'R',     // to the engine: a record of the job
  Question = 'Q',   // to the engine: a record the job waits to have answered
  End = 'E',        // to the engine: how the job ended, the end's code as type
};

// How a job ended, as the worker saw it: the type of its End frame.
enum class JobEnd : char {
  Finished = 'F',
  Threw = 'T',        // the payload says what
  OutOfMemory = 'M',  // an allocation failed
  Signal = 'K',       // the payload is the signal's number, as text
};

struct FrameData {
  Frame frame = Frame::Record;
  char type = 0;
  std::string payload;
};

// Writes a whole frame; false where the other end is gone. Never raises SIGPIPE on a socket.
bool writeFrame(int fd, Frame frame, char type, std::string_view payload);
// The same with the payload in two parts, so that a large input is not copied to be sent.
bool writeFrame(int fd, Frame frame, char type, std::string_view head, std::string_view rest);

// Frames out of the bytes read from a stream as they come.
class FrameReader {
 public:
  void append(const char* bytes, std::size_t size) { bytes_.append(bytes, size); }
  // The next whole frame, if all of it has arrived.
  std::optional<FrameData> next();

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Plain data in and out of a record's payload.
class PayloadWriter {
 public:
  template <typename T>
  void put(const T& value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  template <typename T>
  void put(const std::vector<T>& values) {
    put(values.size());
    if (!values.empty()) {
      bytes_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    }
  }
  const std::string& bytes() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class PayloadReader {
 public:
  explicit PayloadReader(std::string_view bytes) : bytes_(bytes) {}
  template <typename T>
  bool get(T& value) {
    return take(&value, sizeof value);
  }
  template <typename T>
  bool get(std::vector<T>& values) {
    std::size_t size = 0;
    if (!get(size) || size > (bytes_.size() - at_) / sizeof(T)) {
      return false;
    }
    values.resize(size);
    return take(values.data(), size * sizeof(T));
  }
  // What is left after the values read.
  std::string_view rest() const { return bytes_.substr(at_); }

 private:
  bool take(void* to, std::size_t size);

  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace xprs_engine
