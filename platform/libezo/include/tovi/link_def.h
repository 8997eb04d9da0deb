#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tovi/export.h"

namespace tovi {

// What a solver link asks of the library: which plug-ins to run and under which option names the
// host sets their attributes. The calls are kept in the order they were made.
class TOVI_EXPORT LinkDef {
 public:
  enum Plugin : int {
    kMipFixing = 1,  // re-solve a MIP with its discrete entities fixed
    kSolutionReport = 2,
    kMultiObjective = 3,
    kIndicatorConstraints = 4,
    kNonlinearExpressions = 5,
    kCallbacks = 6,
    kTuning = 7,
    kSolutionPool = 8,
    kMipTrace = 9,
    kMipStopExpression = 10,
  };

  enum PluginAttrib : int {
    kMipFixingSwitch = 1,
    kMipFixingOptionFile = 2,
    kMultiObjectiveSwitch = 4,
    kMultiObjectiveAbsTol = 5,
    kMultiObjectiveRelTol = 6,
    kMipTraceFile = 17,
    kMipTraceNodeStep = 18,
    kMipTraceTimeStep = 19,
    kMipTraceIncumbent = 20,
    kMipStopExpressionText = 21,
    kMipStopNodeStep = 22,
    kMipStopTimeStep = 23,
    kMipStopSolutionTol = 24,
    kMipStopVerbosity = 25,
  };

  // One call of enable (number is the plug-in, name empty) or setName (number is the attribute).
  struct Call {
    enum Kind { kEnable, kSetName };
    Kind kind = kEnable;
    int number = 0;
    std::string name;

    friend bool operator==(const Call&, const Call&) = default;
  };

  void enable(Plugin plugin);
  void setName(PluginAttrib attrib, std::string name);

  const std::vector<Call>& calls() const { return calls_; }
  bool isEnabled(Plugin plugin) const;
  // The attribute the name was given to (compared without regard to case), if any.
  std::optional<PluginAttrib> attribNamed(std::string_view name) const;
  // The plug-in an attribute belongs to; none for numbers the library does not know.
  static std::optional<Plugin> pluginOf(PluginAttrib attrib);

 private:
  std::vector<Call> calls_;
};

}  // namespace tovi
