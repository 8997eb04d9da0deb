#pragma once

// Every C call goes through a CallRecord: it copies the arguments into the journal, delivers the
// messages scripted for the call, fires an injected failure or runs the call's body, and turns a
// failure into a return code and last error.

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "objects.h"

namespace xprs_impl {

class CallRecord {
 public:
  CallRecord(const char* function, const void* handle, Kind kind);

  CallRecord& null(const char* name);
  CallRecord& integer(const char* name, long long value);
  CallRecord& real(const char* name, double value);
  CallRecord& text(const char* name, const char* value);
  CallRecord& chars(const char* name, const char* values, long long count);
  CallRecord& ints(const char* name, const int* values, long long count);
  CallRecord& longs(const char* name, const long* values, long long count);
  CallRecord& reals(const char* name, const double* values, long long count);
  CallRecord& names(const char* name, const char* values, long long count);

  template <typename Body>
  int run(Body&& body) {
    int result = 0;
    auto injected = takeInjection();
    deliverScriptedMessages();
    if (injected) {
      result = report(*injected);
    } else {
      try {
        std::forward<Body>(body)();
      } catch (const Failure& failure) {
        result = report(failure);
      } catch (const std::bad_alloc&) {
        result = report(Failure{kErrorCode, "Out of memory."});
      } catch (const std::exception& error) {
        result = report(Failure{kErrorCode, error.what()});
      }
    }
    finish(result);
    return result;
  }

 private:
  std::optional<Failure> takeInjection();
  void deliverScriptedMessages() const;
  int report(const Failure& failure);
  void finish(int result);
  CallRecord& add(const char* name, xprs_test::Value value);

  xprs_test::Call call_;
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
                     std::vector<xprs_test::Message> messages);
std::vector<xprs_test::Call> journalCopy();

}  // namespace xprs_impl
