// The reading child: CoinUtils reads the model file in a process of its own and streams what the
// reader holds to this one, which watches it, takes the stream into the model and, whatever
// becomes of the child, stops it if need be and waits for it.
#include "reader_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "coin_reading.h"
#include "model_stream.h"
#include "model_wire.h"
#include "read_fault.h"
#include "reader_start.h"

namespace host {

namespace {

constexpr int kPipeBytes = 1024 * 1024;

// The child's exit status when memory ran out.
constexpr int kChildOutOfMemory = 3;

// CoinMpsIO reads past an OBJSENSE MAX section and says so only on its standard output, which in
// the child goes to a file of its own: the model it holds would be minimised. Where that output
// could not be kept or read back, nothing tells.
ObjsenseMax objsenseMax(int printedFd) {
  std::fflush(stdout);
  std::cout.flush();
  if (printedFd < 0 || ::lseek(printedFd, 0, SEEK_SET) != 0) {
    return ObjsenseMax::kUnknown;
  }
  std::string printed;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(printedFd, buffer, sizeof buffer)) > 0) {
    printed.append(buffer, static_cast<std::size_t>(n));
  }
  if (n < 0) {
    return ObjsenseMax::kUnknown;
  }
  return printed.find("MAX found after OBJSENSE") != std::string::npos ? ObjsenseMax::kIgnored
                                                                       : ObjsenseMax::kNotIgnored;
}

// CoinMpsIO uses some of the memory it asks for without looking whether it got it, and faults
// there once the child reaches its memory limit. A fault right after an allocation failed (malloc
// leaves ENOMEM in errno, and the reader's next steps do not clear it) is memory that ran out, not
// a file that misled the reader. Any other fault repeats once the handler returns, with the
// default action back, and ends the child on its signal.
extern "C" void onFault(int /*signal*/) {
  if (errno == ENOMEM) {
    ::_exit(kChildOutOfMemory);
  }
}

void reportFaultsOfMemory() {
  struct sigaction action {};
  action.sa_handler = onFault;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (const int signal : {SIGSEGV, SIGBUS}) {
    ::sigaction(signal, &action, nullptr);
  }
}

// The child: the reader's outcome, then what it did with an OBJSENSE MAX section.
[[noreturn]] void readAndExit(const std::string& path, ModelFormat format, int pipeFd) {
  reportFaultsOfMemory();
  const int printedFd = ::memfd_create("dvnhost-reader-output", 0);
  if (printedFd >= 0) {
    ::dup2(printedFd, STDOUT_FILENO);
  }
  const int devNull = ::open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    ::dup2(devNull, STDERR_FILENO);
  }
  int status = 0;
  try {
    beforeReading();
    // The fault handler trusts only an ENOMEM that an allocation of the read itself left.
    errno = 0;
    WireWriter out(pipeFd);
    const auto exitWithModelHeld = [&out, printedFd, format] {
      ObjsenseTrailer::write(
          format == ModelFormat::kMps ? objsenseMax(printedFd) : ObjsenseMax::kNotIgnored, out);
      out.flush();
      ::_exit(0);
    };
    writeModelRead(path, format, out, exitWithModelHeld);
    // Back here only after a refusal, which the writer flushes as it goes.
  } catch (const std::bad_alloc&) {
    status = kChildOutOfMemory;
  } catch (...) {
    status = 1;
  }
  ::_exit(status);
}

using Clock = std::chrono::steady_clock;
using Seconds = ReaderLimits::Seconds;

std::string secondsText(Seconds time) {
  std::ostringstream text;
  text << std::setprecision(3) << time.count() << " seconds";
  return text.str();
}

// The processor time the child has used, user and system.
std::optional<Seconds> processorTimeOf(pid_t pid) {
  clockid_t clock = 0;
  timespec used{};
  if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0) {
    return std::nullopt;
  }
  return Seconds(static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9);
}

// The bytes the child's reads have returned; empty where the system does not show them.
std::optional<std::uint64_t> bytesReadBy(pid_t pid) {
  std::ifstream counters("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (counters >> key >> value) {
    if (key == "rchar:") {
      return value;
    }
  }
  return std::nullopt;
}

// Watches the child while its pipe brings nothing, and gives it up past its limits.
class ChildWatch : public WireWatch {
 public:
  ChildWatch(pid_t pid, const ReaderLimits& limits)
      : pid_(pid), limits_(limits), lastCheck_(Clock::now()) {}

  void arrived() override { sent_ = true; }

  void waitedInVain() override {
    const std::optional<std::uint64_t> bytesRead = bytesReadBy(pid_);
    const Seconds processorTime = processorTimeOf(pid_).value_or(processorTime_);
    const bool readMore = bytesRead && *bytesRead != bytesRead_;
    const bool busy = processorTime != processorTime_;
    // Where its reads cannot be seen, its processor time is all that shows it at work.
    if (sent_ || readMore || (busy && !bytesRead)) {
      processorTimeAtProgress_ = processorTime;
    }
    // A wait counts for little more than it was meant to last, so that a machine that stood
    // still (suspended, or the whole program stopped) stops no reader.
    const Clock::time_point now = Clock::now();
    idle_ = sent_ || readMore || busy ? Seconds(0)
                                      : idle_ + std::min<Seconds>(now - lastCheck_, kLongestWait);
    lastCheck_ = now;
    sent_ = false;
    bytesRead_ = bytesRead.value_or(bytesRead_);
    processorTime_ = processorTime;
    requireWithinLimits();
  }

 private:
  static constexpr Seconds kLongestWait{1.0};

  void requireWithinLimits() const {
    constexpr double kMegabyte = 1024.0 * 1024.0;
    const Seconds allowed =
        limits_.processorTime +
        limits_.processorTimePerMegabyteRead * (static_cast<double>(bytesRead_) / kMegabyte);
    if (processorTime_ - processorTimeAtProgress_ > allowed) {
      throw FileFault("the reader made no progress in " + secondsText(allowed) +
                      " of processor time and was stopped.");
    }
    if (idle_ > limits_.stoppedTime) {
      throw FileFault("the reader made no progress and used no processor time for " +
                      secondsText(limits_.stoppedTime) + " and was stopped.");
    }
  }

  pid_t pid_;
  ReaderLimits limits_;
  bool sent_ = false;
  std::uint64_t bytesRead_ = 0;
  Seconds processorTime_{0};
  Seconds processorTimeAtProgress_{0};
  Seconds idle_{0};
  Clock::time_point lastCheck_;
};

// The reading child, stopped and waited for whatever the parent does with its output.
class ReaderChild {
 public:
  ReaderChild(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  ~ReaderChild() {
    if (!waited_) {
      ::kill(pid_, SIGKILL);
      closePipe();
      waitBlocking();
    }
  }
  ReaderChild(const ReaderChild&) = delete;
  ReaderChild& operator=(const ReaderChild&) = delete;

  // Once the child has closed its end of the pipe it is exiting, unless the reader closed the
  // pipe itself: it gets a moment, then it is stopped. Empty when it had to be stopped.
  std::optional<int> statusAfterClose() {
    constexpr std::chrono::seconds kExitGrace{10};
    closePipe();
    if (!exitedWithin(kExitGrace)) {
      ::kill(pid_, SIGKILL);
      waitBlocking();
      stoppedHere_ = true;
    }
    return stoppedHere_ ? std::nullopt : std::optional<int>(status_);
  }

 private:
  void closePipe() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

  bool reaped() {
    if (!waited_) {
      const pid_t ended = ::waitpid(pid_, &status_, WNOHANG);
      waited_ = ended == pid_ || (ended < 0 && errno != EINTR);
    }
    return waited_;
  }

  // Woken by the child's exit through a descriptor of the process where the system gives one;
  // otherwise it looks every millisecond.
  bool exitedWithin(std::chrono::milliseconds grace) {
    const Clock::time_point deadline = Clock::now() + grace;
    const int exitFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    while (!reaped() && Clock::now() < deadline) {
      if (exitFd >= 0) {
        pollfd exited{exitFd, POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        (void)::poll(&exited, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (exitFd >= 0) {
      ::close(exitFd);
    }
    return waited_;
  }

  void waitBlocking() {
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
  }

  pid_t pid_;
  int fd_;
  int status_ = 0;
  bool waited_ = false;
  bool stoppedHere_ = false;
};

bool exitedWell(std::optional<int> status) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Why the stream from a child that closed it stopped short.
std::string whyStreamEnded(std::optional<int> status) {
  if (status && WIFSIGNALED(*status)) {
    const int signal = WTERMSIG(*status);
    const char* name = ::sigabbrev_np(signal);
    return "the reader stopped on signal " + std::to_string(signal) +
           (name != nullptr ? std::string(" (SIG") + name + ")" : std::string()) +
           " reading this file.";
  }
  return "the file is malformed.";
}

std::string notStarted(const char* call, int error) {
  return std::string("its reader's process could not be started (") + call + ": " +
         std::system_category().message(error) + ").";
}

// The program waits while its child reads, so the child starts on the processor the program
// was using: the system would place it beside another process when every processor is busy, and
// the program would find its own taken when it wakes. Then it is free to move again.
void startOnProcessor(int processor) {
  cpu_set_t allowed;
  if (processor < 0 || processor >= CPU_SETSIZE ||
      ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return;
  }
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(processor, &only);
  if (::sched_setaffinity(0, sizeof only, &only) == 0) {
    (void)::sched_setaffinity(0, sizeof allowed, &allowed);
  }
}

}  // namespace

// CoinUtils' readers crash or hang on some malformed files, and neither must take the program
// down: a child process reads the file and streams what the reader holds to this process, which
// checks it and builds the model. Without a child the file is not read: in this process a reader
// could end it, or hang it for ever.

kelRec readThroughChild(const std::string& path, ModelFormat format, const ReaderLimits& limits) {
  int fds[2];
  if (::pipe(fds) != 0) {
    throw FileFault(notStarted("pipe", errno));
  }
  // A larger pipe lets the child run ahead: each hand-over between the two processes waits for
  // the scheduler, which on a busy machine costs more than the copy. The default stays if refused.
  (void)::fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
  std::cout.flush();
  std::fflush(nullptr);
  const int programProcessor = ::sched_getcpu();
  const pid_t pid = startReaderProcess();
  if (pid == 0) {
    startOnProcessor(programProcessor);
    ::close(fds[0]);
    readAndExit(path, format, fds[1]);
  }
  const int startError = errno;
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    throw FileFault(notStarted("fork", startError));
  }
  ReaderChild child(pid, fds[0]);
  ChildWatch watch(pid, limits);
  WireReader in(fds[0], watch);
  try {
    kelRec model = takeModelStream(in, format, path);
    if (!in.atEnd() || !exitedWell(child.statusAfterClose())) {
      throw WireEnd();
    }
    return model;
  } catch (const WireEnd&) {
    const std::optional<int> status =
        in.writerClosed() ? child.statusAfterClose() : std::optional<int>();
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == kChildOutOfMemory) {
      throw std::bad_alloc();
    }
    throw FileFault(in.writerClosed() ? whyStreamEnded(status) : "the file is malformed.");
  }
}

}  // namespace host
