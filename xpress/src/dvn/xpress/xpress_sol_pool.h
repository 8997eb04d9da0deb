#pragma once

#include <string>
#include <string_view>

#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xprs_api.h"

namespace dvn {

// Wraps the optimiser's MIP solution pool. Every call is checked like the problem wrapper's, with
// the pool's own last error text. The library keeps the address of messageTarget_, so the object
// must stay where it was made (it is held through a shared pointer and never moved).
class XpressSolPool {
 public:
  // The owner's message callback and its data; a null callback drops messages.
  struct MessageTarget {
    MessageCallback messageCallback = nullptr;
    void* messageData = nullptr;
  };

  // Creates the pool; "Cannot create solution pool." on failure.
  XpressSolPool();
  ~XpressSolPool();
  XpressSolPool(const XpressSolPool&) = delete;
  XpressSolPool& operator=(const XpressSolPool&) = delete;

  void check(int rc, std::string_view function) const;
  std::string getLastError() const;

  // Swaps in a fresh pool. The stored callback stays but is installed again only by the next
  // setCBMessage. When the re-creation fails the wrapper holds no pool, never the destroyed one.
  void clear();
  int getIntAttrib(int attrib) const;
  int getIntControl(int control) const;
  double getDblControl(int control) const;
  // Pool controls are not recorded: they are no problem controls.
  void setIntControl(int control, int value) const;
  void setDblControl(int control, double value) const;
  void probAttach(const XpressProbInterface& problem) const;
  // A null problem does nothing.
  void probDetach(XpressProbInterface* problem) const;
  // Stores callback and data, then installs the trampoline, also for a null callback.
  void setCBMessage(MessageCallback callback, void* data);
  // Passes the problem's handle as it is, null included.
  void getSolList(const XpressProbInterface& problem, int rankAttrib, int rankAscending,
                  int firstIndex, int lastIndex, int* ids, int* nReturned, int* nSols) const;
  void getSol(int solutionId, int* status, double* x, int first, int last, int* nReturned) const;
  // Deletes every solution the pool lists for problem, so that none outlives the solve it came
  // from.
  void deleteSolutions(const XpressProbInterface& problem) const;

  // The pool handle as it is; null only after a failed clear.
  XPRSsolpool handle() const noexcept { return msp_; }
  const MessageTarget& messageTarget() const noexcept { return messageTarget_; }

  // Forwards a pool message to the stored callback with a null problem; always returns 0.
  static int messageTrampoline(xprs_object_t object, void* target, void* thread, const char* msg,
                               int msgType, int msgCode);

 private:
  XPRSsolpool msp_ = nullptr;
  MessageTarget messageTarget_;
};

}  // namespace dvn
