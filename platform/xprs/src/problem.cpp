// Library start-up, problems and their last error.

#include <algorithm>
#include <cstring>

#include "journal.h"

using namespace xprs_impl;

namespace xprs_impl {
namespace {

// Truncates to XPRS_LASTERROR_SIZE - 1 bytes and always terminates, so buffer must hold
// XPRS_LASTERROR_SIZE bytes.
void copyMessage(const std::string& text, char* buffer) {
  std::size_t length = std::min(text.size(), std::size_t{XPRS_LASTERROR_SIZE - 1});
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

}  // namespace

// An optimisation type of -1 plus the pristine flag mark a problem that has not been optimised.
Results noResults() {
  Results results;
  results.intAttribs[XPRS_ATTR_OPTIMIZATIONTYPE] = -1;
  results.pristine = true;
  return results;
}

// The problem is fully built, with one empty objective and no results, before it is registered
// under the lock.
XPRSprob newProblem() {
  auto prob = std::make_unique<xo_prob_struct>();
  prob->model.objectives.emplace_back();
  prob->results = noResults();
  std::lock_guard lock(stateMutex());
  registerObject(prob.get(), Kind::Problem);
  return prob.release();
}

// Besides retiring the problem, this removes it from every live pool's attached list, so poolInUse
// never reads a destroyed problem.
void destroyProblem(XPRSprob prob) {
  std::lock_guard lock(stateMutex());
  retireObject(prob);
  for (const void* handle : liveObjects(Kind::Pool)) {
    auto& attached = static_cast<XPRSsolpool>(const_cast<void*>(handle))->attached;
    attached.erase(std::remove(attached.begin(), attached.end(), prob), attached.end());
  }
  keepRetired(std::unique_ptr<xo_prob_struct>(prob));
}

void refuseColumn(int col) {
  fail("Column index " + std::to_string(col) + " out of range.");
}

void refuseRow(int row) {
  fail("Row index " + std::to_string(row) + " out of range.");
}

}  // namespace xprs_impl

extern "C" {

int XPRSinit(const char* path) {
  return CallRecord("XPRSinit", nullptr, Kind::Problem).text("path", path).run([] {
    std::lock_guard lock(stateMutex());
    // Each call raises the count, and each XPRSfree lowers it by one; creating problems and pools
    // requires a count above zero.
    ++initCounter();
  });
}

int XPRSfree(void) {
  return CallRecord("XPRSfree", nullptr, Kind::Problem).run([] {
    std::lock_guard lock(stateMutex());
    require(initCounter() > 0, "Library not initialised.");
    --initCounter();
  });
}

int XPRScreateprob(XPRSprob* prob) {
  return CallRecord("XPRScreateprob", nullptr, Kind::Problem).run([prob] {
    require(prob != nullptr, "No problem variable given.");
    {
      // The lock is scoped to the check because newProblem takes stateMutex() itself.
      std::lock_guard lock(stateMutex());
      require(initCounter() > 0, "Library not initialised.");
    }
    *prob = newProblem();
  });
}

int XPRSdestroyprob(XPRSprob prob) {
  return CallRecord("XPRSdestroyprob", prob, Kind::Problem).run([prob] {
    liveProblem(prob);
    // A callback's problem lives as long as its optimisation, which destroys it.
    require(prob->parent == nullptr, "Problem belongs to a running optimisation.");
    // A problem in the middle of an optimisation is refused.
    require(!prob->running, "Problem is being optimised.");
    destroyProblem(prob);
  });
}

int XPRSgetlasterror(XPRSprob prob, char* errmsg) {
  // Without a buffer the call fails without writing anything.
  if (errmsg == nullptr) {
    return kErrorCode;
  }
  std::lock_guard lock(stateMutex());
  if (prob != nullptr && isLive(prob, Kind::Problem)) {
    copyMessage(prob->lastError, errmsg);
    return 0;
  }
  copyMessage(libraryError(), errmsg);
  // A null problem reads the library's error and succeeds; a destroyed handle gets the same text
  // but returns kErrorCode.
  return prob == nullptr ? 0 : kErrorCode;
}

}  // extern "C"
