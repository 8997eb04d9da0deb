#include "dvn/solver/culling.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dvn/xpress/xpress_sol_enum.h"

namespace dvn {

namespace {

constexpr int kHandled = 0;
constexpr int kFailed = 1;
// Messages of the handler are plain information.
constexpr int kInfoMessageType = 1;

// Sends one log line through the enumeration's message callback.
void sendLine(const EnumContext& context, const std::string& text) {
  if (context.messageCallback != nullptr) {
    context.messageCallback(nullptr, context.messageData, text.c_str(),
                            static_cast<int>(text.size()), kInfoMessageType);
  }
}

// One culling round on a full pool: what the enumerator chose and what was deleted.
class CullRound {
 public:
  CullRound(XPRSsolenum mse, XPRSsolpool msp, int bufferSize, int* reject)
      : mse_(mse), msp_(msp), chosen_(static_cast<std::size_t>(bufferSize)), reject_(reject) {}

  // Lets the enumerator choose at most maxCull stored solutions by metric; their number goes to
  // chosen. Returns the call's code.
  int choose(int metric, int maxCull, double newMetric, const double* x, int ncols, int& chosen) {
    int reported = 0;
    const int rc = XPRS_mse_getcullchoice(mse_, metric, chosen_.data(), maxCull, &reported,
                                          newMetric, x, ncols, reject_);
    // A count beyond what was asked for would read past the ids the buffer holds.
    chosen = rc == 0 ? std::clamp(reported, 0, maxCull) : 0;
    return rc;
  }

  // Deletes the first count chosen solutions from the pool in the order chosen. Returns the first
  // failing call's code; the deletions made before it stay made.
  int remove(int count) {
    for (int i = 0; i < count; ++i) {
      int status = 0;
      const int rc = XPRS_msp_delsol(msp_, chosen_[static_cast<std::size_t>(i)], &status);
      if (rc != 0) {
        return rc;
      }
    }
    return 0;
  }

  // choose, then remove what was chosen.
  int cull(int metric, int maxCull, double newMetric, const double* x, int ncols, int& culled) {
    const int rc = choose(metric, maxCull, newMetric, x, ncols, culled);
    return rc != 0 ? rc : remove(culled);
  }

 private:
  XPRSsolenum mse_;
  XPRSsolpool msp_;
  std::vector<int> chosen_;
  int* reject_;
};

// Stops the enumeration once the allowed culling rounds are used up.
int stopEnumeration(const EnumContext& context, XPRSprob prob, int maxSolutions, int* reject) {
  if (context.verbosity > 0) {
    sendLine(context, "Terminating MIP solution enumerator: the pool is full (cap = " +
                          std::to_string(maxSolutions) + ")\n");
    sendLine(context, "and we have reached the limit (" + std::to_string(context.maxCullRounds) +
                          ") on culling rounds\n");
  }
  *reject = 1;
  XPRSinterrupt(prob, XPRS_INTERRUPT_USER);
  return kHandled;
}

int runCullRound(EnumContext& context, XPRSsolenum mse, XPRSsolpool msp, int stored,
                 const double* x, int ncols, double objective, int* reject, int* updateCutoff) {
  ++context.cullRoundsDone;
  if (context.verbosity > 0) {
    sendLine(context, "MIP soln pool is full: starting cull round " +
                          std::to_string(context.cullRoundsDone) + "\n");
  }
  int byObjective = 0;
  int byDiversity = 0;
  if (XPRS_mse_getintcontrol(mse, XPRS_SOLNPOOLCULLOBJ, &byObjective) != 0 ||
      XPRS_mse_getintcontrol(mse, XPRS_SOLNPOOLCULLDIVERSITY, &byDiversity) != 0) {
    return kFailed;
  }
  // The enumerator can choose no more solutions than it holds, so neither the buffer nor the
  // choices ask for more: a control far above the pool's size costs nothing.
  byObjective = std::min(byObjective, stored);
  byDiversity = std::min(byDiversity, stored);
  CullRound round(mse, msp, std::max({byObjective, byDiversity, 1}), reject);
  int culled = 0;
  int count = 0;
  if (byObjective >= 0) {
    if (round.cull(XPRS_CULL_BY_OBJECTIVE, byObjective, objective, nullptr, 0, count) != 0) {
      return kFailed;
    }
    culled = count;
  }
  if (byDiversity >= 0) {
    if (round.cull(XPRS_CULL_BY_DIVERSITY, byDiversity, 0.0, x, ncols, count) != 0) {
      return kFailed;
    }
    culled += count;
  }
  // Nothing culled and the new solution not rejected: make room by dropping the worst one, unless
  // the enumerator now rejects the new solution instead.
  if (culled == 0 && *reject == 0) {
    if (round.choose(XPRS_CULL_BY_OBJECTIVE, 1, objective, nullptr, 0, count) != 0) {
      return kFailed;
    }
    if (*reject != 0 || count == 0) {
      byObjective = 0;
    } else {
      byObjective = 1;
      if (round.remove(1) != 0) {
        return kFailed;
      }
      culled = 1;
    }
  }
  if ((culled == 1) != (*reject != 0) && byObjective >= 0) {
    *updateCutoff = 1;
  }
  return kHandled;
}

}  // namespace

int solEnumHandler(XPRSsolenum mse, XPRSprob prob, XPRSsolpool msp, void* context,
                   int* maxSolutions, const double* x, int ncols, double objective,
                   double* /*modifiedObjective*/, int* reject, int* updateCutoff) {
  try {
    auto& enumContext = *static_cast<EnumContext*>(context);
    const int limit = *maxSolutions;
    if (limit < 1) {
      return kHandled;
    }
    int stored = 0;
    if (XPRS_mse_getintattrib(mse, XPRS_ENUM_ATTR_SOLUTIONS, &stored) != 0) {
      return kFailed;
    }
    if (stored < limit) {
      return kHandled;
    }
    if (enumContext.cullRoundsDone >= enumContext.maxCullRounds) {
      return stopEnumeration(enumContext, prob, limit, reject);
    }
    return runCullRound(enumContext, mse, msp, stored, x, ncols, objective, reject, updateCutoff);
  } catch (...) {
    // Called from inside the optimiser: a message that could not be built or sent, or a buffer
    // that could not be allocated, is reported as a failed handler instead.
    return kFailed;
  }
}

}  // namespace dvn
