#pragma once

// Every C call goes through a CallRecord: it copies the arguments into the journal, delivers the
// messages scripted for the call, fires an injected failure or runs the call's body, and turns a
// failure into a return code and last error.

#include <atomic>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "objects.h"
#include "xprs_testapi.h"

namespace xprs_impl {

// Whether calls are journalled. How many injections and scripted message lists are queued (at
// least; changed under stateMutex()): while both are zero and the journal is off, a call skips the
// bookkeeping, so that it costs about what a real library's call does.
extern std::atomic<bool> journalOn;
extern std::atomic<std::size_t> pendingInjections;
extern std::atomic<std::size_t> queuedMessageLists;

class CallRecord {
 public:
  CallRecord(const char* function, const void* handle, Kind kind)
      : function_(function), handle_(handle), kind_(kind), journalled_(journalOn) {
    if (journalled_) {
      call_.emplace();
    }
  }

  // Whether the arguments are recorded; callers skip work that only the journal needs.
  bool journalled() const { return journalled_; }

  // The argument recorders do nothing while the journal is off.
  CallRecord& null(const char* name) { return journalled_ ? recordNull(name) : *this; }
  CallRecord& integer(const char* name, long long value) {
    return journalled_ ? recordInteger(name, value) : *this;
  }
  CallRecord& real(const char* name, double value) {
    return journalled_ ? recordReal(name, value) : *this;
  }
  CallRecord& text(const char* name, const char* value) {
    return journalled_ ? recordText(name, value) : *this;
  }
  CallRecord& chars(const char* name, const char* values, long long count) {
    return journalled_ ? recordChars(name, values, count) : *this;
  }
  CallRecord& ints(const char* name, const int* values, long long count) {
    return journalled_ ? recordInts(name, values, count) : *this;
  }
  CallRecord& longs(const char* name, const long* values, long long count) {
    return journalled_ ? recordLongs(name, values, count) : *this;
  }
  CallRecord& reals(const char* name, const double* values, long long count) {
    return journalled_ ? recordReals(name, values, count) : *this;
  }
  CallRecord& names(const char* name, const char* values, long long count) {
    return journalled_ ? recordNames(name, values, count) : *this;
  }

  template <typename Body>
  int run(Body&& body) {
    if (journalled_ || pendingInjections != 0 || queuedMessageLists != 0) {
      return runRecorded(std::forward<Body>(body));
    }
    return runBody(std::forward<Body>(body));
  }

 private:
  // Runs the body and turns a failure into the return code and last error. Inline: callers make
  // calls by the hundred thousand (a column type each), and a call frame of its own costs them a
  // tenth more.
  template <typename Body>
  [[gnu::always_inline]] int runBody(Body&& body) {
    try {
      std::forward<Body>(body)();
    } catch (const Failure& failure) {
      return report(failure);
    } catch (const std::bad_alloc&) {
      return report(Failure{kErrorCode, "Out of memory."});
    } catch (const std::exception& error) {
      return report(Failure{kErrorCode, error.what()});
    }
    return 0;
  }

  // With the journal on or a test's injections or messages queued.
  template <typename Body>
  int runRecorded(Body&& body) {
    auto injected = takeInjection();
    deliverScriptedMessages();
    int result = injected ? report(*injected) : runBody(std::forward<Body>(body));
    finish(result);
    return result;
  }

  CallRecord& recordNull(const char* name);
  CallRecord& recordInteger(const char* name, long long value);
  CallRecord& recordReal(const char* name, double value);
  CallRecord& recordText(const char* name, const char* value);
  CallRecord& recordChars(const char* name, const char* values, long long count);
  CallRecord& recordInts(const char* name, const int* values, long long count);
  CallRecord& recordLongs(const char* name, const long* values, long long count);
  CallRecord& recordReals(const char* name, const double* values, long long count);
  CallRecord& recordNames(const char* name, const char* values, long long count);

  std::optional<Failure> takeInjection();
  void deliverScriptedMessages() const;
  int report(const Failure& failure);
  void finish(int result);
  CallRecord& add(const char* name, xprs_test::Value value);

  // Only a journalled call builds its record: with the journal off a call costs no string or
  // vector to construct and destroy.
  std::optional<xprs_test::Call> call_;
  const char* function_;  // the C function's name, a literal
  const void* handle_;
  Kind kind_;
  bool journalled_;  // whether this call goes into the journal
  std::size_t entry_ = 0;
  std::size_t generation_ = 0;
};

// Callers hold stateMutex() for clearInjections and clearJournalEntries.
void clearInjections();
void clearJournalEntries();
void addInjection(std::string function, int nth, Failure failure);
void setJournalling(bool on);
// Whether calls and optimisation runs are recorded.
bool journallingOn();
// Queues messages for the next call of function on a live object; the caller holds stateMutex().
void addCallMessages(const void* handle, Kind kind, std::string function,
                     std::vector<xprs_impl::Message> messages);
std::vector<xprs_test::Call> journalCopy();

}  // namespace xprs_impl
