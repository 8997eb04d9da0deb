// Events of a COIN-OR run as the stand-in's events. Compiled into the library and into the MIP
// module, whose searches report through the same Progress; nothing here is static.

#include "progress.h"

namespace xprs_engine {
namespace {

int messageType(char severity) {
  switch (severity) {
    case 'W':
      return kWarningMessage;
    case 'E':
    case 'S':
      return kErrorMessage;
    default:
      return kInfoMessage;
  }
}

}  // namespace

bool Listeners::hears(int messageType) const {
  constexpr int kWarningsAndErrors = 3;
  constexpr int kErrorsOnly = 4;
  if (!messages || outputLog <= 0) {
    return false;
  }
  if (outputLog == kErrorsOnly) {
    return messageType == kErrorMessage;
  }
  return outputLog < kWarningsAndErrors || messageType >= kWarningMessage;
}

Progress::Progress(RunEvents& events, Listeners listeners, const Settings& settings,
                   const ColumnModel& model)
    : events_(events),
      listeners_(listeners),
      start_(std::chrono::steady_clock::now()),
      solutionTimeLimit_(settings.solutionTimeLimit),
      checkTimeInterval_(settings.checkTimeIntervalMs),
      lastCheckTime_(start_),
      model_(model) {}

void tell(RunEvents& events, const Listeners& listeners, std::string text, int type) {
  if (listeners.hears(type)) {
    events.fire(xprs_impl::Message{std::move(text), type});
  }
}

namespace {

// The copies of one line passed on before the rest of a run of them is held back.
constexpr int kRepeatsShown = 3;

}  // namespace

void Progress::message(const char* text, char severity) {
  if (severity == lastSeverity_ && lastLine_ == text) {
    if (++lastLineCount_ > kRepeatsShown) {
      return;
    }
  } else {
    endOfLog();
    lastLine_ = text;
    lastSeverity_ = severity;
    lastLineCount_ = 1;
  }
  tell(events_, listeners_, text, messageType(severity));
}

void Progress::endOfLog() {
  const int heldBack = lastLineCount_ - kRepeatsShown;
  const int type = messageType(lastSeverity_);
  lastLineCount_ = 0;
  lastLine_.clear();
  lastSeverity_ = 0;
  if (heldBack > 0) {
    tell(events_, listeners_, "(" + std::to_string(heldBack) + " more of the line above)", type);
  }
}

void Progress::checkTime() {
  if (!listeners_.checkTime) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - lastCheckTime_ < checkTimeInterval_) {
    return;
  }
  lastCheckTime_ = now;
  events_.fire(xprs_impl::CheckTime{});
}

int MessageForwarder::print() {
  progress_->message(messageBuffer(), currentMessage().severity());
  return 0;
}

int LpEvents::event(Event whichEvent) {
  if (whichEvent == endOfIteration) {
    progress_->checkTime();
  }
  // 0 stops the simplex with status 5.
  return progress_->stopRequested() ? 0 : -1;
}

}  // namespace xprs_engine
