/*
 * Owns one solution-pool handle for its whole life: the constructor and clear obtain it through
 * createPool, the destructor and clear destroy it, and every other method passes it to a library
 * call through DVN_XPRS_CHECKED. Errors are reported with the text this pool's getLastError reads.
 * setCBMessage hands the library the address of messageTarget_, and messageTrampoline later reads
 * the callback from that address. deleteSolutions chains getIntAttrib, getSolList and one delete
 * call per listed id.
 */
#include "dvn/xpress/xpress_sol_pool.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dvn/xpress/xpress_exception.h"

namespace dvn {

namespace {

// Size of the stack buffer getLastError fills.
constexpr int kLastErrorSize = 512;

// Creates a pool; the handle is handed out only when the library made one.
XPRSsolpool createPool() {
  XPRSsolpool created = nullptr;
  int rc = XPRS_msp_create(&created);
  if (rc != 0) {
    throw XpressException("Cannot create solution pool.", rc, "XPRS_msp_create");
  }
  return created;
}

}  // namespace

XpressSolPool::XpressSolPool() : msp_(createPool()) {}

XpressSolPool::~XpressSolPool() {
  if (msp_ != nullptr) {
    XPRS_msp_destroy(msp_);
  }
}

void XpressSolPool::check(int rc, std::string_view function) const {
  // Passes a lambda, so the error text is read from this pool's handle rather than from a
  // problem's.
  checkXpressCall(rc, function, [this] { return getLastError(); });
}

std::string XpressSolPool::getLastError() const {
  char buffer[kLastErrorSize] = {};
  XPRS_msp_getlasterror(msp_, nullptr, buffer, kLastErrorSize, nullptr);
  // Forces a terminator in case the library filled all 512 bytes, so the string constructor stops
  // inside the buffer.
  buffer[kLastErrorSize - 1] = '\0';
  return std::string(buffer);
}

void XpressSolPool::clear() {
  if (msp_ != nullptr) {
    XPRS_msp_destroy(msp_);
    // Forget the destroyed pool first: a failed re-creation must not leave it to be used again.
    msp_ = nullptr;
  }
  msp_ = createPool();
}

int XpressSolPool::getIntAttrib(int attrib) const {
  int value = 0;
  DVN_XPRS_CHECKED(XPRS_msp_getintattrib, msp_, attrib, &value);
  return value;
}

int XpressSolPool::getIntControl(int control) const {
  int value = 0;
  DVN_XPRS_CHECKED(XPRS_msp_getintcontrol, msp_, control, &value);
  return value;
}

double XpressSolPool::getDblControl(int control) const {
  double value = 0.0;
  DVN_XPRS_CHECKED(XPRS_msp_getdblcontrol, msp_, control, &value);
  return value;
}

void XpressSolPool::setIntControl(int control, int value) const {
  DVN_XPRS_CHECKED(XPRS_msp_setintcontrol, msp_, control, value);
}

void XpressSolPool::setDblControl(int control, double value) const {
  DVN_XPRS_CHECKED(XPRS_msp_setdblcontrol, msp_, control, value);
}

void XpressSolPool::probAttach(const XpressProbInterface& problem) const {
  DVN_XPRS_CHECKED(XPRS_msp_probattach, msp_, problem.prob());
}

void XpressSolPool::probDetach(XpressProbInterface* problem) const {
  // With no problem there is nothing to detach, so the library is not called.
  if (problem == nullptr) {
    return;
  }
  DVN_XPRS_CHECKED(XPRS_msp_probdetach, msp_, problem->prob());
}

void XpressSolPool::setCBMessage(MessageCallback callback, void* data) {
  messageTarget_ = {callback, data};
  DVN_XPRS_CHECKED(XPRS_msp_setcbmsghandler, msp_, &XpressSolPool::messageTrampoline,
                   &messageTarget_);
}

void XpressSolPool::getSolList(const XpressProbInterface& problem, int rankAttrib,
                               int rankAscending, int firstIndex, int lastIndex, int* ids,
                               int* nReturned, int* nSols) const {
  DVN_XPRS_CHECKED(XPRS_msp_getsollist, msp_, problem.handle(), rankAttrib, rankAscending,
                   firstIndex, lastIndex, ids, nReturned, nSols);
}

void XpressSolPool::getSol(int solutionId, int* status, double* x, int first, int last,
                           int* nReturned) const {
  DVN_XPRS_CHECKED(XPRS_msp_getsol, msp_, solutionId, status, x, first, last, nReturned);
}

void XpressSolPool::deleteSolutions(const XpressProbInterface& problem) const {
  const int count = getIntAttrib(XPRS_POOL_ATTR_SOLUTIONS);
  // Also keeps a negative count from being cast to a huge vector size.
  if (count < 1) {
    return;
  }
  std::vector<int> ids(static_cast<std::size_t>(count));
  int listed = 0;
  // Lists ids unranked, from index 1 up to count; for example, a count of 3 asks for indices 1 to
  // 3. The total count is not needed, so null is passed for it.
  getSolList(problem, XPRS_POOL_RANK_NONE, 0, 1, count, ids.data(), &listed, nullptr);
  // The clamp bounds the loop by the vector's size: if 5 are listed but count is 3, only ids[0..2]
  // are read.
  for (int k = 0; k < std::clamp(listed, 0, count); ++k) {
    int status = 0;
    DVN_XPRS_CHECKED(XPRS_msp_delsol, msp_, ids[static_cast<std::size_t>(k)], &status);
  }
}

int XpressSolPool::messageTrampoline(xprs_object_t /*object*/, void* target, void* /*thread*/,
                                     const char* msg, int msgType, int /*msgCode*/) {
  if (msg == nullptr) {
    return 0;
  }
  // target is the messageTarget_ address that setCBMessage registered.
  const auto* owner = static_cast<const MessageTarget*>(target);
  if (owner->messageCallback != nullptr) {
    // No problem owns a pool message, so a null problem is passed. The length is measured with
    // strlen.
    owner->messageCallback(nullptr, owner->messageData, msg, static_cast<int>(std::strlen(msg)),
                           msgType);
  }
  return 0;
}

}  // namespace dvn
