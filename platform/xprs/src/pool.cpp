// The MIP solution pool: stored solutions with ids, attached problems and a message handler.

#include <algorithm>

#include "journal.h"
#include "run.h"

using namespace xprs_impl;

namespace {

// Searches the pool in storage order for the solution with this id and returns
// msp->solutions.end() when none has it, so every caller must test the result before dereferencing
// it.
auto findSolution(XPRSsolpool msp, int solid) {
  return std::find_if(msp->solutions.begin(), msp->solutions.end(),
                      [solid](const auto& solution) { return solution.id == solid; });
}

// Reports the full text length in nbytes even when msg gets only part of it, so a caller can learn
// the size it needs; msgcode is 0 for an empty text and kErrorCode otherwise. Example: a 10-byte
// text with maxbytes 5 copies 4 bytes plus the terminator and sets nbytes to 10.
void copyLastError(const std::string& text, int* msgcode, char* msg, int maxbytes, int* nbytes) {
  if (msgcode != nullptr) {
    *msgcode = text.empty() ? 0 : kErrorCode;
  }
  if (nbytes != nullptr) {
    *nbytes = static_cast<int>(text.size());
  }
  // With no buffer, or with no room even for the terminator, nothing is written; for maxbytes 0
  // the maxbytes - 1 below would otherwise wrap to a huge size.
  if (msg == nullptr || maxbytes <= 0) {
    return;
  }
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(maxbytes - 1));
  std::copy_n(text.data(), length, msg);
  msg[length] = '\0';
}

}  // namespace

namespace xprs_impl {

// True while any attached problem is running or any live enumerator refers to this pool. It takes
// stateMutex() itself, so a caller must not already hold that mutex.
bool poolInUse(XPRSsolpool msp) {
  std::lock_guard lock(stateMutex());
  if (std::any_of(msp->attached.begin(), msp->attached.end(),
                  [](XPRSprob prob) { return prob->running.load(); })) {
    return true;
  }
  const auto enumerators = liveObjects(Kind::Enumerator);
  return std::any_of(enumerators.begin(), enumerators.end(), [msp](const void* handle) {
    return static_cast<const xo_solenum_struct*>(handle)->pool == msp;
  });
}

// Ids come from nextId, which each call increments, so this function never hands out an id twice,
// even after deletions. Solutions are appended, and that order is the one XPRS_msp_getsollist
// lists.
int storeSolution(XPRSsolpool msp, std::vector<double> x, double objective) {
  int id = msp->nextId++;
  msp->solutions.push_back({id, std::move(x), objective});
  return id;
}

// Gives code outside this file the same truncating copy that the pool's own last-error call uses.
void copyHandlerLastError(const std::string& text, int* msgcode, char* msg, int maxbytes,
                          int* nbytes) {
  copyLastError(text, msgcode, msg, maxbytes, nbytes);
}

}  // namespace xprs_impl

extern "C" {

// The pool is registered while the unique_ptr still owns it, so if registering throws, the pool is
// freed rather than leaked.
int XPRS_msp_create(XPRSsolpool* msp) {
  return CallRecord("XPRS_msp_create", nullptr, Kind::Pool).run([msp] {
    require(msp != nullptr, "No pool variable given.");
    std::lock_guard lock(stateMutex());
    require(initCounter() > 0, "Library not initialised.");
    auto pool = std::make_unique<xo_solpool_struct>();
    registerObject(pool.get(), Kind::Pool);
    *msp = pool.release();
  });
}

// The pool is retired and kept, not freed, so its address stays taken and a stale handle is
// refused by livePool instead of matching a newer pool. poolInUse locks on its own, so it runs
// before this call takes the lock.
int XPRS_msp_destroy(XPRSsolpool msp) {
  return CallRecord("XPRS_msp_destroy", msp, Kind::Pool).run([msp] {
    livePool(msp);
    require(!poolInUse(msp), "Solution pool is in use by an optimisation.");
    std::lock_guard lock(stateMutex());
    retireObject(msp);
    keepRetired(std::unique_ptr<xo_solpool_struct>(msp));
  });
}

// Answers directly under the lock instead of through a CallRecord; a destroyed or null handle gets
// the library's error text and kErrorCode.
int XPRS_msp_getlasterror(XPRSsolpool msp, int* msgcode, char* msg, int maxbytes, int* nbytes) {
  std::lock_guard lock(stateMutex());
  bool live = isLive(msp, Kind::Pool);
  copyLastError(live ? msp->lastError : libraryError(), msgcode, msg, maxbytes, nbytes);
  return live ? 0 : kErrorCode;
}

int XPRS_msp_getintattrib(XPRSsolpool msp, int attrib, int* value) {
  return CallRecord("XPRS_msp_getintattrib", msp, Kind::Pool).integer("attrib", attrib).run([&] {
    livePool(msp);
    // The solution count is the only attribute a pool answers.
    require(attrib == XPRS_POOL_ATTR_SOLUTIONS, "Unknown pool attribute.");
    require(value != nullptr, "No output variable given.");
    *value = static_cast<int>(msp->solutions.size());
  });
}

int XPRS_msp_getintcontrol(XPRSsolpool msp, int control, int* value) {
  return CallRecord("XPRS_msp_getintcontrol", msp, Kind::Pool).integer("control", control).run([&] {
    livePool(msp);
    requireControl(ControlOwner::Pool, control, ControlType::Int);
    require(value != nullptr, "No output variable given.");
    // A control never set falls back to its default, so the map holds only explicitly set values.
    auto it = msp->intControls.find(control);
    *value = it != msp->intControls.end() ? it->second : defaultIntControl(control);
  });
}

int XPRS_msp_getdblcontrol(XPRSsolpool msp, int control, double* value) {
  return CallRecord("XPRS_msp_getdblcontrol", msp, Kind::Pool).integer("control", control).run([&] {
    livePool(msp);
    requireControl(ControlOwner::Pool, control, ControlType::Double);
    require(value != nullptr, "No output variable given.");
    auto it = msp->dblControls.find(control);
    *value = it != msp->dblControls.end() ? it->second : defaultDblControl(control);
  });
}

int XPRS_msp_setintcontrol(XPRSsolpool msp, int control, int value) {
  CallRecord call("XPRS_msp_setintcontrol", msp, Kind::Pool);
  call.integer("control", control).integer("value", value);
  return call.run([&] {
    livePool(msp);
    requireControl(ControlOwner::Pool, control, ControlType::Int);
    // The range check comes before the store, so a refused value leaves the earlier setting in
    // place.
    requireInRange(control, value);
    msp->intControls[control] = value;
  });
}

int XPRS_msp_setdblcontrol(XPRSsolpool msp, int control, double value) {
  CallRecord call("XPRS_msp_setdblcontrol", msp, Kind::Pool);
  call.integer("control", control).real("value", value);
  return call.run([&] {
    livePool(msp);
    requireControl(ControlOwner::Pool, control, ControlType::Double);
    requireInRange(control, value);
    msp->dblControls[control] = value;
  });
}

int XPRS_msp_probattach(XPRSsolpool msp, XPRSprob prob) {
  return CallRecord("XPRS_msp_probattach", msp, Kind::Pool).run([&] {
    livePool(msp);
    liveProblem(prob);
    auto& attached = msp->attached;
    // Attaching the same problem twice stores it once, so a single detach removes it.
    if (std::find(attached.begin(), attached.end(), prob) == attached.end()) {
      attached.push_back(prob);
    }
  });
}

int XPRS_msp_probdetach(XPRSsolpool msp, XPRSprob prob) {
  return CallRecord("XPRS_msp_probdetach", msp, Kind::Pool).run([&] {
    livePool(msp);
    liveProblem(prob);
    auto& attached = msp->attached;
    // Detaching a problem that was never attached is not an error.
    attached.erase(std::remove(attached.begin(), attached.end(), prob), attached.end());
  });
}

int XPRS_msp_setcbmsghandler(XPRSsolpool msp, xprs_msg_handler handler, void* data) {
  CallRecord call("XPRS_msp_setcbmsghandler", msp, Kind::Pool);
  call.integer("handler", reinterpret_cast<long long>(handler));
  call.integer("data", reinterpret_cast<long long>(data));
  return call.run([&] {
    livePool(msp);
    msp->handler = handler;
    msp->handlerData = data;
  });
}

int XPRS_msp_getsollist(XPRSsolpool msp, XPRSprob prob, int rankattrib, int rankascending,
                        int first, int last, int* ids, int* nreturned, int* nsols) {
  CallRecord call("XPRS_msp_getsollist", msp, Kind::Pool);
  call.integer("prob", reinterpret_cast<long long>(prob)).integer("rankattrib", rankattrib);
  call.integer("rankascending", rankascending).integer("first", first).integer("last", last);
  return call.run([&] {
    livePool(msp);
    if (prob != nullptr) {
      liveProblem(prob);
    }
    // Only the unranked listing is supported, so ids come in storage order.
    require(rankattrib == XPRS_POOL_RANK_NONE, "Unsupported rank attribute.");
    int count = static_cast<int>(msp->solutions.size());
    // first is 1-based, and first == last + 1 is allowed as an empty range. Example: with 3
    // solutions, first 2 and last 10 give end 3 and return 2 ids; first 4 and last 10 return 0.
    require(first >= 1 && first <= last + 1, "Invalid solution list range.");
    int end = std::min(last, count);
    int returned = std::max(0, end - first + 1);
    // With ids null, only the counts are reported; nsols is always the pool's total.
    for (int i = 0; ids != nullptr && i < returned; ++i) {
      ids[i] = msp->solutions[first - 1 + i].id;
    }
    if (nreturned != nullptr) {
      *nreturned = returned;
    }
    if (nsols != nullptr) {
      *nsols = count;
    }
  });
}

int XPRS_msp_getsol(XPRSsolpool msp, int solid, int* status, double* x, int first, int last,
                    int* nreturned) {
  CallRecord call("XPRS_msp_getsol", msp, Kind::Pool);
  call.integer("solid", solid).integer("first", first).integer("last", last);
  return call.run([&] {
    livePool(msp);
    auto solution = findSolution(msp, solid);
    // status is written before the id check, so an unknown id reports 0 there even though the call
    // fails.
    if (status != nullptr) {
      *status = solution != msp->solutions.end() ? 1 : 0;
    }
    require(solution != msp->solutions.end(), "Unknown solution id.");
    int ncols = static_cast<int>(solution->x.size());
    // The range is 0-based and inclusive, bounded by the stored vector's length. Example: a
    // 4-entry solution with first 1 and last 2 copies two values and sets nreturned to 2.
    require(first >= 0 && first <= last && last < ncols, "Invalid column range.");
    if (x != nullptr) {
      std::copy(solution->x.begin() + first, solution->x.begin() + last + 1, x);
    }
    if (nreturned != nullptr) {
      *nreturned = last - first + 1;
    }
  });
}

int XPRS_msp_delsol(XPRSsolpool msp, int solid, int* status) {
  return CallRecord("XPRS_msp_delsol", msp, Kind::Pool).integer("solid", solid).run([&] {
    livePool(msp);
    auto solution = findSolution(msp, solid);
    // As in XPRS_msp_getsol, status is set before an unknown id fails the call.
    if (status != nullptr) {
      *status = solution != msp->solutions.end() ? 1 : 0;
    }
    require(solution != msp->solutions.end(), "Unknown solution id.");
    // Remaining solutions keep their ids, but their positions in XPRS_msp_getsollist shift down.
    msp->solutions.erase(solution);
  });
}

}  // extern "C"
