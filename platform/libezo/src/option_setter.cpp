#include "option_setter.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "accepted_range.h"
#include "ezo/attr/item.h"
#include "tovi/number_text.h"

namespace tovi {

namespace {

constexpr ezo::Tag kGenericSet = "ezo:solver";

// Ids of the generic attributes.
constexpr int kModelName = 0;
constexpr int kIterationLimit = 3;
constexpr int kNodeLimit = 5;
constexpr int kTimeLimit = 7;
constexpr int kThreads = 9;
constexpr int kRelativeGap = 11;
constexpr int kAbsoluteGap = 12;
constexpr int kCutoff = 13;

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

template <typename T>
std::string valueText(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_floating_point_v<T>) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
  } else {
    return std::to_string(value);
  }
}

// Sets the item's value as a setter should: only when the item is settable and would store the
// value unchanged.
template <typename T>
void assign(const ezo::attr::BaseItem& handle, const T& value, const std::string& what) {
  ezo::attr::Item<T> item(handle);
  if (!item || !item.isSettable()) {
    throw OptionError("Cannot set " + what + ".");
  }
  const std::optional<T> stored = item.clampValue(value);
  if (!stored || *stored != value) {
    throw OptionError("Value " + quoted(valueText(value)) + " is out of range for " + what + ".");
  }
  item.set(value, 0);
}

template <typename T>
T parsed(const std::string& text, const std::string& what, std::string_view expected) {
  const std::optional<T> value = parseNumber<T>(text);
  if (!value && beyondType<T>(text)) {
    throw OptionError("Value " + quoted(text) + " is out of range for " + what + ".");
  }
  if (!value) {
    throw OptionError("Bad value " + quoted(text) + " for " + what + ": " + std::string(expected) +
                      " is expected.");
  }
  return *value;
}

// The text as a value of the item's type, set when `set` says so: checking the form alone needs
// no started solver.
void takeText(const ezo::attr::BaseItem& handle, const std::string& text, const std::string& what,
              bool set) {
  const auto take = [&](const auto& value) {
    if (set) {
      assign(handle, value, what);
    }
  };
  switch (handle.tag()) {
    case ezo::kDoubleType:
      return take(parsed<double>(text, what, "a number"));
    case ezo::kIntType:
      return take(parsed<int>(text, what, "an integer"));
    case ezo::kUInt64Type:
      return take(parsed<unsigned long>(text, what, "a non-negative integer"));
    case ezo::kStringType:
      return take(text);
    default:
      throw OptionError("Cannot set " + what + ".");
  }
}

// Runs a setting; a failure of the solver while setting becomes an option error naming what.
template <typename Setting>
void guarded(const std::string& what, Setting setting) {
  try {
    setting();
  } catch (const OptionError&) {
    throw;
  } catch (const std::exception& e) {
    throw OptionError("Cannot set " + what + ": " + e.what());
  }
}

template <typename T>
void applyLimit(const std::shared_ptr<ezo::attr::AbstractItemDict>& set, int id,
                const std::optional<T>& limit, const std::string& what) {
  if (!limit) {
    return;
  }
  if (!set) {
    throw OptionError("Cannot set " + what + ": the solver has no generic attributes.");
  }
  guarded(what, [&] { assign(set->item(id), *limit, what); });
}

void requirePluginEnabled(const LinkDef& definition, LinkDef::PluginAttrib attrib,
                          const kelRec::Option& option) {
  const std::optional<LinkDef::Plugin> plugin = LinkDef::pluginOf(attrib);
  if (!plugin || !definition.isEnabled(*plugin)) {
    throw OptionError("Option " + quoted(option.name) +
                      " belongs to a plug-in that the link does not enable.");
  }
}

// What takeOptions does with the options it checks.
enum class OptionUse {
  kCheckOnly,  // the names and the values' form only; nothing is set
  kSet,        // set as well, and what is ignored noted in the log
};

// Each option by name, as applyOptions says; log is the one kSet notes in.
void takeOptions(ezo::opt::AbstractSolver& solver, const LinkDef& definition,
                 const std::vector<kelRec::Option>& options, OptionUse use,
                 ezo::opt::AbstractLog* log = nullptr) {
  const bool set = use == OptionUse::kSet;
  if (options.empty()) {
    return;
  }
  const std::shared_ptr<ezo::attr::AbstractItemDict> items =
      solver.createAttribs(solver.getId(), nullptr);
  for (const kelRec::Option& option : options) {
    if (const auto attrib = definition.attribNamed(option.name)) {
      requirePluginEnabled(definition, *attrib, option);
      if (set) {
        log->writeLine("Option " + option.name +
                       " belongs to a plug-in that this host library does not provide; it is "
                       "ignored.");
      }
      continue;
    }
    if (!items || !items->has(std::string_view(option.name))) {
      throw OptionError("Unknown option " + quoted(option.name) + ".");
    }
    const std::string what = "option " + quoted(option.name);
    guarded(what,
            [&] { takeText(items->item(std::string_view(option.name)), option.value, what, set); });
  }
}

// Whether the item takes value: it would store it unchanged and the solver accepts it. Sets the
// value when it does; why the solver refused it goes to refusal.
template <typename T>
bool takes(ezo::attr::Item<T>& item, const T& value, std::string* refusal = nullptr) {
  const std::optional<T> stored = item.clampValue(value);
  if (!stored || *stored != value) {
    return false;
  }
  try {
    item.set(value, 0);
  } catch (const std::exception& e) {
    if (refusal != nullptr) {
      *refusal = e.what();
    }
    return false;
  }
  return true;
}

// A value the item takes: its default, else the value it holds.
template <typename T>
std::optional<T> knownValue(const ezo::attr::Item<T>& item) {
  try {
    return item.hasDefault() ? item.getDefault() : item.get(0);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string rangeText(const AcceptedRange<int>& range) {
  return "an integer from " + valueText(range.lower) + " to " + valueText(range.upper);
}

std::string rangeText(const AcceptedRange<double>& range) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (range.lower == -kInfinity) {
    return "a number of at most " + valueText(range.upper);
  }
  if (range.upper == kInfinity) {
    return "a number of at least " + valueText(range.lower);
  }
  return "a number from " + valueText(range.lower) + " to " + valueText(range.upper);
}

// The value set through the item on the started solver; a value it does not take is refused
// with the range it takes, in the option's own words.
template <typename T>
void requireTaken(const ezo::attr::BaseItem& handle, const kelRec::Option& option, const T& value) {
  const std::string what = "option " + quoted(option.name);
  ezo::attr::Item<T> item(handle);
  if (!item || !item.isSettable()) {
    throw OptionError("Cannot set " + what + ".");
  }
  std::string refusal;
  if (takes(item, value, &refusal)) {
    return;
  }
  const std::optional<T> known = knownValue(item);
  const auto range =
      known ? acceptedRange([&item](T other) { return takes(item, other); }, *known) : std::nullopt;
  if (range) {
    throw OptionError(option.name + "=" + option.value + ": out of range; " + option.name +
                      " takes " + rangeText(*range) + ".");
  }
  throw OptionError(refusal.empty()
                        ? "Value " + quoted(option.value) + " is out of range for " + what + "."
                        : "Cannot set " + what + ": " + refusal);
}

// Values set while checking are forgotten: the solver gets a fresh problem.
class ForgetsValues {
 public:
  explicit ForgetsValues(ezo::opt::AbstractSolver& solver) : solver_(solver) {}
  ~ForgetsValues() {
    try {
      solver_.clear();
    } catch (const std::exception&) {
      // The solve starts with a clear of its own, which reports the failure.
    }
  }
  ForgetsValues(const ForgetsValues&) = delete;
  ForgetsValues& operator=(const ForgetsValues&) = delete;

 private:
  ezo::opt::AbstractSolver& solver_;
};

// Whether the solver takes each value of the options that are its own: only the solver knows
// its ranges, and only a started solver tells, so it is started for this if it was not.
void checkValues(ezo::opt::AbstractSolver& solver, const LinkDef& definition,
                 const std::vector<kelRec::Option>& options) {
  std::vector<const kelRec::Option*> own;
  for (const kelRec::Option& option : options) {
    if (!definition.attribNamed(option.name)) {
      own.push_back(&option);
    }
  }
  if (own.empty()) {
    return;
  }
  if (!solver.isStarted()) {
    solver.start({}, {});
  }
  const ForgetsValues forgets(solver);
  const std::shared_ptr<ezo::attr::AbstractItemDict> items =
      solver.createAttribs(solver.getId(), nullptr);
  for (const kelRec::Option* option : own) {
    const ezo::attr::BaseItem handle = items->item(std::string_view(option->name));
    switch (handle.tag()) {
      case ezo::kIntType:
        requireTaken(handle, *option, *parseNumber<int>(option->value));
        break;
      case ezo::kDoubleType:
        requireTaken(handle, *option, *parseNumber<double>(option->value));
        break;
      default:
        break;
    }
  }
}

}  // namespace

void applyGenericAttributes(ezo::opt::AbstractSolver& solver, const kelRec& model) {
  const std::shared_ptr<ezo::attr::AbstractItemDict> set =
      solver.createAttribs(kGenericSet, nullptr);
  if (set && !model.name.empty()) {
    guarded("the model name", [&] { assign(set->item(kModelName), model.name, "the model name"); });
  }
  const kelRec::Limits& limits = model.limits;
  applyLimit(set, kIterationLimit, limits.iterationLimit, "the iteration limit");
  applyLimit(set, kNodeLimit, limits.nodeLimit, "the node limit");
  applyLimit(set, kTimeLimit, limits.timeLimit, "the time limit");
  applyLimit(set, kThreads, limits.threads, "the thread count");
  applyLimit(set, kRelativeGap, limits.relativeGap, "the relative gap");
  applyLimit(set, kAbsoluteGap, limits.absoluteGap, "the absolute gap");
  applyLimit(set, kCutoff, limits.cutoff, "the cutoff");
}

void applyOptions(ezo::opt::AbstractSolver& solver, const LinkDef& definition,
                  const std::vector<kelRec::Option>& options, ezo::opt::AbstractLog& log) {
  takeOptions(solver, definition, options, OptionUse::kSet, &log);
}

void checkOptions(ezo::opt::AbstractSolver& solver, const LinkDef& definition,
                  const std::vector<kelRec::Option>& options) {
  takeOptions(solver, definition, options, OptionUse::kCheckOnly);
  checkValues(solver, definition, options);
}

}  // namespace tovi
