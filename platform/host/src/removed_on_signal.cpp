// The handler that removes the temporary file on a signal, and its installation.
#include "removed_on_signal.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace host {

namespace {

// What the handler removes: a name copied in while the signals are held, so that the handler
// reads either nothing or a whole name.
std::array<char, PATH_MAX> removedName{};
std::atomic<bool> named{false};

extern "C" void removeAndEnd(int signal) {
  if (named.load()) {
    ::unlink(removedName.data());
  }
  // The handler was reset as it ran: the signal, raised again, ends the program once the handler
  // returns, as it would have without it.
  ::raise(signal);
}

sigset_t handledSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : RemovedOnSignal::kSignals) {
    sigaddset(&signals, signal);
  }
  return signals;
}

}  // namespace

RemovedOnSignal::RemovedOnSignal() {
  struct sigaction action {};
  action.sa_handler = removeAndEnd;
  action.sa_mask = handledSignals();
  action.sa_flags = SA_RESETHAND;
  // A signal the program was started to ignore (nohup, a background job) stays ignored.
  for (std::size_t k = 0; k < kSignals.size(); ++k) {
    if (::sigaction(kSignals[k], nullptr, &previous_[k]) == 0 &&
        previous_[k].sa_handler == SIG_DFL) {
      ::sigaction(kSignals[k], &action, nullptr);
    }
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  const Held held;
  forget();
  for (std::size_t k = 0; k < kSignals.size(); ++k) {
    ::sigaction(kSignals[k], &previous_[k], nullptr);
  }
}

RemovedOnSignal::Held::Held() {
  const sigset_t signals = handledSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, &previous_);
}

RemovedOnSignal::Held::~Held() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

// A name too long for the buffer is no path the system takes: the file could not have been made.
void RemovedOnSignal::name(const std::string& path) {
  if (path.size() < removedName.size()) {
    std::memcpy(removedName.data(), path.c_str(), path.size() + 1);
    named = true;
  }
}

void RemovedOnSignal::forget() {
  named = false;
}

}  // namespace host
