#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xprs_api.h"

namespace dvn {

// What one enumeration and its culling handler share; its address is the user pointer of both
// the enumerator's message handler and the enumeration handler.
struct EnumContext {
  int cullRoundsDone = 0;
  int maxCullRounds = std::numeric_limits<int>::max();
  // Above 0 the culling handler writes its messages.
  int verbosity = 0;
  MessageCallback messageCallback = nullptr;
  void* messageData = nullptr;
};

// Wraps the optimiser's MIP solution enumerator. Every call is checked like the problem
// wrapper's, with the enumerator's own last error text. The library keeps the addresses of
// enumContext and maxSolutions, so the object must stay where it was made.
class XpressSolEnum {
 public:
  // Creates the enumerator; "Cannot create solution enumerator." on failure.
  XpressSolEnum();
  ~XpressSolEnum();
  XpressSolEnum(const XpressSolEnum&) = delete;
  XpressSolEnum& operator=(const XpressSolEnum&) = delete;

  void check(int rc, std::string_view function) const;
  std::string getLastError() const;

  // Swaps in a fresh enumerator and lifts maxSolutions again; enumContext stays, but its
  // callback is installed again only by the next setCBMessage. When the re-creation fails the
  // wrapper holds no enumerator, never the destroyed one.
  void clear();
  int getIntControl(int control) const;
  double getDblControl(int control) const;
  void setIntControl(int control, int value) const;
  void setDblControl(int control, double value) const;
  // Stores callback and data in enumContext, then installs the trampoline, also for a null
  // callback.
  void setCBMessage(MessageCallback callback, void* data);

  // The enumerator handle as it is; null only after a failed clear.
  XPRSsolenum handle() const noexcept { return mse_; }

  // Forwards an enumerator message to enumContext's callback with a null problem; returns 0.
  static int messageTrampoline(xprs_object_t object, void* context, void* thread, const char* msg,
                               int msgType, int msgCode);

  EnumContext enumContext;
  // How many solutions the enumeration may keep; its address is the enumeration's limit.
  int maxSolutions = std::numeric_limits<int>::max();

 private:
  XPRSsolenum mse_ = nullptr;
};

}  // namespace dvn
