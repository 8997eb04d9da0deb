// The method worker: a program the engine starts beside its library (method_child.h) and hands
// jobs one at a time. Its standard input is the engine's commands, fd 3 its frames to the engine,
// its standard output and error the engine's pipe of printed lines. A thread of its own reads the
// commands and ends the worker once the engine's process is gone, whether its end of the link
// closed or the worker was handed to another parent. A job that crashes or runs out of memory
// says so as its end before the worker dies.

#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "engine/job_wire.h"
#include "jobs.h"

namespace xprs_engine {
namespace {

constexpr int kCommands = STDIN_FILENO;
constexpr int kFrames = 3;

// A frame written without allocating, from a signal handler or a failed allocation. Its payload
// is at most a few characters.
void writeEndNow(JobEnd end, const char* payload) {
  char frame[32];
  const std::size_t length = std::strlen(payload);
  const std::uint64_t size = length;
  frame[0] = static_cast<char>(Frame::End);
  frame[1] = static_cast<char>(end);
  std::memcpy(frame + 2, &size, sizeof size);
  std::memcpy(frame + 2 + sizeof size, payload, length);
  (void)!::write(kFrames, frame, 2 + sizeof size + length);
}

[[noreturn]] void endOutOfMemory() {
  writeEndNow(JobEnd::OutOfMemory, "");
  ::_exit(3);
}

void reportSignal(int signal) {
  char number[8];
  int at = 0;
  char digits[8];
  int count = 0;
  for (int value = signal; value > 0 && count < 7; value /= 10) {
    digits[count++] = static_cast<char>('0' + value % 10);
  }
  while (count > 0) {
    number[at++] = digits[--count];
  }
  number[at] = '\0';
  writeEndNow(JobEnd::Signal, number);
  // The handler was reset: the signal now ends the worker as it would have.
  ::raise(signal);
}

void reportCrashes() {
  struct sigaction action {};
  action.sa_handler = reportSignal;
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    ::sigaction(signal, &action, nullptr);
  }
}

// What the engine sends, as the command thread hands it to the job's thread.
class Commands {
 public:
  explicit Commands(pid_t host) : host_(host) {}

  // Reads until the engine's process is gone, then ends the worker.
  [[noreturn]] void read() {
    FrameReader reader;
    char buffer[65536];
    for (;;) {
      pollfd fd{kCommands, POLLIN, 0};
      constexpr int kParentCheckMs = 100;
      const int ready = ::poll(&fd, 1, kParentCheckMs);
      if (::getppid() != host_) {
        ::_exit(0);
      }
      if (ready <= 0) {
        continue;
      }
      const ssize_t got = ::read(kCommands, buffer, sizeof buffer);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        ::_exit(0);
      }
      if (got > 0) {
        reader.append(buffer, static_cast<std::size_t>(got));
        while (std::optional<FrameData> frame = reader.next()) {
          take(std::move(*frame));
        }
      }
    }
  }

  FrameData nextJob() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return job_.has_value(); });
    FrameData job = std::move(*job_);
    job_.reset();
    return job;
  }

  std::string nextAnswer() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return answer_.has_value(); });
    std::string answer = std::move(*answer_);
    answer_.reset();
    return answer;
  }

  bool stopAsked() const { return stopAsked_.load(); }

 private:
  void take(FrameData frame) {
    const std::lock_guard lock(mutex_);
    switch (frame.frame) {
      case Frame::Job:
        stopAsked_ = false;
        job_ = std::move(frame);
        break;
      case Frame::Answer:
        answer_ = std::move(frame.payload);
        break;
      case Frame::StopAsked:
        stopAsked_ = true;
        break;
      default:
        break;
    }
    changed_.notify_all();
  }

  pid_t host_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<FrameData> job_;
  std::optional<std::string> answer_;
  std::atomic<bool> stopAsked_{false};
};

class WorkerChannel : public JobChannel {
 public:
  explicit WorkerChannel(Commands& commands) : commands_(commands) {}

  void send(char type, std::string_view payload) override {
    const std::lock_guard lock(mutex_);
    write(Frame::Record, type, payload);
  }
  std::string ask(char type, std::string_view payload) override {
    const std::lock_guard lock(mutex_);
    write(Frame::Question, type, payload);
    return commands_.nextAnswer();
  }
  bool stopAsked() const override { return commands_.stopAsked(); }

 private:
  static void write(Frame frame, char type, std::string_view payload) {
    if (!writeFrame(kFrames, frame, type, payload)) {
      ::_exit(0);  // the engine is gone
    }
  }

  Commands& commands_;
  std::mutex mutex_;
};

// The address space the process holds, in bytes; 0 where unknown.
std::size_t addressSpaceBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A backstop beside the engine's watch of the resident size: address space beyond twice the
// budget, and never less than a gigabyte more, fails the job's allocations, which end it as out of
// memory. Sanitizers reserve their address space up front, so the room is counted from what the
// process holds. Only the soft limit, which the next job raises again.
void limitAddressSpace(std::uint64_t budget, std::uint64_t allowance) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0) {
    return;
  }
  if (budget == 0) {
    limit.rlim_cur = limit.rlim_max;
  } else {
    constexpr std::uint64_t kLeastRoom = std::uint64_t{1} << 30;
    const rlim_t wanted = addressSpaceBytes() + std::max(2 * budget, kLeastRoom) + allowance;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
  }
  (void)::setrlimit(RLIMIT_AS, &limit);
}

// How the job ended, as its End frame says it.
std::pair<JobEnd, std::string> runOne(FrameData& job, WorkerChannel& channel) {
  std::uint64_t budget = 0;
  std::uint64_t allowance = 0;
  PayloadReader head(job.payload);
  if (!head.get(budget) || !head.get(allowance)) {
    return {JobEnd::Threw, "the job's frame is malformed"};
  }
  job.payload.erase(0, job.payload.size() - head.rest().size());
  limitAddressSpace(budget, allowance);
  std::pair<JobEnd, std::string> end{JobEnd::Finished, {}};
  try {
    runJobHere(static_cast<JobKind>(job.type), job.payload, channel);
  } catch (const std::bad_alloc&) {
    end = {JobEnd::OutOfMemory, {}};
  } catch (const std::exception& error) {
    end = {JobEnd::Threw, error.what()};
  } catch (...) {
    end = {JobEnd::Threw, "an exception of no known type"};
  }
  limitAddressSpace(0, 0);
  return end;
}

[[noreturn]] void serve(Commands& commands) {
  WorkerChannel channel(commands);
  for (;;) {
    FrameData job = commands.nextJob();
    const auto [end, text] = runOne(job, channel);
    job = FrameData();
    // What the job printed reaches the engine before its end.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    malloc_trim(0);
    if (!writeFrame(kFrames, Frame::End, static_cast<char>(end), text)) {
      ::_exit(0);
    }
  }
}

}  // namespace
}  // namespace xprs_engine

int main(int argc, char** argv) {
  using namespace xprs_engine;
  if (argc < 2) {
    std::fprintf(stderr, "%s is started by the optimiser library, not by hand\n", argv[0]);
    return 2;
  }
  const auto host = static_cast<pid_t>(std::atol(argv[1]));
  // The engine's process may be gone before the worker got here.
  if (::getppid() != host) {
    return 0;
  }
  std::signal(SIGPIPE, SIG_IGN);
  // Ctrl+C at a terminal reaches the whole process group: the engine, whose caller decides, ends
  // the job.
  std::signal(SIGINT, SIG_IGN);
  reportCrashes();
  std::set_new_handler(endOutOfMemory);
  Commands commands(host);
  std::thread reader([&commands] { commands.read(); });
  reader.detach();
  serve(commands);
}
