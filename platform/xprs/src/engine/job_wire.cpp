// Frames between the engine and a method worker (job_wire.h).

#include "job_wire.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace xprs_engine {
namespace {

constexpr std::size_t kHeader = 2 + sizeof(std::uint64_t);

bool isSocket(int fd) {
  struct stat about {};
  return ::fstat(fd, &about) == 0 && S_ISSOCK(about.st_mode);
}

bool writeAll(int fd, const char* data, std::size_t size) {
  // On a socket the engine's end gets EPIPE, not SIGPIPE, where the worker is gone.
  const bool socket = isSocket(fd);
  while (size > 0) {
    const ssize_t written = socket ? ::send(fd, data, size, MSG_NOSIGNAL) : ::write(fd, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool writeFrame(int fd, Frame frame, char type, std::string_view payload) {
  return writeFrame(fd, frame, type, payload, {});
}

bool writeFrame(int fd, Frame frame, char type, std::string_view head, std::string_view rest) {
  const std::uint64_t size = head.size() + rest.size();
  char header[kHeader];
  header[0] = static_cast<char>(frame);
  header[1] = type;
  std::memcpy(header + 2, &size, sizeof size);
  // One write where the frame is small, so that a frame of another thread never splits it.
  constexpr std::size_t kAtomicWrite = 4096;
  if (size + kHeader <= kAtomicWrite) {
    std::string whole(header, kHeader);
    whole.append(head);
    whole.append(rest);
    return writeAll(fd, whole.data(), whole.size());
  }
  return writeAll(fd, header, kHeader) && writeAll(fd, head.data(), head.size()) &&
         writeAll(fd, rest.data(), rest.size());
}

std::optional<FrameData> FrameReader::next() {
  if (bytes_.size() - at_ < kHeader) {
    return std::nullopt;
  }
  std::uint64_t size = 0;
  std::memcpy(&size, bytes_.data() + at_ + 2, sizeof size);
  if (bytes_.size() - at_ - kHeader < size) {
    return std::nullopt;
  }
  FrameData data;
  data.frame = static_cast<Frame>(bytes_[at_]);
  data.type = bytes_[at_ + 1];
  data.payload = bytes_.substr(at_ + kHeader, size);
  at_ += kHeader + size;
  // Drop what was read once it is most of the buffer, not at every frame; a large input's room
  // goes back at once.
  constexpr std::size_t kKeptRoom = std::size_t{1} << 20;
  if (at_ == bytes_.size() && bytes_.capacity() > kKeptRoom) {
    std::string().swap(bytes_);
    at_ = 0;
  } else if (at_ > bytes_.size() / 2) {
    bytes_.erase(0, at_);
    at_ = 0;
  }
  return data;
}

bool PayloadReader::take(void* to, std::size_t size) {
  if (bytes_.size() - at_ < size) {
    return false;
  }
  if (size == 0) {
    // An empty vector's data may be null, which copying from forbids.
    return true;
  }
  std::memcpy(to, bytes_.data() + at_, size);
  at_ += size;
  return true;
}

}  // namespace xprs_engine
