// Live handles, retired objects and the library's own last error.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unordered_map>

#include "objects.h"

namespace xprs_impl {
namespace {

// Enough for any stale handle a caller still holds from its recent destructions.
constexpr std::size_t kRetiredKept = 256;

template <typename Object>
using Retired = std::deque<std::unique_ptr<Object>>;

struct Registry {
  std::vector<std::pair<const void*, Kind>> live;  // in creation order
  Retired<xo_prob_struct> retiredProblems;
  Retired<xo_solpool_struct> retiredPools;
  Retired<xo_solenum_struct> retiredEnumerators;
  std::string libraryError;
  int initCount = 0;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// Changes, under stateMutex(), whenever a handle is registered or retired.
constinit std::atomic<std::uint64_t> registryVersion{1};

// The handle this thread last found live, and the registry's version then: while the version is
// the same, the handle is still live and a call on it needs neither the lock nor the search.
struct ConfirmedHandle {
  const void* handle = nullptr;
  Kind kind = Kind::Problem;
  std::uint64_t version = 0;
};
// The general dynamic model: a library that a host opens late may find the static TLS room that
// initial-exec needs already taken.
thread_local ConfirmedHandle lastConfirmed;

void registryChanged() {
  registryVersion.fetch_add(1, std::memory_order_release);
}

template <typename Object>
void keep(Retired<Object>& retired, std::unique_ptr<Object> object) {
  retired.push_back(std::move(object));
  if (retired.size() > kRetiredKept) {
    retired.pop_front();
  }
}

void lookupFailed(const void* handle, const char* what) {
  std::string text = handle == nullptr ? std::string("No ") + what + " given."
                                       : std::string("Invalid or destroyed ") + what + ".";
  fail(std::move(text));
}

// The search under the lock, for a handle this thread has not just confirmed.
[[gnu::noinline]] void confirmLive(const void* handle, Kind kind, const char* what) {
  std::lock_guard lock(stateMutex());
  if (!isLive(handle, kind)) {
    lookupFailed(handle, what);
  }
  lastConfirmed = {handle, kind, registryVersion.load(std::memory_order_relaxed)};
}

// Fails the call unless handle is a live object of that kind. Inline, the common case of a handle
// confirmed before costs a few instructions in every call.
inline void requireLive(const void* handle, Kind kind, const char* what) {
  const ConfirmedHandle& last = lastConfirmed;
  if (handle != nullptr && handle == last.handle && kind == last.kind &&
      last.version == registryVersion.load(std::memory_order_acquire)) {
    return;
  }
  confirmLive(handle, kind, what);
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
  registryChanged();
}

void retireObject(const void* handle) {
  auto& live = registry().live;
  live.erase(std::remove_if(live.begin(), live.end(),
                            [handle](const auto& entry) { return entry.first == handle; }),
             live.end());
  registryChanged();
}

bool isLive(const void* handle, Kind kind) {
  const auto& live = registry().live;
  return handle != nullptr && std::any_of(live.begin(), live.end(), [&](const auto& entry) {
           return entry.first == handle && entry.second == kind;
         });
}

bool isLiveProblem(const void* handle) {
  const std::lock_guard lock(stateMutex());
  return isLive(handle, Kind::Problem);
}

std::vector<const void*> liveObjects(Kind kind) {
  std::vector<const void*> handles;
  for (const auto& [handle, entryKind] : registry().live) {
    if (entryKind == kind) {
      handles.push_back(handle);
    }
  }
  return handles;
}

// Retired objects keep only their shell, so that their addresses stay taken.
void keepRetired(std::unique_ptr<xo_prob_struct> prob) {
  prob->model = {};
  prob->setup = {};
  prob->results = {};
  prob->scripts.clear();
  prob->callMessages.clear();
  keep(registry().retiredProblems, std::move(prob));
}

void keepRetired(std::unique_ptr<xo_solpool_struct> pool) {
  pool->solutions.clear();
  pool->callMessages.clear();
  keep(registry().retiredPools, std::move(pool));
}

void keepRetired(std::unique_ptr<xo_solenum_struct> mse) {
  mse->callMessages.clear();
  keep(registry().retiredEnumerators, std::move(mse));
}

// Live objects are retired, not freed: a handle kept from before is refused, not mistaken for a
// new one.
void destroyAll() {
  auto& state = registry();
  for (const auto& [handle, kind] : state.live) {
    void* object = const_cast<void*>(handle);
    switch (kind) {
      case Kind::Problem:
        keepRetired(std::unique_ptr<xo_prob_struct>(static_cast<xo_prob_struct*>(object)));
        break;
      case Kind::Pool:
        keepRetired(std::unique_ptr<xo_solpool_struct>(static_cast<xo_solpool_struct*>(object)));
        break;
      case Kind::Enumerator:
        keepRetired(std::unique_ptr<xo_solenum_struct>(static_cast<xo_solenum_struct*>(object)));
        break;
    }
  }
  state.live.clear();
  registryChanged();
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
  requireLive(prob, Kind::Problem, "problem");
  return prob;
}

XPRSsolpool livePool(XPRSsolpool msp) {
  requireLive(msp, Kind::Pool, "solution pool");
  return msp;
}

XPRSsolenum liveEnumerator(XPRSsolenum mse) {
  requireLive(mse, Kind::Enumerator, "solution enumerator");
  return mse;
}

}  // namespace xprs_impl
