// Which controls the engine honours, and the warnings about those it leaves aside.

#include "ignored_controls.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <utility>

namespace xprs_engine {
namespace {

// Controls whose values the engine acts on (settings.cpp, the run's message filter and the
// convexity test's message).
constexpr int kHonoured[] = {
    XPRS_MIPADDCUTOFF,
    XPRS_MIPABSCUTOFF,
    XPRS_MIPRELCUTOFF,
    XPRS_MIPABSSTOP,
    XPRS_MIPRELSTOP,
    XPRS_TIMELIMIT,
    xprs_impl::kSolTimeLimitControl,
    XPRS_LPITERLIMIT,
    XPRS_PRESOLVE,
    XPRS_MAXNODE,
    xprs_impl::kMaxTimeControl,
    XPRS_DEFAULTALG,
    xprs_impl::kOutputLogControl,
    XPRS_CHECKTIMEINTERVAL,
    xprs_impl::kCheckConvexityControl,
};

// Controls that cannot change what a run computes or prints: room reserved for the model to grow,
// and the name length up to which the caller hands names over.
constexpr int kWithoutBearing[] = {8004, 8005, 8006, XPRS_MPSNAMELENGTH};

// The nonlinear solvers' controls are numbered from here on; they concern models with formulas,
// which the engine does not solve at all.
constexpr int kFirstNonlinearControl = 12000;

template <std::size_t N>
bool listed(const int (&list)[N], int control) {
  return std::find(std::begin(list), std::end(list), control) != std::end(list);
}

// Whether value asks for nothing that the default does not, bit by bit.
bool onlySwitchesOff(int control, int value) {
  return (value & ~xprs_impl::defaultIntControl(control)) == 0;
}

// Values of controls the engine does not read that ask for what it does anyway: it detects neither
// symmetry nor components, runs heuristics only as their default asks (and none at 0), and
// presolves no MIP.
bool agrees(int control, int value, bool mip) {
  switch (control) {
    case XPRS_SYMMETRY:
    case XPRS_PRECOMPONENTS:
      return value == 0;
    case XPRS_HEUREMPHASIS:
      return value <= 0;
    case XPRS_MIPPRESOLVE:
      return onlySwitchesOff(control, value);
    case XPRS_PRESOLVEOPS:
      return mip && onlySwitchesOff(control, value);
    default:
      return false;
  }
}

bool ignored(int control) {
  return control < kFirstNonlinearControl && !listed(kHonoured, control) &&
         !listed(kWithoutBearing, control);
}

std::string warning(int control, const std::string& value) {
  return "The engine does not honour control " + xprs_impl::controlName(control) + " (" +
         std::to_string(control) + "); its value " + value + " is ignored.";
}

std::string numberText(double value) {
  std::ostringstream text;
  text.precision(15);
  text << value;
  return text.str();
}

}  // namespace

std::vector<std::string> ignoredControlWarnings(const xo_prob_struct& prob, bool mip) {
  std::vector<std::pair<int, std::string>> warnings;
  for (const auto& [control, value] : prob.intControls) {
    if (ignored(control) && value != xprs_impl::defaultIntControl(control) &&
        !agrees(control, value, mip)) {
      warnings.emplace_back(control, warning(control, std::to_string(value)));
    }
  }
  for (const auto& [control, value] : prob.dblControls) {
    if (ignored(control) && value != xprs_impl::defaultDblControl(control)) {
      warnings.emplace_back(control, warning(control, numberText(value)));
    }
  }
  for (const auto& [control, value] : prob.strControls) {
    if (ignored(control) && value != xprs_impl::defaultStrControl(control)) {
      warnings.emplace_back(control, warning(control, "\"" + value + "\""));
    }
  }
  std::sort(warnings.begin(), warnings.end());
  std::vector<std::string> texts;
  for (auto& entry : warnings) {
    texts.push_back(std::move(entry.second));
  }
  return texts;
}

}  // namespace xprs_engine
