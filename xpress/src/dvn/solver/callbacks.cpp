#include "dvn/solver/callbacks.h"

#include <string_view>

#include "dvn/solver/data.h"
#include "dvn/xpress/xpress_prob.h"

namespace dvn {

namespace {

// Message type the log never shows.
constexpr int kIgnoredMessageType = 4;
// Optimisation type reported while no optimisation is under way.
constexpr int kNoOptimization = -1;
// Check-time interval set when the check-time context is enabled.
constexpr int kCheckTimeInterval = 50;

// Points the callback view at a callback's problem for as long as it lives, also when the
// handler throws.
class CallbackViewScope {
 public:
  CallbackViewScope(XpressProbView& view, XPRSprob prob) : view_(view) { view_.setProb(prob); }
  ~CallbackViewScope() { view_.setProb(nullptr); }
  CallbackViewScope(const CallbackViewScope&) = delete;
  CallbackViewScope& operator=(const CallbackViewScope&) = delete;

 private:
  XpressProbView& view_;
};

// Runs body with the view pointing at prob. Nothing may unwind into the optimiser, so whatever
// the handler, the log or an attribute read raises ends here and the optimiser simply goes on.
template <typename Body>
void inCallbackContext(XPRSprob prob, void* rawData, Body body) noexcept {
  auto* data = static_cast<Data*>(rawData);
  if (data == nullptr || !data->xprobView) {
    return;
  }
  try {
    CallbackViewScope scope(*data->xprobView, prob);
    body(*data);
  } catch (...) {
  }
}

void tellContextHandler(const Data& data, const ezo::Id& context) {
  if (data.contextHandler) {
    data.contextHandler->onContext(context);
  }
}

}  // namespace

void cbMessage(XPRSprob /*prob*/, void* rawData, const char* msg, int len, int msgType) {
  const auto* data = static_cast<const Data*>(rawData);
  if (len <= 0 || msg == nullptr || data == nullptr || !data->log ||
      msgType == kIgnoredMessageType) {
    return;
  }
  const std::string_view text(msg, static_cast<std::size_t>(len));
  try {
    if (text.back() == '\n') {
      data->log->write(text);
    } else {
      data->log->writeLine(text);
    }
  } catch (...) {
    // A failing log must not stop the optimiser from inside its own call.
  }
}

void cbIntSol(XPRSprob prob, void* data) {
  inCallbackContext(prob, data,
                    [](const Data& state) { tellContextHandler(state, kIntSolContext); });
}

void cbOptNode(XPRSprob prob, void* data, int* /*feasible*/) {
  inCallbackContext(prob, data,
                    [](const Data& state) { tellContextHandler(state, kOptNodeContext); });
}

int cbCheckTime(XPRSprob prob, void* data) {
  inCallbackContext(prob, data, [](const Data& state) {
    if (state.contextHandler &&
        state.xprobView->getIntAttrib(XPRS_ATTR_OPTIMIZATIONTYPE) != kNoOptimization) {
      tellContextHandler(state, kCheckTimeContext);
    }
  });
  return 0;
}

bool enableContext(Data& data, const ezo::Id& context) {
  if (context.tag != kCheckTimeContext.tag) {
    return false;
  }
  XpressProb& problem = *data.xprob;
  switch (context.number) {
    case kOptNodeContext.number:
      problem.addCBOptNode(cbOptNode, &data, 0);
      return true;
    case kIntSolContext.number:
      problem.addCBIntSol(cbIntSol, &data, 0);
      return true;
    case kCheckTimeContext.number:
      problem.setIntControl(XPRS_CHECKTIMEINTERVAL, kCheckTimeInterval);
      problem.addCBCheckTime(cbCheckTime, &data, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace dvn
