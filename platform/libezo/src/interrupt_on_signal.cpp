#include "interrupt_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tovi {

namespace {

constexpr char kSignalled = 'i';
constexpr char kStop = 's';

// The write end of the pipe while a handler is installed; the handler reads nothing else.
std::atomic<int> signalPipe{-1};

void onSignal(int) {
  const int fd = signalPipe.load();
  if (fd >= 0) {
    const char byte = kSignalled;
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
}

// What is installed while at least one solver is guarded.
struct Installed {
  int readEnd = -1;
  int writeEnd = -1;
  std::thread watcher;
  struct sigaction previous {};
};

struct Guarded {
  std::mutex mutex;
  std::vector<ezo::opt::AbstractSolver*> solvers;
  Installed installed;
};

Guarded& guarded() {
  static Guarded state;
  return state;
}

void interruptAll() {
  Guarded& state = guarded();
  const std::lock_guard lock(state.mutex);
  for (ezo::opt::AbstractSolver* solver : state.solvers) {
    try {
      solver->interrupt();
    } catch (...) {
      // A solver that is not running refuses; there is nothing of it to stop.
    }
  }
}

void watch(int readEnd) {
  for (;;) {
    char byte = 0;
    const ssize_t got = read(readEnd, &byte, 1);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got != 1 || byte == kStop) {
      return;
    }
    interruptAll();
  }
}

// Called with the mutex held; leaves nothing installed when any step fails.
void install(Installed& installed) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  signalPipe = ends[1];
  if (sigaction(SIGINT, &action, &installed.previous) != 0) {
    signalPipe = -1;
    close(ends[0]);
    close(ends[1]);
    return;
  }
  // A thread that cannot be made (no memory left for its stack) leaves the solve without Ctrl+C,
  // not failed.
  try {
    installed.watcher = std::thread(watch, ends[0]);
  } catch (const std::system_error&) {
    sigaction(SIGINT, &installed.previous, nullptr);
    signalPipe = -1;
    close(ends[0]);
    close(ends[1]);
    return;
  }
  installed.readEnd = ends[0];
  installed.writeEnd = ends[1];
}

// The handler goes with the mutex held, so that a guard made meanwhile saves the right previous
// handler; the watcher is joined after the mutex is released, as it may be waiting for it.
Installed uninstall(Installed& installed) {
  if (installed.writeEnd >= 0) {
    sigaction(SIGINT, &installed.previous, nullptr);
    signalPipe = -1;
  }
  return std::exchange(installed, Installed{});
}

void stop(Installed removed) {
  if (removed.writeEnd < 0) {
    return;
  }
  const char byte = kStop;
  while (write(removed.writeEnd, &byte, 1) < 0 && errno == EINTR) {
  }
  removed.watcher.join();
  close(removed.readEnd);
  close(removed.writeEnd);
}

}  // namespace

InterruptOnSignal::InterruptOnSignal(ezo::opt::AbstractSolver& solver) : solver_(solver) {
  Guarded& state = guarded();
  const std::lock_guard lock(state.mutex);
  if (state.solvers.empty()) {
    install(state.installed);
  }
  state.solvers.push_back(&solver_);
}

InterruptOnSignal::~InterruptOnSignal() {
  Guarded& state = guarded();
  Installed removed;
  {
    const std::lock_guard lock(state.mutex);
    auto& solvers = state.solvers;
    solvers.erase(std::find(solvers.begin(), solvers.end(), &solver_));
    if (solvers.empty()) {
      removed = uninstall(state.installed);
    }
  }
  stop(std::move(removed));
}

}  // namespace tovi
