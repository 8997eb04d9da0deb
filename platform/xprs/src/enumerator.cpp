// The MIP solution enumerator: controls, message handler, the enumeration and its cull choices.

#include <algorithm>
#include <numeric>
#include <optional>

#include "journal.h"
#include "run.h"

using namespace xprs_impl;

namespace {

// Without a scripted answer: the worst objectives for the objective metric, else the oldest.
std::vector<int> defaultCullChoice(XPRSsolenum mse, int metric, int maxcull) {
  // A copy, so that sorting for the choice leaves the pool's own order alone.
  std::vector<xprs_impl::PoolSolution> solutions = mse->pool->solutions;
  // Under the diversity metric the copy stays in pool order.
  if (metric == XPRS_CULL_BY_OBJECTIVE) {
    double sense = mse->prob->model.sense;
    // Sorts by objective times sense, largest first; stable_sort keeps tied objectives in pool
    // order. With sense 1 and objectives 3, 7, 5 the order is 7, 5, 3, and maxcull 2 picks the ids
    // of 7 and 5.
    std::stable_sort(solutions.begin(), solutions.end(), [sense](const auto& a, const auto& b) {
      return a.objective * sense > b.objective * sense;
    });
  }
  std::vector<int> ids;
  // Takes at most maxcull ids; maxcull 0 or an empty pool gives none.
  for (std::size_t i = 0; i < solutions.size() && static_cast<int>(i) < maxcull; ++i) {
    ids.push_back(solutions[i].id);
  }
  return ids;
}

}  // namespace

extern "C" {

int XPRS_mse_create(XPRSsolenum* mse) {
  return CallRecord("XPRS_mse_create", nullptr, Kind::Enumerator).run([mse] {
    require(mse != nullptr, "No enumerator variable given.");
    std::lock_guard lock(stateMutex());
    // The initialisation count is read under the same lock that registration runs under.
    require(initCounter() > 0, "Library not initialised.");
    // Held by unique_ptr until registered, so a throw from registerObject frees it and leaves *mse
    // unset.
    auto enumerator = std::make_unique<xo_solenum_struct>();
    registerObject(enumerator.get(), Kind::Enumerator);
    *mse = enumerator.release();
  });
}

int XPRS_mse_destroy(XPRSsolenum mse) {
  return CallRecord("XPRS_mse_destroy", mse, Kind::Enumerator).run([mse] {
    liveEnumerator(mse);
    // mse->prob is set while an enumeration runs; destroying the enumerator then is refused.
    require(mse->prob == nullptr, "Enumeration is running.");
    std::lock_guard lock(stateMutex());
    // Retired under the state lock, after which ownership passes to keepRetired rather than being
    // deleted here.
    retireObject(mse);
    keepRetired(std::unique_ptr<xo_solenum_struct>(mse));
  });
}

int XPRS_mse_getlasterror(XPRSsolenum mse, int* msgcode, char* msg, int maxbytes, int* nbytes) {
  std::lock_guard lock(stateMutex());
  // Not routed through CallRecord, so it is neither journalled nor open to injections; a dead or
  // null handle reads the library's error and returns kErrorCode.
  bool live = isLive(mse, Kind::Enumerator);
  copyHandlerLastError(live ? mse->lastError : libraryError(), msgcode, msg, maxbytes, nbytes);
  return live ? 0 : kErrorCode;
}

int XPRS_mse_getintattrib(XPRSsolenum mse, int attrib, int* value) {
  CallRecord call("XPRS_mse_getintattrib", mse, Kind::Enumerator);
  return call.integer("attrib", attrib).run([&] {
    liveEnumerator(mse);
    require(attrib == XPRS_ENUM_ATTR_SOLUTIONS, "Unknown enumerator attribute.");
    require(value != nullptr, "No output variable given.");
    // A value forced through the test interface wins over the pool's count; with no pool attached
    // the count is 0.
    auto forced = mse->forcedIntAttribs.find(attrib);
    if (forced != mse->forcedIntAttribs.end()) {
      *value = forced->second;
    } else {
      *value = mse->pool != nullptr ? static_cast<int>(mse->pool->solutions.size()) : 0;
    }
  });
}

int XPRS_mse_getintcontrol(XPRSsolenum mse, int control, int* value) {
  CallRecord call("XPRS_mse_getintcontrol", mse, Kind::Enumerator);
  return call.integer("control", control).run([&] {
    liveEnumerator(mse);
    requireControl(ControlOwner::Enumerator, control, ControlType::Int);
    require(value != nullptr, "No output variable given.");
    // A control never set reads as its default.
    auto it = mse->intControls.find(control);
    *value = it != mse->intControls.end() ? it->second : defaultIntControl(control);
  });
}

int XPRS_mse_getdblcontrol(XPRSsolenum mse, int control, double* value) {
  CallRecord call("XPRS_mse_getdblcontrol", mse, Kind::Enumerator);
  return call.integer("control", control).run([&] {
    liveEnumerator(mse);
    requireControl(ControlOwner::Enumerator, control, ControlType::Double);
    require(value != nullptr, "No output variable given.");
    auto it = mse->dblControls.find(control);
    *value = it != mse->dblControls.end() ? it->second : defaultDblControl(control);
  });
}

int XPRS_mse_setintcontrol(XPRSsolenum mse, int control, int value) {
  CallRecord call("XPRS_mse_setintcontrol", mse, Kind::Enumerator);
  call.integer("control", control).integer("value", value);
  return call.run([&] {
    liveEnumerator(mse);
    requireControl(ControlOwner::Enumerator, control, ControlType::Int);
    // Range-checked before storing, so a rejected value leaves the old one in place.
    requireInRange(control, value);
    mse->intControls[control] = value;
  });
}

int XPRS_mse_setdblcontrol(XPRSsolenum mse, int control, double value) {
  CallRecord call("XPRS_mse_setdblcontrol", mse, Kind::Enumerator);
  call.integer("control", control).real("value", value);
  return call.run([&] {
    liveEnumerator(mse);
    requireControl(ControlOwner::Enumerator, control, ControlType::Double);
    requireInRange(control, value);
    mse->dblControls[control] = value;
  });
}

int XPRS_mse_setcbmsghandler(XPRSsolenum mse, xprs_msg_handler handler, void* data) {
  CallRecord call("XPRS_mse_setcbmsghandler", mse, Kind::Enumerator);
  // Pointers are journalled as integers.
  call.integer("handler", reinterpret_cast<long long>(handler));
  call.integer("data", reinterpret_cast<long long>(data));
  return call.run([&] {
    liveEnumerator(mse);
    mse->handler = handler;
    mse->handlerData = data;
  });
}

int XPRS_mse_opt(XPRSsolenum mse, XPRSprob prob, XPRSsolpool msp, xprs_mse_handler handler,
                 void* context, int* maxsols) {
  CallRecord call("XPRS_mse_opt", mse, Kind::Enumerator);
  call.integer("prob", reinterpret_cast<long long>(prob));
  call.integer("msp", reinterpret_cast<long long>(msp));
  call.integer("context", reinterpret_cast<long long>(context));
  // A null maxsols is journalled as null rather than read.
  if (maxsols != nullptr) {
    call.integer("maxsols", *maxsols);
  } else {
    call.null("maxsols");
  }
  return call.run([&] {
    liveEnumerator(mse);
    liveProblem(prob);
    livePool(msp);
    require(handler != nullptr, "No enumeration handler given.");
    // Refused while the problem runs or this enumerator is already enumerating.
    require(!prob->running && mse->prob == nullptr, "Optimisation is running.");
    // Everything the run needs from the caller reaches runOptimisation through this Enumeration.
    Enumeration enumeration{mse, msp, handler, context, maxsols};
    RunOutcome outcome = runOptimisation("XPRS_mse_opt", prob, &enumeration);
    // A nonzero run result becomes a Failure, so its code returns to the caller and the text
    // becomes this enumerator's last error.
    if (outcome.returnCode != 0) {
      throw Failure{outcome.returnCode, "Enumeration failed."};
    }
  });
}

int XPRS_mse_getcullchoice(XPRSsolenum mse, int metric, int* cullids, int maxcull, int* ncull,
                           double newmetric, const double* x, int ncols, int* reject) {
  CallRecord call("XPRS_mse_getcullchoice", mse, Kind::Enumerator);
  call.integer("metric", metric).integer("maxcull", maxcull).real("newmetric", newmetric);
  call.reals("x", x, ncols).integer("ncols", ncols);
  return call.run([&] {
    liveEnumerator(mse);
    // Only valid while an enumeration has set mse->prob.
    require(mse->prob != nullptr, "No enumeration is running.");
    require(metric == XPRS_CULL_BY_OBJECTIVE || metric == XPRS_CULL_BY_DIVERSITY,
            "Unknown cull metric.");
    require(maxcull >= 0 && ncols >= 0, "Negative count.");
    require(ncull != nullptr && (maxcull == 0 || cullids != nullptr), "No output given.");
    // x may be null for the objective metric, or when ncols is 0.
    require(metric != XPRS_CULL_BY_DIVERSITY || ncols == 0 || x != nullptr,
            "No solution values given.");
    std::vector<int> ids;
    bool rejectNew = false;
    std::optional<int> reportedCount;
    // Scripted answers are used one per call in queue order; once they run out the default choice
    // applies.
    if (mse->nextCullAnswer < mse->cullAnswers.size()) {
      const auto& answer = mse->cullAnswers[mse->nextCullAnswer++];
      // The answer is consumed before its failure is raised, so the next call takes the following
      // answer.
      if (answer.failCode != 0) {
        throw Failure{answer.failCode, answer.failText};
      }
      ids = answer.ids;
      rejectNew = answer.reject;
      reportedCount = answer.reportedCount;
    } else {
      // The default choice reads neither newmetric nor x.
      ids = defaultCullChoice(mse, metric, maxcull);
    }
    // Scripted ids beyond maxcull are dropped, so at most maxcull entries are written to cullids.
    if (static_cast<int>(ids.size()) > maxcull) {
      ids.resize(maxcull);
    }
    std::copy(ids.begin(), ids.end(), cullids);
    *ncull = reportedCount.value_or(static_cast<int>(ids.size()));
    // reject is only ever written to set it; otherwise the caller's value is left as it was.
    if (rejectNew && reject != nullptr) {
      *reject = 1;
    }
  });
}

}  // extern "C"
