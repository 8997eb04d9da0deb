// Jobs run in method workers that the engine can end (method_child.h).

#include "method_child.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

extern char** environ;

namespace xprs_engine {
namespace {

constexpr const char* kWorkerName = "xprs_method_worker";
// Where the worker finds its ends of the links (method_worker.cpp).
constexpr int kWorkerCommands = 0;
constexpr int kWorkerFrames = 3;

const char kInThisLibrary = 0;

std::string besideThisLibrary() {
  Dl_info info{};
  if (dladdr(&kInThisLibrary, &info) == 0 || info.dli_fname == nullptr) {
    return kWorkerName;
  }
  const std::string library = info.dli_fname;
  const std::size_t slash = library.rfind('/');
  return slash == std::string::npos ? kWorkerName : library.substr(0, slash + 1) + kWorkerName;
}

std::mutex& pathMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& chosenPath() {
  static std::string path;
  return path;
}

std::string workerPath() {
  {
    const std::lock_guard lock(pathMutex());
    if (!chosenPath().empty()) {
      return chosenPath();
    }
  }
  static const std::string beside = besideThisLibrary();
  return beside;
}

// The anonymous memory a process holds, in bytes; 0 where unknown.
std::size_t anonymousBytesOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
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

void closeFd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// fd moved above the standard ones and those the worker's ends are placed at, so that placing
// one end never overwrites another.
int aboveStandardFds(int fd) {
  constexpr int kLowest = 10;
  if (fd < 0 || fd >= kLowest) {
    return fd;
  }
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kLowest);
  ::close(fd);
  return moved;
}

std::string errorText(const char* call, int error) {
  return std::string(call) + ": " + std::strerror(error);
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

// A started worker: its process and the engine's ends of its links.
class Worker {
 public:
  Worker(pid_t pid, int commands, int frames, int printed)
      : pid_(pid), commands_(commands), frames_(frames), printed_(printed) {}
  ~Worker() { retire(); }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  pid_t pid() const { return pid_; }
  int commands() const { return commands_; }
  int& frames() { return frames_; }
  int& printed() { return printed_; }
  // What the worker held at its first job, to tell a worker that kept what its jobs took.
  std::size_t firstAnonymous = 0;

  // Ends the process and reaps it; its exit status where it is still to be had. A caller that
  // ignores SIGCHLD leaves none.
  std::optional<int> retire() {
    closeFd(commands_);
    closeFd(frames_);
    closeFd(printed_);
    if (pid_ <= 0) {
      return std::nullopt;
    }
    int status = 0;
    pid_t got = 0;
    // A worker that is already gone has its status waiting; one that is not is killed.
    while ((got = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got == 0) {
      ::kill(pid_, SIGKILL);
      while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
      }
    }
    pid_ = -1;
    return got > 0 ? std::optional<int>(status) : std::nullopt;
  }

  // Closes this process's ends without ending the worker, which another process owns.
  void forget() {
    closeFd(commands_);
    closeFd(frames_);
    closeFd(printed_);
    pid_ = -1;
  }

  // Whether the process is still there to take a job.
  bool alive() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_;
  int commands_;
  int frames_;
  int printed_;
};

struct SpawnActions {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  SpawnActions() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnActions() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

// The worker's standard input is its command socket, its standard output and error the printed
// pipe, fd 3 its frames; nothing else of the caller's is open in it, every signal has its default
// action and none is blocked.
std::unique_ptr<Worker> spawnWorker(std::string& error) {
  int commands[2] = {-1, -1};
  int frames[2] = {-1, -1};
  int printed[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, commands) != 0 ||
      ::pipe2(frames, O_CLOEXEC) != 0 || ::pipe2(printed, O_CLOEXEC) != 0) {
    error = errorText("pipe", errno);
    for (int* fd : {&commands[0], &commands[1], &frames[0], &frames[1], &printed[0], &printed[1]}) {
      closeFd(*fd);
    }
    return nullptr;
  }
  for (int* fd : {&commands[0], &commands[1], &frames[0], &frames[1], &printed[0], &printed[1]}) {
    *fd = aboveStandardFds(*fd);
  }
  SpawnActions spawn;
  posix_spawn_file_actions_adddup2(&spawn.actions, commands[1], kWorkerCommands);
  posix_spawn_file_actions_adddup2(&spawn.actions, printed[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&spawn.actions, printed[1], STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&spawn.actions, frames[1], kWorkerFrames);
  posix_spawn_file_actions_addclosefrom_np(&spawn.actions, kWorkerFrames + 1);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&spawn.attributes, &all);
  posix_spawnattr_setsigmask(&spawn.attributes, &none);
  posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const std::string path = workerPath();
  // The worker ends when this process is gone: it knows it by its parent's id.
  const std::string host = std::to_string(::getpid());
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(host.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, path.c_str(), &spawn.actions, &spawn.attributes, argv, environ);
  closeFd(commands[1]);
  closeFd(frames[1]);
  closeFd(printed[1]);
  if (spawned != 0) {
    error = errorText(path.c_str(), spawned);
    closeFd(commands[0]);
    closeFd(frames[0]);
    closeFd(printed[0]);
    return nullptr;
  }
  return std::make_unique<Worker>(pid, commands[0], frames[0], printed[0]);
}

// Workers waiting for a job. One job at a time per worker; a solve that finds none waiting starts
// one. Only the process that started them uses or ends them: a child forked by the caller holds
// copies of the links and starts its own.
class WorkerPool {
 public:
  ~WorkerPool() {
    if (::getpid() != owner_) {
      release();
    }
  }

  std::unique_ptr<Worker> take(std::string& error) {
    {
      const std::lock_guard lock(mutex_);
      if (::getpid() != owner_) {
        release();
        owner_ = ::getpid();
      }
      while (!idle_.empty()) {
        std::unique_ptr<Worker> worker = std::move(idle_.back());
        idle_.pop_back();
        if (worker->alive()) {
          return worker;
        }
      }
    }
    return spawnWorker(error);
  }

  void endIdle() {
    std::vector<std::unique_ptr<Worker>> ended;
    {
      const std::lock_guard lock(mutex_);
      if (::getpid() != owner_) {
        release();
        owner_ = ::getpid();
      }
      ended.swap(idle_);
    }
  }

  void giveBack(std::unique_ptr<Worker> worker) {
    constexpr std::size_t kMostIdle = 4;
    const std::lock_guard lock(mutex_);
    if (::getpid() == owner_ && idle_.size() < kMostIdle) {
      idle_.push_back(std::move(worker));
    }
  }

 private:
  // The links of a forked copy are closed here without touching the workers, which are the
  // parent's.
  void release() {
    for (std::unique_ptr<Worker>& worker : idle_) {
      worker->forget();
    }
    idle_.clear();
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Worker>> idle_;
  pid_t owner_ = ::getpid();
};

WorkerPool& pool() {
  static WorkerPool workers;
  return workers;
}

// The engine's side of one job: reads the worker's frames and printed lines, hands them on, and
// ends the worker where a limit says so.
class JobWatch {
 public:
  JobWatch(Worker& worker, const ChildLimits& limits, const JobReceiver& receiver)
      : worker_(worker), limits_(limits), receiver_(receiver) {}

  // False where the worker is gone before it took the job.
  bool start(JobKind kind, const std::string& input) {
    baseline_ = anonymousBytesOf(worker_.pid());
    if (worker_.firstAnonymous == 0) {
      worker_.firstAnonymous = baseline_;
    }
    // The job's copies of its input (the bytes and what they are read into) are not its growth.
    allowance_ = 2 * input.size();
    PayloadWriter head;
    head.put(static_cast<std::uint64_t>(limits_.memoryBytes));
    head.put(static_cast<std::uint64_t>(allowance_));
    return writeFrame(worker_.commands(), Frame::Job, static_cast<char>(kind), head.bytes(), input);
  }

  ChildOutcome watch() {
    int wait = 1;
    constexpr int kLongestWaitMs = 20;
    while (!ended_ && !end_ && worker_.frames() >= 0) {
      waitForOutput(wait);
      wait = std::min(2 * wait, kLongestWaitMs);
      if (!end_) {
        checkLimits();
      }
    }
    if (ended_) {
      worker_.retire();
      return *ended_;
    }
    drainPrinted();
    if (!end_) {
      return outcomeOfLostWorker();
    }
    return outcomeOfEnd(*end_);
  }

  // Whether the worker may take another job: its job returned and it gave back what it took.
  bool reusable() const {
    constexpr std::size_t kMostKept = std::size_t{64} << 20;
    return !ended_ && end_ && end_->type == static_cast<char>(JobEnd::Finished) &&
           anonymousBytesOf(worker_.pid()) <= worker_.firstAnonymous + kMostKept;
  }

 private:
  void waitForOutput(int waitMs) {
    pollfd fds[2] = {{worker_.frames(), POLLIN, 0}, {worker_.printed(), POLLIN, 0}};
    if (::poll(fds, 2, waitMs) <= 0) {
      return;
    }
    // Printed lines first: a line printed before a record was sent is in its pipe by then.
    if (fds[1].revents != 0) {
      readPrinted();
    }
    if (fds[0].revents != 0) {
      readFrames();
    }
  }

  static bool readInto(int& fd, std::string* text, FrameReader* frames) {
    char buffer[65536];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      if (text != nullptr) {
        text->append(buffer, static_cast<std::size_t>(got));
      } else {
        frames->append(buffer, static_cast<std::size_t>(got));
      }
      return true;
    }
    if (got == 0 || errno != EINTR) {
      closeFd(fd);
    }
    return false;
  }

  void readPrinted() {
    if (readInto(worker_.printed(), &printedBytes_, nullptr)) {
      takeLines();
    }
  }

  void readFrames() {
    if (!readInto(worker_.frames(), nullptr, &frames_)) {
      return;
    }
    while (!ended_ && !end_) {
      std::optional<FrameData> frame = frames_.next();
      if (!frame) {
        return;
      }
      take(std::move(*frame));
    }
  }

  void take(FrameData frame) {
    switch (frame.frame) {
      case Frame::Record:
        refuseIf(receiver_.record(frame.type, std::move(frame.payload)));
        break;
      case Frame::Question: {
        const std::string answer =
            receiver_.answer ? receiver_.answer(frame.type, std::move(frame.payload)) : "";
        (void)writeFrame(worker_.commands(), Frame::Answer, frame.type, answer);
        break;
      }
      case Frame::End:
        end_ = std::move(frame);
        break;
      default:
        ended_ = ChildOutcome{ChildEnd::Crashed, "sent what the engine cannot read"};
    }
  }

  void takeLines() {
    std::size_t end = 0;
    while (!ended_ && (end = printedBytes_.find('\n')) != std::string::npos) {
      std::string line = printedBytes_.substr(0, end);
      printedBytes_.erase(0, end + 1);
      refuseIf(receiver_.record(kPrintedLine, std::move(line)));
    }
  }

  // The worker writes its printed lines before it sends the job's end.
  void drainPrinted() {
    while (worker_.printed() >= 0) {
      pollfd fd{worker_.printed(), POLLIN, 0};
      if (::poll(&fd, 1, 0) <= 0 || !readInto(worker_.printed(), &printedBytes_, nullptr)) {
        break;
      }
      takeLines();
    }
    if (!printedBytes_.empty() && !ended_) {
      refuseIf(receiver_.record(kPrintedLine, std::exchange(printedBytes_, {})));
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
    } else if (!stopSent_ && limits_.askStop && limits_.askStop()) {
      stopSent_ = true;
      (void)writeFrame(worker_.commands(), Frame::StopAsked, 0, {});
    }
    if (!ended_ && limits_.tick) {
      limits_.tick();
    }
  }

  // The worker's memory is read from /proc at most this often: reading it at every wake costs a
  // job that sends many records much of its time.
  static constexpr auto kMemoryReadEvery = std::chrono::milliseconds(20);

  bool overMemory() {
    if (limits_.memoryBytes == 0) {
      return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < nextMemoryRead_) {
      return false;
    }
    nextMemoryRead_ = now + kMemoryReadEvery;
    const std::size_t resident = anonymousBytesOf(worker_.pid());
    return resident > baseline_ && resident - baseline_ > limits_.memoryBytes + allowance_;
  }

  // The worker went without saying how its job ended: its exit status where the caller left it to
  // be had, else only that it went.
  ChildOutcome outcomeOfLostWorker() {
    const std::optional<int> status = worker_.retire();
    if (status && WIFSIGNALED(*status)) {
      return {ChildEnd::Crashed, signalText(WTERMSIG(*status))};
    }
    if (status && WIFEXITED(*status)) {
      return {ChildEnd::Crashed,
              "failed (exit status " + std::to_string(WEXITSTATUS(*status)) + ")"};
    }
    return {ChildEnd::Crashed, "stopped without saying how it ended"};
  }

  static ChildOutcome outcomeOfEnd(const FrameData& end) {
    switch (static_cast<JobEnd>(end.type)) {
      case JobEnd::Finished:
        return {ChildEnd::Finished, {}};
      case JobEnd::OutOfMemory:
        return {ChildEnd::OutOfMemory, "ran out of memory"};
      case JobEnd::Signal:
        return {ChildEnd::Crashed, signalText(std::atoi(end.payload.c_str()))};
      case JobEnd::Threw:
        return {ChildEnd::Crashed, "failed (" + end.payload + ")"};
    }
    return {ChildEnd::Crashed, "sent what the engine cannot read"};
  }

  Worker& worker_;
  const ChildLimits& limits_;
  const JobReceiver& receiver_;
  FrameReader frames_;
  std::string printedBytes_;
  std::size_t baseline_ = 0;
  std::size_t allowance_ = 0;
  std::optional<ChildOutcome> ended_;
  std::optional<FrameData> end_;
  bool stopSent_ = false;
  std::chrono::steady_clock::time_point nextMemoryRead_{};
};

}  // namespace

ChildOutcome runJob(JobKind kind, const std::string& input, const ChildLimits& limits,
                    const JobReceiver& receiver) {
  // A worker kept from an earlier job may have been ended meanwhile: one new worker is tried.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    std::unique_ptr<Worker> worker = pool().take(error);
    if (!worker) {
      return {ChildEnd::Crashed, "could not be started (" + error + ")"};
    }
    JobWatch watch(*worker, limits, receiver);
    if (!watch.start(kind, input)) {
      continue;
    }
    ChildOutcome outcome = watch.watch();
    if (watch.reusable()) {
      pool().giveBack(std::move(worker));
    }
    return outcome;
  }
  return {ChildEnd::Crashed, "could not be started (its worker ended at once)"};
}

void endIdleWorkers() {
  pool().endIdle();
}

void useMethodWorkerAt(std::string path) {
  const std::lock_guard lock(pathMutex());
  chosenPath() = std::move(path);
}

}  // namespace xprs_engine
