/*
 * Holds the process-wide journal, the queued failure injections and each object's scripted message
 * lists that CallRecord reads, all changed under stateMutex(). A call reserves its journal slot
 * and draws any injection in takeInjection, receives its scripted messages, runs its body or
 * reports the injected failure, then writes its result in finish. A generation count ties each
 * call's slot to the journal it was made in, so a clear during a call leaves the new journal
 * untouched. Errors go to the call's object while it is live, else to the library's error.
 */
#include "journal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace xprs_impl {
namespace {

// countdown is the number of matching calls still to come; the call that brings it to 0 or below
// receives failure, so nth 1 fails the very next matching call.
struct Injection {
  std::string function;
  int countdown;
  Failure failure;
};

std::vector<xprs_test::Call>& journalEntries() {
  static std::vector<xprs_test::Call> entries;
  return entries;
}

std::size_t& journalGeneration() {
  // Bumped by each clear, so a call that reserved a slot before the clear does not write its
  // result into the new journal.
  static std::size_t generation = 0;
  return generation;
}

std::vector<Injection>& injections() {
  static std::vector<Injection> pending;
  return pending;
}

void storeError(const void* handle, Kind kind, const std::string& text) {
  std::lock_guard lock(stateMutex());
  // A null or no longer live handle stores the text as the library's error instead.
  if (handle == nullptr || !isLive(handle, kind)) {
    setLibraryError(text);
    return;
  }
  switch (kind) {
    case Kind::Problem:
      static_cast<XPRSprob>(const_cast<void*>(handle))->lastError = text;
      break;
    case Kind::Pool:
      static_cast<XPRSsolpool>(const_cast<void*>(handle))->lastError = text;
      break;
    case Kind::Enumerator:
      static_cast<XPRSsolenum>(const_cast<void*>(handle))->lastError = text;
      break;
  }
}

template <typename T>
std::vector<T> copyArray(const T* values, long long count) {
  // A zero or negative count gives an empty copy without reading values.
  if (count <= 0) {
    return {};
  }
  return std::vector<T>(values, values + count);
}

// Integer arrays of any width are journalled as long long.
template <typename T>
std::vector<long long> widenedCopy(const T* values, long long count) {
  std::vector<long long> copy;
  for (long long i = 0; i < count; ++i) {
    copy.push_back(values[i]);
  }
  return copy;
}

std::deque<CallMessages>* callMessagesOf(const void* handle, Kind kind) {
  if (!isLive(handle, kind)) {
    return nullptr;
  }
  void* object = const_cast<void*>(handle);
  switch (kind) {
    case Kind::Problem:
      return &static_cast<XPRSprob>(object)->callMessages;
    case Kind::Pool:
      return &static_cast<XPRSsolpool>(object)->callMessages;
    // Any kind other than problem or pool is taken as an enumerator.
    default:
      return &static_cast<XPRSsolenum>(object)->callMessages;
  }
}

std::vector<xprs_impl::Message> takeCallMessages(const void* handle, Kind kind,
                                                 std::string_view function) {
  // Read without the lock: when nothing is queued anywhere, a call never takes the lock here.
  if (queuedMessageLists == 0) {
    return {};
  }
  std::lock_guard lock(stateMutex());
  auto* queued = callMessagesOf(handle, kind);
  if (queued == nullptr) {
    return {};
  }
  // Only the oldest list queued for this function is taken; later lists wait for later calls.
  auto it = std::find_if(queued->begin(), queued->end(),
                         [&](const CallMessages& entry) { return entry.function == function; });
  if (it == queued->end()) {
    return {};
  }
  auto messages = std::move(it->messages);
  queued->erase(it);
  --queuedMessageLists;
  return messages;
}

}  // namespace

// Off in a program that does not read it: copying every argument costs more than most calls and
// a long run would keep every record. The test interface turns it on where it is linked.
constinit std::atomic<bool> journalOn{false};
constinit std::atomic<std::size_t> pendingInjections{0};
constinit std::atomic<std::size_t> queuedMessageLists{0};

CallRecord& CallRecord::add(const char* name, xprs_test::Value value) {
  call_->args.push_back({name, std::move(value)});
  return *this;
}

CallRecord& CallRecord::recordNull(const char* name) {
  return add(name, std::monostate{});
}

CallRecord& CallRecord::recordInteger(const char* name, long long value) {
  return add(name, value);
}

CallRecord& CallRecord::recordReal(const char* name, double value) {
  return add(name, value);
}

CallRecord& CallRecord::recordText(const char* name, const char* value) {
  if (value == nullptr) {
    return recordNull(name);
  }
  return add(name, std::string(value));
}

CallRecord& CallRecord::recordChars(const char* name, const char* values, long long count) {
  if (values == nullptr) {
    return recordNull(name);
  }
  // count bytes are taken as they stand, null bytes included.
  return add(name, count > 0 ? std::string(values, static_cast<std::size_t>(count)) : "");
}

CallRecord& CallRecord::recordInts(const char* name, const int* values, long long count) {
  if (values == nullptr) {
    return recordNull(name);
  }
  return add(name, widenedCopy(values, count));
}

CallRecord& CallRecord::recordLongs(const char* name, const long* values, long long count) {
  if (values == nullptr) {
    return recordNull(name);
  }
  return add(name, widenedCopy(values, count));
}

CallRecord& CallRecord::recordReals(const char* name, const double* values, long long count) {
  if (values == nullptr) {
    return recordNull(name);
  }
  return add(name, copyArray(values, count));
}

CallRecord& CallRecord::recordNames(const char* name, const char* values, long long count) {
  if (values == nullptr) {
    return recordNull(name);
  }
  // values holds count names back to back, each ended by a null byte; the names ab then c with
  // count 2 give the list ab, c.
  std::vector<std::string> list;
  const char* next = values;
  for (long long i = 0; i < count; ++i) {
    list.emplace_back(next);
    next += list.back().size() + 1;
  }
  return add(name, std::move(list));
}

std::optional<Failure> CallRecord::takeInjection() {
  // With nothing to record and nothing to fire, the lock is skipped.
  if (!journalled_ && pendingInjections == 0) {
    return std::nullopt;
  }
  std::lock_guard lock(stateMutex());
  auto& entries = journalEntries();
  // The index is taken before the push, so it names this call's own slot, paired with the
  // generation it belongs to.
  entry_ = entries.size();
  generation_ = journalGeneration();
  const std::string_view function(function_);
  if (journalled_) {
    call_->function = function_;
    call_->handle = handle_;
    entries.push_back(std::move(*call_));
  }
  std::optional<Failure> fired;
  auto& pending = injections();
  for (auto it = pending.begin(); it != pending.end();) {
    // Every matching injection counts down, but only the first to reach zero fires; a second that
    // also reached zero stays queued and fires at the next matching call.
    if (it->function == function && --it->countdown <= 0 && !fired) {
      fired = it->failure;
      it = pending.erase(it);
      --pendingInjections;
    } else {
      ++it;
    }
  }
  return fired;
}

// Delivered without the lock: the receivers may call the library.
void CallRecord::deliverScriptedMessages() const {
  // The messages reach the call's object before its body runs.
  for (const auto& message : takeCallMessages(handle_, kind_, function_)) {
    void* object = const_cast<void*>(handle_);
    switch (kind_) {
      case Kind::Problem:
        deliver(static_cast<XPRSprob>(object), message);
        break;
      case Kind::Pool:
        deliver(static_cast<XPRSsolpool>(object), message);
        break;
      case Kind::Enumerator:
        deliver(static_cast<XPRSsolenum>(object), message);
        break;
    }
  }
}

int CallRecord::report(const Failure& failure) {
  // The text becomes the handle's last error; the code is what the C call returns.
  storeError(handle_, kind_, failure.text);
  return failure.code;
}

void CallRecord::finish(int result) {
  if (!journalled_) {
    return;
  }
  std::lock_guard lock(stateMutex());
  auto& entries = journalEntries();
  // Skipped when the journal was cleared since takeInjection, as the stored index would then name
  // another call's entry.
  if (generation_ == journalGeneration() && entry_ < entries.size()) {
    entries[entry_].result = result;
  }
}

void setJournalling(bool on) {
  journalOn = on;
}

bool journallingOn() {
  return journalOn;
}

void addInjection(std::string function, int nth, Failure failure) {
  std::lock_guard lock(stateMutex());
  injections().push_back({std::move(function), nth, std::move(failure)});
  // Raised so that run() sees pending work and takes the recorded path.
  ++pendingInjections;
}

std::vector<xprs_test::Call> journalCopy() {
  std::lock_guard lock(stateMutex());
  // Returns a copy, so the caller reads it after the lock is released.
  return journalEntries();
}

void addCallMessages(const void* handle, Kind kind, std::string function,
                     std::vector<xprs_impl::Message> messages) {
  auto* queued = callMessagesOf(handle, kind);
  if (queued == nullptr) {
    // A handle that is not live is refused rather than queued.
    throw std::invalid_argument("Not a live handle.");
  }
  queued->push_back({std::move(function), std::move(messages)});
  // Counted so that run() takes the recorded path and delivers the list at the next call.
  ++queuedMessageLists;
}

void clearJournalEntries() {
  journalEntries().clear();
  // Calls that reserved a slot before the clear lose it through the new generation.
  ++journalGeneration();
}

void clearInjections() {
  injections().clear();
  // Reset along with the list, so the count matches the now empty queue.
  pendingInjections = 0;
}

}  // namespace xprs_impl
