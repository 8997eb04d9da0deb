/*
 * Carries the model's bytes through a pipe from a forked child to its parent. The writer gathers
 * values in its buffer and flushes it whenever it is full; after a failed write it drops the rest
 * of its output. The reader polls the pipe one interval at a time, tells the watch of each empty
 * wait and each arrival, and keeps a view of the last read. The getters copy from that view and
 * throw WireEnd once the writer has closed before enough bytes came.
 */
#include "model_wire.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

void WireWriter::putText(std::string_view text) {
  put(static_cast<std::uint64_t>(text.size()));
  putBytes(text.data(), text.size());
}

// With 100 bytes of room left, a 200-byte value puts 100 bytes, flushes, then puts the other 100.
void WireWriter::putBytesInPieces(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    if (used_ == kWireBufferBytes) {
      flush();
    }
    const std::size_t room = std::min(size, kWireBufferBytes - used_);
    std::memcpy(buffer_.data() + used_, bytes, room);
    used_ += room;
    bytes += room;
    size -= room;
  }
}

void WireWriter::flush() {
  std::size_t written = 0;
  while (fd_ >= 0 && written < used_) {
    const ssize_t n = ::write(fd_, buffer_.data() + written, used_ - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // From now on every flush empties the buffer without writing, so the child runs on while the
      // parent sees the stream end.
      fd_ = -1;  // the reader is gone
    }
  }
  used_ = 0;
}

std::string WireReader::getText() {
  const auto size = get<std::uint64_t>();
  return getChars(size);
}

std::string WireReader::getCharsInPieces(std::size_t size) {
  std::string text;
  // Grown as the bytes arrive, so that a broken length cannot ask for more than was sent.
  while (text.size() < size) {
    if (pending_.empty() && !refill()) {
      throw WireEnd();
    }
    const std::size_t take = std::min(size - text.size(), pending_.size());
    text.append(pending_.substr(0, take));
    pending_.remove_prefix(take);
  }
  return text;
}

std::size_t WireReader::getCount() {
  const auto count = get<std::int32_t>();
  // A negative count is one no writer sent, so it is reported as the stream's end.
  if (count < 0) {
    throw WireEnd();
  }
  return static_cast<std::size_t>(count);
}

bool WireReader::atEnd() {
  return pending_.empty() && !refill();
}

void WireReader::getBytes(void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    if (pending_.empty() && !refill()) {
      throw WireEnd();
    }
    const std::size_t take = std::min(size, pending_.size());
    std::memcpy(bytes, pending_.data(), take);
    pending_.remove_prefix(take);
    bytes += take;
    size -= take;
  }
}

bool WireReader::refill() {
  if (writerClosed_) {
    return false;
  }
  buffer_.resize(kWireBufferBytes);
  for (;;) {
    pollfd readable{fd_, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(interval_.count()));
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    // The watch may throw here to give up; otherwise, like an interrupted poll, the wait starts
    // again.
    if (ready == 0) {
      watch_.waitedInVain();
    }
    if (ready <= 0) {
      continue;
    }
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      watch_.arrived();
      // This view points into buffer_, which the next refill overwrites, so getters copy the bytes
      // out first.
      pending_ = std::string_view(buffer_.data(), static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0) {
      // Kept set, so later calls return false without reading again.
      writerClosed_ = true;
      return false;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace host
