// Controls, attributes and the problem name.

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

#include "journal.h"

using namespace xprs_impl;

namespace xprs_impl {
namespace {

// Returns the stored value or the fallback; because the fallback is an argument, it is computed
// before the lookup, so the default is worked out even when the control has been set.
template <typename Map>
auto valueOr(const Map& map, int key, typename Map::mapped_type fallback) {
  auto it = map.find(key);
  return it != map.end() ? it->second : fallback;
}

// Counts every column whose type is not 'C', so each non-continuous type counts once; an empty
// model gives 0.
int discreteColumnCount(const xo_prob_struct& prob) {
  const auto& types = prob.model.columns.type;
  return static_cast<int>(
      std::count_if(types.begin(), types.end(), [](char type) { return type != 'C'; }));
}

int indicatorCount(const xo_prob_struct& prob) {
  return static_cast<int>(prob.model.rows.indicators.size());
}

// Callback problems describe the model of the problem being optimised.
const xo_prob_struct& modelOwner(const xo_prob_struct& prob) {
  // Only one level is followed: a problem with a parent reads the parent's model, never the
  // parent's own parent.
  return prob.parent != nullptr ? *prob.parent : prob;
}

// Only these three attributes are derived from the model; nullopt tells readIntAttrib to go on to
// the stored results.
std::optional<int> modelIntAttrib(const xo_prob_struct& prob, int attrib) {
  const auto& owner = modelOwner(prob);
  switch (attrib) {
    case XPRS_ATTR_SETS:
      return static_cast<int>(owner.model.sets.size());
    case XPRS_ATTR_MIPENTITIES:
      return discreteColumnCount(owner);
    case XPRS_ATTR_INDICATORS:
      return indicatorCount(owner);
    default:
      return std::nullopt;
  }
}

// These result attributes read as zero before a solve has stored them, instead of failing as
// unknown numbers do.
constexpr int kResultIntAttribs[] = {XPRS_ATTR_ITERATIONS,       XPRS_ATTR_NODES,
                                     XPRS_ATTR_SOLSTATUS,        XPRS_ATTR_STOPSTATUS,
                                     XPRS_ATTR_OPTIMIZATIONTYPE, XPRS_ATTR_NLPSTOPSTATUS};
constexpr int kResultDblAttribs[] = {XPRS_ATTR_SOLVETIME, XPRS_ATTR_CALLBACKOBJECTIVE,
                                     XPRS_ATTR_BESTBOUND, XPRS_ATTR_OBJECTIVE};

template <std::size_t N>
bool listed(const int (&list)[N], int number) {
  return std::find(std::begin(list), std::end(list), number) != std::end(list);
}

// Precedence is forced values, then model-derived counts, then stored results, then zero for
// listed result attributes. For example, XPRS_ATTR_SETS with no forced entry returns the owner's
// set count even if the results also hold a value for it.
int readIntAttrib(const xo_prob_struct& prob, int attrib) {
  if (auto it = prob.forcedIntAttribs.find(attrib); it != prob.forcedIntAttribs.end()) {
    return it->second;
  }
  if (auto value = modelIntAttrib(prob, attrib)) {
    return *value;
  }
  if (auto it = prob.results.intAttribs.find(attrib); it != prob.results.intAttribs.end()) {
    return it->second;
  }
  if (listed(kResultIntAttribs, attrib)) {
    return 0;
  }
  fail("Unknown integer attribute " + std::to_string(attrib) + ".");
}

double readDblAttrib(const xo_prob_struct& prob, int attrib) {
  if (auto it = prob.forcedDblAttribs.find(attrib); it != prob.forcedDblAttribs.end()) {
    return it->second;
  }
  // The objective sense comes from the model (the parent's for a callback problem), so a stored
  // result for it is never read; only a forced value overrides it.
  if (attrib == XPRS_ATTR_OBJSENSE) {
    return modelOwner(prob).model.sense;
  }
  if (auto it = prob.results.dblAttribs.find(attrib); it != prob.results.dblAttribs.end()) {
    return it->second;
  }
  if (listed(kResultDblAttribs, attrib)) {
    return 0.0;
  }
  fail("Unknown double attribute " + std::to_string(attrib) + ".");
}

// Valid indices run from 0 to size - 1; with no objectives every index fails.
void requireObjective(const xo_prob_struct& prob, int objidx) {
  require(objidx >= 0 && objidx < static_cast<int>(prob.model.objectives.size()),
          "Invalid objective index.");
}

void requireOut(const void* value) {
  require(value != nullptr, "No output variable given.");
}

const char* typeName(ControlType type) {
  switch (type) {
    case ControlType::Int:
      return "an integer";
    case ControlType::Double:
      return "a double";
    default:
      return "a string";
  }
}

// Fifteen significant digits keep messages short while showing the value closely: 0.1 prints as
// 0.1 and 1e20 as 1e+20.
template <typename T>
std::string numberText(T value) {
  std::ostringstream text;
  text.precision(15);
  text << value;
  return text.str();
}

// "values from 0 to 4", "values of at least 0", "any number".
template <typename T>
std::string rangeText(ControlRange<T> range) {
  // An end equal to the type's extreme counts as unbounded. For doubles, -infinity is not greater
  // than lowest(), so an infinite end also counts. For example, {0, INT_MAX} gives "values of at
  // least 0".
  const bool lower = range.lower > std::numeric_limits<T>::lowest();
  const bool upper = range.upper < std::numeric_limits<T>::max();
  if (lower && upper) {
    return "values from " + numberText(range.lower) + " to " + numberText(range.upper);
  }
  if (lower || upper) {
    return lower ? "values of at least " + numberText(range.lower)
                 : "values of at most " + numberText(range.upper);
  }
  return "any number";
}

template <typename T>
void requireWithin(int control, T value, ControlRange<T> range) {
  // Both comparisons fail for a NaN, so a NaN is always reported as out of range.
  if (range.lower <= value && value <= range.upper) {
    return;
  }
  fail("Value " + numberText(value) + " is out of range for control " + controlName(control) +
       " (" + std::to_string(control) + "), which takes " + rangeText(range) + ".");
}

}  // namespace

// Overload chosen by the value's type; the range comes from the matching table.
void requireInRange(int control, int value) {
  requireWithin(control, value, intControlRange(control));
}

void requireInRange(int control, double value) {
  requireWithin(control, value, dblControlRange(control));
}

// A number the library lacks and a number owned by the pool or enumerator both give the same
// "Unknown control" message. The type is compared only when the caller passes one.
void requireControl(ControlOwner owner, int control, std::optional<ControlType> type) {
  auto actual = controlType(control);
  if (!actual || controlOwner(control) != owner) {
    fail("Unknown control " + std::to_string(control) + ".");
  }
  if (type && *actual != *type) {
    fail("Control " + std::to_string(control) + " is not " + typeName(*type) + " control.");
  }
}

// Controls never set read as their default; set values stay in the problem's maps until
// XPRSsetdefaultcontrol erases them.
int intControlOf(const xo_prob_struct& prob, int control) {
  return valueOr(prob.intControls, control, defaultIntControl(control));
}

double dblControlOf(const xo_prob_struct& prob, int control) {
  return valueOr(prob.dblControls, control, defaultDblControl(control));
}

std::string strControlOf(const xo_prob_struct& prob, int control) {
  return valueOr(prob.strControls, control, defaultStrControl(control));
}

int intAttribOf(const xo_prob_struct& prob, int attrib) {
  return readIntAttrib(prob, attrib);
}

double dblAttribOf(const xo_prob_struct& prob, int attrib) {
  return readDblAttrib(prob, attrib);
}

}  // namespace xprs_impl

extern "C" {

// The checks run before the write, so a failing call leaves *value untouched.
int XPRSgetintcontrol(XPRSprob prob, int control, int* value) {
  return CallRecord("XPRSgetintcontrol", prob, Kind::Problem).integer("control", control).run([&] {
    liveProblem(prob);
    requireControl(ControlOwner::Problem, control, ControlType::Int);
    requireOut(value);
    *value = intControlOf(*prob, control);
  });
}

int XPRSgetdblcontrol(XPRSprob prob, int control, double* value) {
  return CallRecord("XPRSgetdblcontrol", prob, Kind::Problem).integer("control", control).run([&] {
    liveProblem(prob);
    requireControl(ControlOwner::Problem, control, ControlType::Double);
    requireOut(value);
    *value = dblControlOf(*prob, control);
  });
}

// nbytes receives the full length without the terminator even when the copy is cut short. For
// example, for "abcdef" with maxbytes 4, the buffer gets "abc" plus NUL and nbytes is 6.
int XPRSgetstringcontrol(XPRSprob prob, int control, char* value, int maxbytes, int* nbytes) {
  CallRecord call("XPRSgetstringcontrol", prob, Kind::Problem);
  call.integer("control", control).integer("maxbytes", maxbytes);
  return call.run([&] {
    liveProblem(prob);
    requireControl(ControlOwner::Problem, control, ControlType::String);
    require(maxbytes >= 0, "Negative buffer size.");
    std::string text = strControlOf(*prob, control);
    if (nbytes != nullptr) {
      *nbytes = static_cast<int>(text.size());
    }
    // A null buffer or zero size lets callers ask for the length alone; returning here also keeps
    // maxbytes - 1 from becoming -1.
    if (value == nullptr || maxbytes == 0) {
      return;
    }
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(maxbytes - 1));
    std::memcpy(value, text.data(), length);
    value[length] = '\0';
  });
}

int XPRSgetstrcontrol(XPRSprob prob, int control, char* value) {
  return CallRecord("XPRSgetstrcontrol", prob, Kind::Problem).integer("control", control).run([&] {
    liveProblem(prob);
    requireControl(ControlOwner::Problem, control, ControlType::String);
    requireOut(value);
    std::string text = strControlOf(*prob, control);
    // The whole text is copied together with its terminating NUL.
    std::memcpy(value, text.c_str(), text.size() + 1);
  });
}

// The range is checked before storing, so every stored integer control lies within its range.
int XPRSsetintcontrol(XPRSprob prob, int control, int value) {
  CallRecord call("XPRSsetintcontrol", prob, Kind::Problem);
  call.integer("control", control).integer("value", value);
  return call.run([&] {
    liveProblem(prob);
    requireControl(ControlOwner::Problem, control, ControlType::Int);
    requireInRange(control, value);
    prob->intControls[control] = value;
  });
}

int XPRSsetdblcontrol(XPRSprob prob, int control, double value) {
  CallRecord call("XPRSsetdblcontrol", prob, Kind::Problem);
  call.integer("control", control).real("value", value);
  return call.run([&] {
    liveProblem(prob);
    requireControl(ControlOwner::Problem, control, ControlType::Double);
    requireInRange(control, value);
    prob->dblControls[control] = value;
  });
}

// String controls have no range; the text is copied into the map, so the caller's pointer is not
// kept.
int XPRSsetstrcontrol(XPRSprob prob, int control, const char* value) {
  CallRecord call("XPRSsetstrcontrol", prob, Kind::Problem);
  call.integer("control", control).text("value", value);
  return call.run([&] {
    liveProblem(prob);
    requireControl(ControlOwner::Problem, control, ControlType::String);
    require(value != nullptr, "No value given.");
    prob->strControls[control] = value;
  });
}

// Without a type, any control the problem owns is accepted. The setters store a number only in the
// map of its own type, so two of these erases find nothing.
int XPRSsetdefaultcontrol(XPRSprob prob, int control) {
  return CallRecord("XPRSsetdefaultcontrol", prob, Kind::Problem)
      .integer("control", control)
      .run([&] {
        liveProblem(prob);
        requireControl(ControlOwner::Problem, control);
        prob->intControls.erase(control);
        prob->dblControls.erase(control);
        prob->strControls.erase(control);
      });
}

// Priority is the only integer objective control accepted, and its value is not range-checked. All
// checks come before the ModelChange is created, so a failing call never starts a change.
int XPRSsetobjintcontrol(XPRSprob prob, int objidx, int control, int value) {
  CallRecord call("XPRSsetobjintcontrol", prob, Kind::Problem);
  call.integer("objidx", objidx).integer("control", control).integer("value", value);
  return call.run([&] {
    liveProblem(prob);
    requireObjective(*prob, objidx);
    require(control == XPRS_OBJECTIVE_PRIORITY, "Unknown integer objective control.");
    requireModelChangeAllowed(*prob);
    ModelChange change(*prob);
    prob->model.objectives[objidx].intControls[control] = value;
    change.done();
  });
}

int XPRSsetobjdblcontrol(XPRSprob prob, int objidx, int control, double value) {
  CallRecord call("XPRSsetobjdblcontrol", prob, Kind::Problem);
  call.integer("objidx", objidx).integer("control", control).real("value", value);
  return call.run([&] {
    liveProblem(prob);
    requireObjective(*prob, objidx);
    // Any number from the weight control to the relative tolerance control, both included, is
    // accepted; the value itself is not checked.
    require(control >= XPRS_OBJECTIVE_WEIGHT && control <= XPRS_OBJECTIVE_RELTOL,
            "Unknown double objective control.");
    requireModelChangeAllowed(*prob);
    ModelChange change(*prob);
    prob->model.objectives[objidx].dblControls[control] = value;
    change.done();
  });
}

// Attribute numbers are not checked against a table here; unknown ones fail inside readIntAttrib.
int XPRSgetintattrib(XPRSprob prob, int attrib, int* value) {
  return CallRecord("XPRSgetintattrib", prob, Kind::Problem).integer("attrib", attrib).run([&] {
    liveProblem(prob);
    requireOut(value);
    *value = intAttribOf(*prob, attrib);
  });
}

int XPRSgetdblattrib(XPRSprob prob, int attrib, double* value) {
  return CallRecord("XPRSgetdblattrib", prob, Kind::Problem).integer("attrib", attrib).run([&] {
    liveProblem(prob);
    requireOut(value);
    *value = dblAttribOf(*prob, attrib);
  });
}

int XPRSgetprobname(XPRSprob prob, char* name) {
  return CallRecord("XPRSgetprobname", prob, Kind::Problem).run([&] {
    liveProblem(prob);
    requireOut(name);
    // Copies the name together with its terminating NUL.
    std::memcpy(name, prob->name.c_str(), prob->name.size() + 1);
  });
}

int XPRSsetprobname(XPRSprob prob, const char* name) {
  return CallRecord("XPRSsetprobname", prob, Kind::Problem).text("name", name).run([&] {
    liveProblem(prob);
    require(name != nullptr, "No name given.");
    // The length must be strictly below XPRS_PROBNAME_SIZE, so the name and its NUL fit in a
    // buffer of that size.
    require(std::strlen(name) < XPRS_PROBNAME_SIZE, "Problem name too long.");
    prob->name = name;
  });
}

}  // extern "C"
