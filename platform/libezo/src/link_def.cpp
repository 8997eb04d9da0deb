/*
 * Keeps a link's definition as an ordered list of calls, either enabling a plugin or naming a
 * plugin attribute, and answers queries by scanning that list. Nothing is overwritten: a plugin
 * enabled twice is simply enabled, and an attribute's latest name wins. pluginOf maps each
 * attribute to the plugin that owns it.
 */
#include "tovi/link_def.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace tovi {

namespace {

// Compares lengths and then bytes after tolower, so "NodeStep" matches "nodestep" but never
// "node".
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

}  // namespace

void LinkDef::enable(Plugin plugin) {
  calls_.push_back({Call::kEnable, plugin, {}});
}

void LinkDef::setName(PluginAttrib attrib, std::string name) {
  calls_.push_back({Call::kSetName, attrib, std::move(name)});
}

bool LinkDef::isEnabled(Plugin plugin) const {
  return std::any_of(calls_.begin(), calls_.end(), [plugin](const Call& call) {
    return call.kind == Call::kEnable && call.number == plugin;
  });
}

// A later name for the same attribute replaces the earlier one.
std::optional<LinkDef::PluginAttrib> LinkDef::attribNamed(std::string_view name) const {
  // Keeps each attribute's last name; the search then runs in ascending attribute number, so if
  // two attributes end with names equal ignoring case, the lower number is returned.
  std::map<int, std::string_view> latestNames;
  for (const Call& call : calls_) {
    if (call.kind == Call::kSetName) {
      latestNames[call.number] = call.name;
    }
  }
  for (const auto& [number, attribName] : latestNames) {
    if (equalIgnoringCase(attribName, name)) {
      return static_cast<PluginAttrib>(number);
    }
  }
  return std::nullopt;
}

std::optional<LinkDef::Plugin> LinkDef::pluginOf(PluginAttrib attrib) {
  switch (attrib) {
    case kMipFixingSwitch:
    case kMipFixingOptionFile:
      return kMipFixing;
    case kMultiObjectiveSwitch:
    case kMultiObjectiveAbsTol:
    case kMultiObjectiveRelTol:
      return kMultiObjective;
    case kMipTraceFile:
    case kMipTraceNodeStep:
    case kMipTraceTimeStep:
    case kMipTraceIncumbent:
      return kMipTrace;
    case kMipStopExpressionText:
    case kMipStopNodeStep:
    case kMipStopTimeStep:
    case kMipStopSolutionTol:
    case kMipStopVerbosity:
      return kMipStopExpression;
  }
  // Reached only for a value outside the listed attributes.
  return std::nullopt;
}

}  // namespace tovi
