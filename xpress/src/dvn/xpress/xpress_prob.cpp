/*
 * Implements the problem wrappers, where each library call fetches the handle through prob(),
 * which throws while no problem exists, and goes through DVN_XPRS_CHECKED, which hands the return
 * code and the function's own name to check(). On a non-zero code check() calls throwCallFailed,
 * which builds XpressException from getLastError's text for the current handle. Control setters
 * add the control to changedControls_ only after the library accepted the value, and
 * fixMipEntities sets fixed_ the same way. XpressProb creates its handle in start, replaces it in
 * clear after dropping those records, and destroys it in its destructor. Reads such as isMip and
 * scaledInfeasPrimal combine several checked calls into one answer.
 */
#include "dvn/xpress/xpress_prob.h"

#include <algorithm>
#include <array>

#include "dvn/xpress/xpress_exception.h"
#include "ezo/exception.h"

namespace dvn {

namespace {

// Size of the buffer getLastError hands the library; its last byte is overwritten with NUL before
// the text is copied.
constexpr int kLastErrorSize = 512;
// Size of the buffer getProbName hands the library, which is terminated the same way as the error
// buffer.
constexpr int kProbNameSize = 1159;
// Integer attributes whose non-zero value marks a problem with discrete entities.
constexpr std::array<int, 3> kMipEntityAttribs = {XPRS_ATTR_MIPENTITIES, XPRS_ATTR_SETS,
                                                  XPRS_ATTR_INDICATORS};

// The text of a zeroed buffer the library filled, up to its first NUL.
std::string textUpToNul(const char* buffer) {
  // Copies up to the first NUL; every caller makes sure a NUL lies inside its buffer, so the copy
  // never reads past it.
  return std::string(buffer);
}

}  // namespace

// Reached from check() only when rc is non-zero; the message is the library's last error text for
// the current handle.
void XpressProbInterface::throwCallFailed(int rc, std::string_view function) const {
  throw XpressException(getLastError(), rc, function);
}

// Thrown by prob() while handle_ is null, before any library call is made, so no library code ever
// sees a null problem.
void XpressProbInterface::throwNotStarted() {
  throw ezo::Exception({}, "Requires model to be started first.");
}

std::string XpressProbInterface::getLastError() const {
  // The zeroed buffer still yields a valid string when the library writes nothing into it.
  char buffer[kLastErrorSize] = {};
  // Uses handle_ directly, not prob(), so building an error message never throws the not-started
  // exception; the call's own return code is ignored.
  XPRSgetlasterror(handle_, buffer);
  // Terminates the text even when the library filled all 512 bytes.
  buffer[kLastErrorSize - 1] = '\0';
  return textUpToNul(buffer);
}

bool XpressProbInterface::isControlSet(int control) const {
  // Entries are added only by the setters below; XpressProb::clear empties the set.
  return changedControls_.contains(control);
}

bool XpressProbInterface::isMip() const {
  // Stops at the first non-zero attribute: with MIPENTITIES 0 and SETS 2 it makes two reads and
  // returns true without asking for INDICATORS. Each read is checked, so this throws while there
  // is no problem.
  for (int attrib : kMipEntityAttribs) {
    if (getIntAttrib(attrib) != 0) {
      return true;
    }
  }
  return false;
}

void XpressProbInterface::addCols(int ncols, long ncoefs, const double* objcoef, const long* start,
                                  const int* rowind, const double* rowcoef, const double* lb,
                                  const double* ub) const {
  // Every wrapper follows this shape: prob() throws before the call when there is no problem, and
  // on failure the trace names XPRSaddcols64.
  DVN_XPRS_CHECKED(XPRSaddcols64, prob(), ncols, ncoefs, objcoef, start, rowind, rowcoef, lb, ub);
}

void XpressProbInterface::addRows(int nrows, long ncoefs, const char* rowtype, const double* rhs,
                                  const double* rng, const long* start, const int* colind,
                                  const double* rowcoef) const {
  DVN_XPRS_CHECKED(XPRSaddrows64, prob(), nrows, ncoefs, rowtype, rhs, rng, start, colind, rowcoef);
}

void XpressProbInterface::addQMatrix(int row, long ncoefs, const int* col1, const int* col2,
                                     const double* coef) const {
  DVN_XPRS_CHECKED(XPRSaddqmatrix64, prob(), row, ncoefs, col1, col2, coef);
}

void XpressProbInterface::nlpAddFormulas(int nformulas, const int* rowind, const int* formulastart,
                                         int parsed, const int* type, const double* value) const {
  DVN_XPRS_CHECKED(XPRSnlpaddformulas, prob(), nformulas, rowind, formulastart, parsed, type,
                   value);
}

void XpressProbInterface::addSets(int nsets, long nelems, const char* settype, const long* start,
                                  const int* colind, const double* refval) {
  DVN_XPRS_CHECKED(XPRSaddsets64, prob(), nsets, nelems, settype, start, colind, refval);
}

void XpressProbInterface::setIndicators(int nrows, const int* rowind, const int* colind,
                                        const int* complement) {
  DVN_XPRS_CHECKED(XPRSsetindicators, prob(), nrows, rowind, colind, complement);
}

void XpressProbInterface::getRowType(char* rowtype, int first, int last) const {
  DVN_XPRS_CHECKED(XPRSgetrowtype, prob(), rowtype, first, last);
}

void XpressProbInterface::addNames(int type, const char* names, int first, int last) const {
  DVN_XPRS_CHECKED(XPRSaddnames, prob(), type, names, first, last);
}

void XpressProbInterface::nlpSetInitVal(int nvars, const int* colind, const double* initial) const {
  DVN_XPRS_CHECKED(XPRSnlpsetinitval, prob(), nvars, colind, initial);
}

void XpressProbInterface::addCBMessage(MessageCallback callback, void* data, int priority) const {
  DVN_XPRS_CHECKED(XPRSaddcbmessage, prob(), callback, data, priority);
}

void XpressProbInterface::addCBCheckTime(int (*callback)(XPRSprob, void*), void* data,
                                         int priority) const {
  DVN_XPRS_CHECKED(XPRSaddcbchecktime, prob(), callback, data, priority);
}

void XpressProbInterface::addCBIntSol(void (*callback)(XPRSprob, void*), void* data,
                                      int priority) const {
  DVN_XPRS_CHECKED(XPRSaddcbintsol, prob(), callback, data, priority);
}

void XpressProbInterface::addCBOptNode(void (*callback)(XPRSprob, void*, int*), void* data,
                                       int priority) const {
  DVN_XPRS_CHECKED(XPRSaddcboptnode, prob(), callback, data, priority);
}

void XpressProbInterface::chgObjN(int objidx, int ncols, const int* colind, const double* objcoef) {
  DVN_XPRS_CHECKED(XPRSchgobjn, prob(), objidx, ncols, colind, objcoef);
}

void XpressProbInterface::chgObjSense(int sense) {
  DVN_XPRS_CHECKED(XPRSchgobjsense, prob(), sense);
}

void XpressProbInterface::chgColType(int ncols, const int* colind, const char* coltype) const {
  DVN_XPRS_CHECKED(XPRSchgcoltype, prob(), ncols, colind, coltype);
}

void XpressProbInterface::chgGlbLimit(int ncols, const int* colind, const double* limit) {
  DVN_XPRS_CHECKED(XPRSchgglblimit, prob(), ncols, colind, limit);
}

void XpressProbInterface::chgMQObj(long ncoefs, const int* col1, const int* col2,
                                   const double* coef) {
  DVN_XPRS_CHECKED(XPRSchgmqobj64, prob(), ncoefs, col1, col2, coef);
}

void XpressProbInterface::fixMipEntities(int options) {
  DVN_XPRS_CHECKED(XPRSfixmipentities, prob(), options);
  // Reached only when the checked call returned 0; a failed call throws first and leaves fixed_ as
  // it was.
  fixed_ = true;
}

int XpressProbInterface::getSolution(double* x, int first, int last) {
  // The status starts at 0 and is returned as the library wrote it; x receives the values for
  // first through last.
  int status = 0;
  DVN_XPRS_CHECKED(XPRSgetsolution, prob(), &status, x, first, last);
  return status;
}

// Same shape as getSolution; the four result reads differ only in the library function they call.
int XpressProbInterface::getRedCosts(double* x, int first, int last) {
  int status = 0;
  DVN_XPRS_CHECKED(XPRSgetredcosts, prob(), &status, x, first, last);
  return status;
}

int XpressProbInterface::getSlacks(double* x, int first, int last) {
  int status = 0;
  DVN_XPRS_CHECKED(XPRSgetslacks, prob(), &status, x, first, last);
  return status;
}

int XpressProbInterface::getDuals(double* x, int first, int last) {
  int status = 0;
  DVN_XPRS_CHECKED(XPRSgetduals, prob(), &status, x, first, last);
  return status;
}

// Reads the status of one row and one column; the overload below fills whole arrays.
void XpressProbInterface::getBasis(int row, int col, int* rowstat, int* colstat) {
  DVN_XPRS_CHECKED(XPRSgetbasisval, prob(), row, col, rowstat, colstat);
}

void XpressProbInterface::getBasis(int* rowstat, int* colstat) {
  DVN_XPRS_CHECKED(XPRSgetbasis, prob(), rowstat, colstat);
}

std::vector<int> XpressProbInterface::getScaledInfeasColPrimal() const {
  // false makes scaledInfeasPrimal fill the column list; the row variant passes true.
  return scaledInfeasPrimal(false);
}

std::vector<int> XpressProbInterface::getScaledInfeasRowPrimal() const {
  return scaledInfeasPrimal(true);
}

std::vector<int> XpressProbInterface::scaledInfeasPrimal(bool rows) const {
  std::vector<int> indices;
  XPRSprob handle = prob();
  // The four counts start at 0 and are written by the probe below.
  int npv = 0;
  int nps = 0;
  int nds = 0;
  int ndv = 0;
  // The probe only asks for the counts; a library that cannot give them leaves the list empty.
  if (XPRSgetscaledinfeas(handle, &npv, &nps, &nds, &ndv, nullptr, nullptr, nullptr, nullptr) !=
      0) {
    return indices;
  }
  // Sized by nps for rows and npv for columns: with nps 3, npv 5 and rows true the list gets three
  // slots. The other index array is passed as null.
  indices.resize(static_cast<std::size_t>(rows ? nps : npv));
  int* colIndices = rows ? nullptr : indices.data();
  int* rowIndices = rows ? indices.data() : nullptr;
  // Unlike the probe, this second call is checked, so a failure here throws instead of returning
  // an empty list.
  DVN_XPRS_CHECKED(XPRSgetscaledinfeas, handle, &npv, &nps, &nds, &ndv, colIndices, rowIndices,
                   nullptr, nullptr);
  return indices;
}

void XpressProbInterface::loadBasis(const int* rowstat, const int* colstat) const {
  DVN_XPRS_CHECKED(XPRSloadbasis, prob(), rowstat, colstat);
}

void XpressProbInterface::loadDirs(int ndirs, const int* colind, const int* priority,
                                   const char* dir, const double* uppseudo,
                                   const double* downpseudo) const {
  DVN_XPRS_CHECKED(XPRSloaddirs, prob(), ndirs, colind, priority, dir, uppseudo, downpseudo);
}

void XpressProbInterface::addMIPSol(int length, const double* solval, const int* colind,
                                    const char* name) const {
  DVN_XPRS_CHECKED(XPRSaddmipsol, prob(), length, solval, colind, name);
}

void XpressProbInterface::msAddPreset(const char* description, int preset, int maxjobs,
                                      void* data) const {
  DVN_XPRS_CHECKED(XPRSmsaddpreset, prob(), description, preset, maxjobs, data);
}

int XpressProbInterface::getIntAttrib(int attrib) const {
  // A failed call throws, so the initial 0 is never returned in place of an error.
  int value = 0;
  DVN_XPRS_CHECKED(XPRSgetintattrib, prob(), attrib, &value);
  return value;
}

double XpressProbInterface::getDblAttrib(int attrib) const {
  double value = 0.0;
  DVN_XPRS_CHECKED(XPRSgetdblattrib, prob(), attrib, &value);
  return value;
}

int XpressProbInterface::getIntControl(int control) const {
  int value = 0;
  DVN_XPRS_CHECKED(XPRSgetintcontrol, prob(), control, &value);
  return value;
}

double XpressProbInterface::getDblControl(int control) const {
  double value = 0.0;
  DVN_XPRS_CHECKED(XPRSgetdblcontrol, prob(), control, &value);
  return value;
}

std::string XpressProbInterface::getStrControl(int control) const {
  XPRSprob handle = prob();
  int nbytes = 0;
  // A null buffer and length 0 ask only for the size, written to nbytes.
  DVN_XPRS_CHECKED(XPRSgetstringcontrol, handle, control, nullptr, 0, &nbytes);
  // One byte more than reported, all NUL, with a negative size counted as 0: nbytes 7 gives an
  // 8-byte buffer whose last byte stays NUL.
  std::string buffer(static_cast<std::size_t>(std::max(nbytes, 0)) + 1, '\0');
  DVN_XPRS_CHECKED(XPRSgetstrcontrol, handle, control, buffer.data());
  // Drops any unused NUL bytes after the text.
  return textUpToNul(buffer.c_str());
}

void XpressProbInterface::setIntControl(int control, int value) {
  DVN_XPRS_CHECKED(XPRSsetintcontrol, prob(), control, value);
  // Recorded after the check: a rejected value throws and leaves the control unrecorded.
  recordControl(control);
}

void XpressProbInterface::setDblControl(int control, double value) {
  DVN_XPRS_CHECKED(XPRSsetdblcontrol, prob(), control, value);
  recordControl(control);
}

void XpressProbInterface::setStrControl(int control, const char* value) {
  DVN_XPRS_CHECKED(XPRSsetstrcontrol, prob(), control, value);
  recordControl(control);
}

void XpressProbInterface::setDefaultControl(int control) const {
  DVN_XPRS_CHECKED(XPRSsetdefaultcontrol, prob(), control);
}

void XpressProbInterface::setObjIntControl(int objidx, int control, int value) {
  DVN_XPRS_CHECKED(XPRSsetobjintcontrol, prob(), objidx, control, value);
  // The record has no objective index, so setting the control for one objective makes isControlSet
  // true for it as a whole.
  recordControl(control);
}

void XpressProbInterface::setObjDblControl(int objidx, int control, double value) {
  DVN_XPRS_CHECKED(XPRSsetobjdblcontrol, prob(), objidx, control, value);
  recordControl(control);
}

std::string XpressProbInterface::getProbName() const {
  // Zeroed like the error buffer, and its last byte is forced to NUL below before the copy.
  char buffer[kProbNameSize] = {};
  DVN_XPRS_CHECKED(XPRSgetprobname, prob(), buffer);
  buffer[kProbNameSize - 1] = '\0';
  return textUpToNul(buffer);
}

void XpressProbInterface::setProbName(const char* name) const {
  DVN_XPRS_CHECKED(XPRSsetprobname, prob(), name);
}

void XpressProbInterface::interrupt(int reason) const {
  DVN_XPRS_CHECKED(XPRSinterrupt, prob(), reason);
}

void XpressProbInterface::writeProb(const char* file, const char* flags) const {
  DVN_XPRS_CHECKED(XPRSwriteprob, prob(), file, flags);
}

void XpressProbInterface::writePrtSol(const char* file, const char* flags) const {
  DVN_XPRS_CHECKED(XPRSwriteprtsol, prob(), file, flags);
}

void XpressProbInterface::writeBasis(const char* file, const char* flags) const {
  DVN_XPRS_CHECKED(XPRSwritebasis, prob(), file, flags);
}

void XpressProbInterface::save() const {
  DVN_XPRS_CHECKED(XPRSsave, prob());
}

namespace {

// Creates a problem; the handle is handed out only when the library made one.
XPRSprob createProb() {
  // Stays null unless the library succeeds, and is returned only after the code was checked.
  XPRSprob created = nullptr;
  int rc = XPRScreateprob(&created);
  if (rc != 0) {
    // There is no handle yet to ask for the last error, so the message is fixed text.
    throw XpressException("Cannot create problem.", rc, "XPRScreateprob");
  }
  return created;
}

}  // namespace

XpressProb::~XpressProb() {
  // handle_ is null when start was never called or when clear's re-creation threw; both cases skip
  // the destroy.
  if (handle_ != nullptr) {
    XPRSdestroyprob(handle_);
  }
}

void XpressProb::start() {
  // A second start keeps the problem it has: creating another would lose the first one and
  // everything loaded into it.
  if (handle_ != nullptr) {
    return;
  }
  // createProb throws before the assignment, so a failed start leaves handle_ null and start can
  // be called again.
  handle_ = createProb();
}

void XpressProb::clear() {
  if (handle_ == nullptr) {
    return;
  }
  // The records describe the problem about to be destroyed; the fresh problem starts with no
  // controls set and not fixed.
  changedControls_.clear();
  fixed_ = false;
  XPRSdestroyprob(handle_);
  // Forget the destroyed problem before re-creating: should that fail, the wrapper must not
  // call or destroy it again.
  handle_ = nullptr;
  // If this throws, handle_ stays null: prob() then throws the not-started error and the
  // destructor skips XPRSdestroyprob.
  handle_ = createProb();
}

}  // namespace dvn
