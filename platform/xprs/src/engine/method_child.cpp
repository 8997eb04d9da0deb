// A method run in a child process that the parent can end (method_child.h).

#include "method_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <utility>

namespace xprs_engine {
namespace {

// The child's exit status when an allocation failed.
constexpr int kOutOfMemoryExit = 3;
// The child's exit status when its method threw.
constexpr int kThrewExit = 4;

[[noreturn]] void exitOutOfMemory() {
  ::_exit(kOutOfMemoryExit);
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      // The parent is gone or stopped reading: nothing is left to do.
      ::_exit(kThrewExit);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// The anonymous memory a process holds, in bytes: what a fork copies into the child's page
// tables, so that the child's growth is what it allocated; 0 where unknown.
std::size_t anonymousBytesOf(const std::string& process) {
  std::ifstream status("/proc/" + process + "/status");
  std::string key;
  while (status >> key) {
    if (key == "RssAnon:") {
      std::size_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes << 10;
    }
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

// The address space the process holds, in bytes; 0 where unknown.
std::size_t addressSpaceBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A backstop beside the parent's watch of the resident size: address space beyond twice the
// budget, and never less than a gigabyte more, fails the child's allocations, which end it as out
// of memory. Sanitizers reserve their address space up front, so the room is counted from what
// the process holds at the fork.
void limitAddressSpace(std::size_t inherited, std::size_t budget) {
  constexpr std::size_t kLeastRoom = std::size_t{1} << 30;
  const rlimit limit{inherited + std::max(2 * budget, kLeastRoom),
                     inherited + std::max(2 * budget, kLeastRoom)};
  (void)::setrlimit(RLIMIT_AS, &limit);
}

struct Pipe {
  int read = -1;
  int write = -1;
};

bool openPipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return false;
  }
  pipe = {fds[0], fds[1]};
  return true;
}

void closeFd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// The child: its printed output goes to the parent, its allocations within the backstop.
[[noreturn]] void runChild(const std::function<void(ChildWriter&)>& method, Pipe& records,
                           Pipe& printed, std::size_t inherited, std::size_t budget) {
  closeFd(records.read);
  closeFd(printed.read);
  ::dup2(printed.write, STDOUT_FILENO);
  ::dup2(printed.write, STDERR_FILENO);
  closeFd(printed.write);
  std::signal(SIGPIPE, SIG_IGN);
  // Ctrl+C at a terminal reaches the whole process group: the parent, whose handlers decide,
  // ends the child.
  std::signal(SIGINT, SIG_IGN);
  if (budget > 0) {
    limitAddressSpace(inherited, budget);
  }
  std::set_new_handler(exitOutOfMemory);
  int status = 0;
  try {
    ChildWriter writer(records.write);
    method(writer);
  } catch (...) {
    status = kThrewExit;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(status);
}

std::string bytesText(std::size_t bytes) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  return bytes >= kMebibyte ? std::to_string(bytes / kMebibyte) + " MiB"
                            : std::to_string(bytes >> 10) + " KiB";
}

std::string signalText(int signal) {
  const char* name = ::sigabbrev_np(signal);
  return "stopped on signal " + std::to_string(signal) +
         (name != nullptr ? std::string(" (SIG") + name + ")" : std::string());
}

ChildOutcome outcomeOfStatus(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return {ChildEnd::Finished, {}};
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemoryExit) {
    return {ChildEnd::OutOfMemory, "ran out of memory"};
  }
  if (WIFSIGNALED(status)) {
    return {ChildEnd::Crashed, signalText(WTERMSIG(status))};
  }
  return {ChildEnd::Crashed, "failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"};
}

// The parent's side: reads the two pipes, hands records and lines on, and stops the child where a
// limit says so.
class ChildWatch {
 public:
  ChildWatch(pid_t pid, Pipe& records, Pipe& printed, std::size_t residentAtStart,
             const ChildLimits& limits, const ChildReceiver& receiver)
      : pid_(pid),
        records_(records.read),
        printed_(printed.read),
        residentAtStart_(residentAtStart),
        limits_(limits),
        receiver_(receiver) {}

  ~ChildWatch() {
    closeFd(records_);
    closeFd(printed_);
    if (!reaped_) {
      ::kill(pid_, SIGKILL);
      reap(0);
    }
  }
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;

  ChildOutcome watch() {
    int wait = 1;
    constexpr int kLongestWaitMs = 20;
    while (!ended_ && (records_ >= 0 || printed_ >= 0)) {
      waitForOutput(wait);
      wait = std::min(2 * wait, kLongestWaitMs);
      // A child that has ended is drained first: its last point may be in the pipe when a limit
      // is reached. A process forked elsewhere meanwhile may hold the pipes open after it is gone.
      reap(WNOHANG);
      if (reaped_) {
        drain();
        break;
      }
      checkLimits();
    }
    if (ended_) {
      if (!reaped_) {
        ::kill(pid_, SIGKILL);
        reap(0);
      }
      return *ended_;
    }
    reap(0);
    flushLine();
    return outcomeOfStatus(status_);
  }

 private:
  void waitForOutput(int waitMs) {
    pollfd fds[2] = {{records_, POLLIN, 0}, {printed_, POLLIN, 0}};
    if (::poll(fds, 2, waitMs) <= 0) {
      return;
    }
    if (fds[0].revents != 0) {
      readInto(records_, recordBytes_);
      takeRecords();
    }
    if (fds[1].revents != 0) {
      readInto(printed_, printedBytes_);
      takeLines();
    }
  }

  // What the child wrote before it exited.
  void drain() {
    while (!ended_ && (records_ >= 0 || printed_ >= 0)) {
      pollfd fds[2] = {{records_, POLLIN, 0}, {printed_, POLLIN, 0}};
      if (::poll(fds, 2, 0) <= 0) {
        return;
      }
      waitForOutput(0);
    }
  }

  void readInto(int& fd, std::string& to) {
    char buffer[65536];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      to.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      closeFd(fd);
    }
  }

  void takeRecords() {
    constexpr std::size_t kHeader = 1 + sizeof(std::uint64_t);
    std::size_t at = 0;
    while (!ended_ && recordBytes_.size() - at >= kHeader) {
      std::uint64_t size = 0;
      std::memcpy(&size, recordBytes_.data() + at + 1, sizeof size);
      if (recordBytes_.size() - at - kHeader < size) {
        break;
      }
      const char type = recordBytes_[at];
      refuseIf(receiver_.record(type, recordBytes_.substr(at + kHeader, size)));
      at += kHeader + size;
    }
    recordBytes_.erase(0, at);
  }

  void takeLines() {
    std::size_t end = 0;
    while (!ended_ && (end = printedBytes_.find('\n')) != std::string::npos) {
      std::string line = printedBytes_.substr(0, end);
      printedBytes_.erase(0, end + 1);
      refuseIf(receiver_.printed(std::move(line)));
    }
  }

  void flushLine() {
    if (!printedBytes_.empty()) {
      (void)receiver_.printed(std::exchange(printedBytes_, {}));
    }
  }

  void refuseIf(std::optional<std::string> reason) {
    if (reason) {
      ended_ = ChildOutcome{ChildEnd::Refused, std::move(*reason)};
    }
  }

  void checkLimits() {
    if (ended_) {
      return;
    }
    if (limits_.stop && limits_.stop()) {
      ended_ = ChildOutcome{ChildEnd::Interrupted, "was interrupted"};
    } else if (limits_.deadline.passed()) {
      ended_ = ChildOutcome{ChildEnd::TimeLimit, "reached the time limit"};
    } else if (limits_.ownCap.passed()) {
      ended_ = ChildOutcome{ChildEnd::OwnCap, "took longer than it is allowed"};
    } else if (overMemory()) {
      ended_ = ChildOutcome{ChildEnd::OutOfMemory,
                            "went past its memory budget of " + bytesText(limits_.memoryBytes)};
    }
    if (!ended_ && limits_.tick) {
      limits_.tick();
    }
  }

  bool overMemory() const {
    if (limits_.memoryBytes == 0) {
      return false;
    }
    const std::size_t resident = anonymousBytesOf(std::to_string(pid_));
    return resident > residentAtStart_ && resident - residentAtStart_ > limits_.memoryBytes;
  }

  void reap(int options) {
    while (!reaped_) {
      const pid_t got = ::waitpid(pid_, &status_, options);
      if (got == pid_ || (got < 0 && errno != EINTR)) {
        reaped_ = true;
      } else if (got == 0) {
        return;
      }
    }
  }

  pid_t pid_;
  int records_;
  int printed_;
  std::size_t residentAtStart_;
  const ChildLimits& limits_;
  const ChildReceiver& receiver_;
  std::string recordBytes_;
  std::string printedBytes_;
  std::optional<ChildOutcome> ended_;
  int status_ = 0;
  bool reaped_ = false;
};

}  // namespace

void ChildWriter::record(char type, std::string_view payload) {
  const std::uint64_t size = payload.size();
  char header[1 + sizeof size];
  header[0] = type;
  std::memcpy(header + 1, &size, sizeof size);
  writeAll(fd_, header, sizeof header);
  writeAll(fd_, payload.data(), payload.size());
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

ChildOutcome runInChild(const std::function<void(ChildWriter&)>& method, const ChildLimits& limits,
                        const ChildReceiver& receiver) {
  Pipe records;
  Pipe printed;
  if (!openPipe(records) || !openPipe(printed)) {
    closeFd(records.read);
    closeFd(records.write);
    return {ChildEnd::Crashed,
            std::string("could not be started (pipe: ") + std::strerror(errno) + ")"};
  }
  // What the parent's buffers hold would be written again by the child.
  std::fflush(nullptr);
  const std::size_t addressSpace = addressSpaceBytes();
  const std::size_t anonymous = anonymousBytesOf("self");
  const pid_t pid = ::fork();
  if (pid == 0) {
    runChild(method, records, printed, addressSpace, limits.memoryBytes);
  }
  const int forkError = errno;
  closeFd(records.write);
  closeFd(printed.write);
  if (pid < 0) {
    closeFd(records.read);
    closeFd(printed.read);
    return {ChildEnd::Crashed,
            std::string("could not be started (fork: ") + std::strerror(forkError) + ")"};
  }
  ChildWatch watch(pid, records, printed, anonymous, limits, receiver);
  return watch.watch();
}

}  // namespace xprs_engine
