#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dvn/xpress/xprs_api.h"

namespace dvn {

// The optimiser's problem-message callback form, also used for pool and enumerator messages.
using MessageCallback = void (*)(XPRSprob prob, void* data, const char* msg, int len, int msgType);

// The one door through which the link works on an optimiser problem. Every method fetches the
// handle through prob() (so nothing reaches the library without a problem), makes its call and
// turns a non-zero return code into XpressException. It also remembers which controls were set
// through it and whether the problem's discrete entities were fixed.
class XpressProbInterface {
 public:
  XpressProbInterface(const XpressProbInterface&) = delete;
  XpressProbInterface& operator=(const XpressProbInterface&) = delete;

  // Throws XpressException (last error text, rc, function) unless rc is 0. function must be
  // static text. Inline: some callers make one library call per item.
  void check(int rc, std::string_view function) const {
    if (rc != 0) [[unlikely]] {
      throwCallFailed(rc, function);
    }
  }
  // The library's last error text for the current handle.
  std::string getLastError() const;
  // Whether control was set through this wrapper since it was made or last cleared.
  bool isControlSet(int control) const;
  // Whether the problem holds discrete entities (MIP, SOS or indicator parts).
  bool isMip() const;
  // Whether fixMipEntities succeeded on the current problem.
  bool isFixed() const noexcept { return fixed_; }
  // The handle as it is, null while there is none; for the few direct library calls.
  XPRSprob handle() const noexcept { return handle_; }

  // The handle; throws "Requires model to be started first." while there is none.
  XPRSprob prob() const {
    if (handle_ == nullptr) [[unlikely]] {
      throwNotStarted();
    }
    return handle_;
  }

  void addCols(int ncols, long ncoefs, const double* objcoef, const long* start, const int* rowind,
               const double* rowcoef, const double* lb, const double* ub) const;
  void addRows(int nrows, long ncoefs, const char* rowtype, const double* rhs, const double* rng,
               const long* start, const int* colind, const double* rowcoef) const;
  void addQMatrix(int row, long ncoefs, const int* col1, const int* col2, const double* coef) const;
  void nlpAddFormulas(int nformulas, const int* rowind, const int* formulastart, int parsed,
                      const int* type, const double* value) const;
  void addSets(int nsets, long nelems, const char* settype, const long* start, const int* colind,
               const double* refval);
  void setIndicators(int nrows, const int* rowind, const int* colind, const int* complement);
  void getRowType(char* rowtype, int first, int last) const;
  void addNames(int type, const char* names, int first, int last) const;
  void nlpSetInitVal(int nvars, const int* colind, const double* initial) const;
  void addCBMessage(MessageCallback callback, void* data, int priority) const;
  void addCBCheckTime(int (*callback)(XPRSprob, void*), void* data, int priority) const;
  void addCBIntSol(void (*callback)(XPRSprob, void*), void* data, int priority) const;
  void addCBOptNode(void (*callback)(XPRSprob, void*, int*), void* data, int priority) const;
  void chgObjN(int objidx, int ncols, const int* colind, const double* objcoef);
  void chgObjSense(int sense);
  void chgColType(int ncols, const int* colind, const char* coltype) const;
  void chgGlbLimit(int ncols, const int* colind, const double* limit);
  void chgMQObj(long ncoefs, const int* col1, const int* col2, const double* coef);
  // Marks the problem fixed once the library accepted the call.
  void fixMipEntities(int options);
  // The four result reads return the library's status of the values (their availability).
  int getSolution(double* x, int first, int last);
  int getRedCosts(double* x, int first, int last);
  int getSlacks(double* x, int first, int last);
  int getDuals(double* x, int first, int last);
  void getBasis(int row, int col, int* rowstat, int* colstat);
  void getBasis(int* rowstat, int* colstat);
  // Indices of the primal-infeasible columns (rows); empty when the library has none to give.
  std::vector<int> getScaledInfeasColPrimal() const;
  std::vector<int> getScaledInfeasRowPrimal() const;
  void loadBasis(const int* rowstat, const int* colstat) const;
  void loadDirs(int ndirs, const int* colind, const int* priority, const char* dir,
                const double* uppseudo, const double* downpseudo) const;
  void addMIPSol(int length, const double* solval, const int* colind, const char* name) const;
  void msAddPreset(const char* description, int preset, int maxjobs, void* data) const;
  int getIntAttrib(int attrib) const;
  double getDblAttrib(int attrib) const;
  int getIntControl(int control) const;
  double getDblControl(int control) const;
  std::string getStrControl(int control) const;
  // The setters record control once the library accepted the value.
  void setIntControl(int control, int value);
  void setDblControl(int control, double value);
  void setStrControl(int control, const char* value);
  // Leaves the record alone: a control reset to its default still counts as set.
  void setDefaultControl(int control) const;
  // Record control, not objidx.
  void setObjIntControl(int objidx, int control, int value);
  void setObjDblControl(int objidx, int control, double value);
  std::string getProbName() const;
  void setProbName(const char* name) const;
  void interrupt(int reason) const;
  void writeProb(const char* file, const char* flags) const;
  void writePrtSol(const char* file, const char* flags) const;
  void writeBasis(const char* file, const char* flags) const;
  void save() const;

 protected:
  XpressProbInterface() = default;
  // Not virtual: the wrappers are owned through shared pointers made for the concrete class.
  ~XpressProbInterface() = default;

  void recordControl(int control) { changedControls_.insert(control); }
  std::vector<int> scaledInfeasPrimal(bool rows) const;

  XPRSprob handle_ = nullptr;
  std::unordered_set<int> changedControls_;
  bool fixed_ = false;

 private:
  [[noreturn]] void throwCallFailed(int rc, std::string_view function) const;
  [[noreturn]] static void throwNotStarted();
};

// Owns its problem: start creates it, clear replaces it, destruction destroys it.
class XpressProb : public XpressProbInterface {
 public:
  XpressProb() = default;
  ~XpressProb();

  // Creates the problem; "Cannot create problem." on failure. A started wrapper keeps its
  // problem and calls nothing.
  void start();
  // With a problem: forgets the recorded controls and the fixed mark and swaps in a fresh
  // problem. When the re-creation fails the wrapper is left without a problem, never with the
  // handle of the destroyed one. Without a problem: does nothing.
  void clear();
};

// Owns nothing: the context callbacks point it at the problem the library passed to them while
// the host handles the context.
class XpressProbView : public XpressProbInterface {
 public:
  XpressProbView() = default;
  ~XpressProbView() = default;

  void setProb(XPRSprob prob) noexcept { handle_ = prob; }
};

}  // namespace dvn
