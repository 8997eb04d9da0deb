/*
 * Wraps a solution enumerator handle that the constructor creates, the destructor destroys and
 * clear replaces. Each control call goes through DVN_XPRS_CHECKED to this class's check(), which
 * fetches the enumerator's last error text only when a code is non-zero. Unlike problem controls,
 * enumerator controls are not recorded as set. Messages reach the caller's MessageCallback through
 * messageTrampoline, which receives a pointer to enumContext, where setCBMessage stored the
 * callback and its data.
 */
#include "dvn/xpress/xpress_sol_enum.h"

#include <cstring>

#include "dvn/xpress/xpress_exception.h"

namespace dvn {

namespace {

constexpr int kLastErrorSize = 512;

// Creates an enumerator; the handle is handed out only when the library made one.
XPRSsolenum createEnum() {
  XPRSsolenum created = nullptr;
  int rc = XPRS_mse_create(&created);
  if (rc != 0) {
    throw XpressException("Cannot create solution enumerator.", rc, "XPRS_mse_create");
  }
  return created;
}

}  // namespace

// Created in the initialiser list, so a failed creation throws out of the constructor and leaves
// no object to destroy.
XpressSolEnum::XpressSolEnum() : mse_(createEnum()) {}

XpressSolEnum::~XpressSolEnum() {
  if (mse_ != nullptr) {
    XPRS_mse_destroy(mse_);
  }
}

void XpressSolEnum::check(int rc, std::string_view function) const {
  // The lambda defers getLastError, so error text is fetched only for a non-zero rc.
  checkXpressCall(rc, function, [this] { return getLastError(); });
}

std::string XpressSolEnum::getLastError() const {
  char buffer[kLastErrorSize] = {};
  XPRS_mse_getlasterror(mse_, nullptr, buffer, kLastErrorSize, nullptr);
  buffer[kLastErrorSize - 1] = '\0';
  return std::string(buffer);
}

void XpressSolEnum::clear() {
  if (mse_ != nullptr) {
    XPRS_mse_destroy(mse_);
    // Forget the destroyed enumerator first: a failed re-creation must not leave it to be used
    // again.
    mse_ = nullptr;
  }
  mse_ = createEnum();
  // maxSolutions goes back to the largest int together with the fresh enumerator.
  maxSolutions = std::numeric_limits<int>::max();
}

int XpressSolEnum::getIntControl(int control) const {
  int value = 0;
  DVN_XPRS_CHECKED(XPRS_mse_getintcontrol, mse_, control, &value);
  return value;
}

double XpressSolEnum::getDblControl(int control) const {
  double value = 0.0;
  DVN_XPRS_CHECKED(XPRS_mse_getdblcontrol, mse_, control, &value);
  return value;
}

void XpressSolEnum::setIntControl(int control, int value) const {
  DVN_XPRS_CHECKED(XPRS_mse_setintcontrol, mse_, control, value);
}

void XpressSolEnum::setDblControl(int control, double value) const {
  DVN_XPRS_CHECKED(XPRS_mse_setdblcontrol, mse_, control, value);
}

void XpressSolEnum::setCBMessage(MessageCallback callback, void* data) {
  enumContext.messageCallback = callback;
  enumContext.messageData = data;
  // The callback and data are stored before registering, so the trampoline never sees a half-set
  // context.
  DVN_XPRS_CHECKED(XPRS_mse_setcbmsghandler, mse_, &XpressSolEnum::messageTrampoline, &enumContext);
}

int XpressSolEnum::messageTrampoline(xprs_object_t /*object*/, void* context, void* /*thread*/,
                                     const char* msg, int msgType, int /*msgCode*/) {
  // Null messages are dropped; otherwise the length comes from strlen, so "abc" gives 3, and no
  // problem handle is passed on.
  if (msg == nullptr) {
    return 0;
  }
  const auto* owner = static_cast<const EnumContext*>(context);
  if (owner->messageCallback != nullptr) {
    owner->messageCallback(nullptr, owner->messageData, msg, static_cast<int>(std::strlen(msg)),
                           msgType);
  }
  // Returns 0 in every case.
  return 0;
}

}  // namespace dvn
