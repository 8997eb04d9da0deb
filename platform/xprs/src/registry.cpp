// Live handles, retired objects and the library's own last error.

#include <algorithm>
#include <unordered_map>

#include "objects.h"

namespace xprs_impl {
namespace {

struct Registry {
  std::vector<std::pair<const void*, Kind>> live;  // in creation order
  std::vector<std::unique_ptr<xo_prob_struct>> retiredProblems;
  std::vector<std::unique_ptr<xo_solpool_struct>> retiredPools;
  std::vector<std::unique_ptr<xo_solenum_struct>> retiredEnumerators;
  std::string libraryError;
  int initCount = 0;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

void lookupFailed(const void* handle, const char* what) {
  std::string text = handle == nullptr ? std::string("No ") + what + " given."
                                       : std::string("Invalid or destroyed ") + what + ".";
  fail(std::move(text));
}

}  // namespace

void fail(std::string text) {
  throw Failure{kErrorCode, std::move(text)};
}

std::mutex& stateMutex() {
  static std::mutex mutex;
  return mutex;
}

void registerObject(const void* handle, Kind kind) {
  registry().live.emplace_back(handle, kind);
}

void retireObject(const void* handle) {
  auto& live = registry().live;
  live.erase(std::remove_if(live.begin(), live.end(),
                            [handle](const auto& entry) { return entry.first == handle; }),
             live.end());
}

bool isLive(const void* handle, Kind kind) {
  const auto& live = registry().live;
  return handle != nullptr && std::any_of(live.begin(), live.end(), [&](const auto& entry) {
           return entry.first == handle && entry.second == kind;
         });
}

std::vector<const void*> liveObjects(Kind kind) {
  std::vector<const void*> handles;
  for (const auto& [handle, entryKind] : registry().live) {
    if (entryKind == kind)
      handles.push_back(handle);
  }
  return handles;
}

void keepRetired(std::unique_ptr<xo_prob_struct> prob) {
  registry().retiredProblems.push_back(std::move(prob));
}

void keepRetired(std::unique_ptr<xo_solpool_struct> pool) {
  registry().retiredPools.push_back(std::move(pool));
}

void keepRetired(std::unique_ptr<xo_solenum_struct> mse) {
  registry().retiredEnumerators.push_back(std::move(mse));
}

// Live objects are retired, not freed: a handle kept from before is never mistaken for a new one.
void destroyAll() {
  auto& state = registry();
  for (const auto& [handle, kind] : state.live) {
    switch (kind) {
      case Kind::Problem: {
        std::unique_ptr<xo_prob_struct> prob(
            static_cast<xo_prob_struct*>(const_cast<void*>(handle)));
        prob->model = {};
        prob->setup = {};
        prob->results = {};
        state.retiredProblems.push_back(std::move(prob));
        break;
      }
      case Kind::Pool:
        state.retiredPools.emplace_back(static_cast<xo_solpool_struct*>(const_cast<void*>(handle)))
            ->solutions.clear();
        break;
      case Kind::Enumerator:
        state.retiredEnumerators.emplace_back(
            static_cast<xo_solenum_struct*>(const_cast<void*>(handle)));
        break;
    }
  }
  state.live.clear();
  state.libraryError.clear();
  state.initCount = 0;
}

void setLibraryError(std::string text) {
  registry().libraryError = std::move(text);
}

std::string libraryError() {
  return registry().libraryError;
}

int& initCounter() {
  return registry().initCount;
}

XPRSprob liveProblem(XPRSprob prob) {
  std::lock_guard lock(stateMutex());
  if (!isLive(prob, Kind::Problem))
    lookupFailed(prob, "problem");
  return prob;
}

XPRSsolpool livePool(XPRSsolpool msp) {
  std::lock_guard lock(stateMutex());
  if (!isLive(msp, Kind::Pool))
    lookupFailed(msp, "solution pool");
  return msp;
}

XPRSsolenum liveEnumerator(XPRSsolenum mse) {
  std::lock_guard lock(stateMutex());
  if (!isLive(mse, Kind::Enumerator))
    lookupFailed(mse, "solution enumerator");
  return mse;
}

}  // namespace xprs_impl
