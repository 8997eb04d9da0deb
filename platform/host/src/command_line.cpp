/*
 * Turns the host's argument list into a Request. The first argument that is not a flag names the
 * model file, and every later one must be a name=value option. Flags that take a value are looked
 * up in one static table, and each entry applies its value to the Request. Limit flags parse their
 * value as an integer or a number, check it against a FlagRange, and refuse it with an InputError
 * worded as an option's refusal would be. usage builds the -h text.
 */
#include "command_line.h"

#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "input_error.h"
#include "report.h"
#include "tovi/number_text.h"

namespace host {

namespace {

// Ends the refusal given when no model file is named.
constexpr std::string_view kHelpHint = "dvnhost -h tells how to run it";
// The width of the lines of -h.
constexpr std::size_t kHelpWidth = 90;

// Upper end of kAtLeastZero; FlagRange::text tests for it to say "at least" instead of giving a
// range.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// What a limit flag takes: integers or numbers, within the range the optimiser takes for the
// control it sets, told as the options' ranges are.
struct FlagRange {
  // Chooses both the parse type (long long or double) and the wording "an integer" or "a number".
  bool integer;
  double lower;
  double upper;

  // kAtLeastZero, for example, reads "a number of at least " followed by numberText(0); an integer
  // range always names both ends.
  std::string text() const {
    if (integer) {
      return "an integer from " + tovi::numberText(lower) + " to " + tovi::numberText(upper);
    }
    if (upper == kInfinity) {
      return "a number of at least " + tovi::numberText(lower);
    }
    return "a number from " + tovi::numberText(lower) + " to " + tovi::numberText(upper);
  }
};

constexpr FlagRange kAtLeastZero{false, 0.0, kInfinity};
// The upper end is int's maximum. Since the value is checked before limitFlag's static_cast, the
// cast only sees values from 0 to that maximum.
constexpr FlagRange kCount{true, 0.0, std::numeric_limits<int>::max()};
// A cutoff of -inf would cut off every solution of a minimisation and be no cutoff for a
// maximisation (inf the other way round); the sense is not known before the model is read, so
// only finite cutoffs are taken.
constexpr FlagRange kFinite{false, std::numeric_limits<double>::lowest(),
                            std::numeric_limits<double>::max()};

// Returns nullopt when the text is no number of T, which valueFor turns into "Bad value". Text
// that beyondType reports as beyond T is refused as out of range instead, and so is a parsed value
// outside the range.
template <typename T>
std::optional<double> valueIn(std::string_view flag, const std::string& text,
                              const FlagRange& range) {
  const std::optional<T> value = tovi::parseNumber<T>(text);
  if (!value && !tovi::beyondType<T>(text)) {
    return std::nullopt;
  }
  if (!value || static_cast<double>(*value) < range.lower ||
      static_cast<double>(*value) > range.upper) {
    throw InputError(std::string(flag) + " " + text + ": out of range; " + std::string(flag) +
                     " takes " + range.text() + ".");
  }
  return static_cast<double>(*value);
}

// The flag's value, refused in the words an option's value is refused in.
double valueFor(std::string_view flag, const std::string& text, const FlagRange& range) {
  // Integer ranges are parsed as long long, so "2.5" for --threads is a bad value rather than
  // being rounded.
  const std::optional<double> value =
      range.integer ? valueIn<long long>(flag, text, range) : valueIn<double>(flag, text, range);
  if (!value) {
    throw InputError("Bad value \"" + text + "\" for " + std::string(flag) + ": " +
                     (range.integer ? "an integer" : "a number") + " is expected.");
  }
  return *value;
}

// A flag that takes a value: what it does with the value.
struct Flag {
  std::string_view name;
  // Gets the flag's table name for its messages and the argument after the flag as its value.
  std::function<void(Request&, std::string_view flag, const std::string& value)> apply;
};

template <typename T>
Flag limitFlag(std::string_view name, std::optional<T> kelRec::Limits::*limit,
               const FlagRange& range) {
  // Captures the member pointer and the range by value, so the lambda stays valid after limitFlag
  // returns.
  return {name, [limit, range](Request& request, std::string_view flag, const std::string& value) {
            request.limits.*limit = static_cast<T>(valueFor(flag, value, range));
          }};
}

// The ranges are those of the controls the flags set: timeLimit, lpIterLimit, maxNode, threads,
// mipRelStop, mipAbsStop and mipAbsCutoff, the cutoff's without its infinite ends.
const std::vector<Flag>& flags() {
  // Built on the first call and then shared; findFlag walks it in this order.
  static const std::vector<Flag> table = {
      {"--solution", [](Request& r, auto, const std::string& v) { r.solutionPath = v; }},
      {"--library", [](Request& r, auto, const std::string& v) { r.libraryPath = v; }},
      limitFlag("--time-limit", &kelRec::Limits::timeLimit, kAtLeastZero),
      limitFlag("--iteration-limit", &kelRec::Limits::iterationLimit, kCount),
      limitFlag("--node-limit", &kelRec::Limits::nodeLimit, kCount),
      limitFlag("--threads", &kelRec::Limits::threads, kCount),
      limitFlag("--relative-gap", &kelRec::Limits::relativeGap, kAtLeastZero),
      limitFlag("--absolute-gap", &kelRec::Limits::absoluteGap, kAtLeastZero),
      limitFlag("--cutoff", &kelRec::Limits::cutoff, kFinite),
  };
  return table;
}

// Exact, case-sensitive match; returns nullptr for an unknown flag, which parseCommandLine
// refuses.
const Flag* findFlag(std::string_view name) {
  for (const Flag& flag : flags()) {
    if (flag.name == name) {
      return &flag;
    }
  }
  return nullptr;
}

// Splits at the first '=', so "a=b=c" gives name "a" and value "b=c". An empty value, as in "a=",
// is kept; an empty name, as in "=1", is refused.
kelRec::Option optionOf(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  if (equals == 0 || equals == std::string::npos) {
    throw InputError("Bad argument \"" + argument + "\": options are given as name=value.");
  }
  return {argument.substr(0, equals), argument.substr(equals + 1)};
}

}  // namespace

// Arguments are taken left to right, so an error in an earlier argument is thrown before a later
// -h is reached. A flag given twice keeps its last value.
Request parseCommandLine(const std::vector<std::string>& arguments) {
  Request request;
  bool haveModel = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Returns at once with only what was parsed so far, which is why the missing-model check below
    // does not apply to a help request.
    if (argument == "--help" || argument == "-h") {
      request.help = true;
      return request;
    }
    // Checked before the flag table because it takes no value.
    if (argument == "--all-values") {
      request.allValues = true;
    } else if (argument.starts_with("--")) {
      const Flag* flag = findFlag(argument);
      if (flag == nullptr) {
        throw InputError("Unknown flag \"" + argument + "\".");
      }
      // Without this check, arguments[++i] would read past the end of the vector.
      if (i + 1 == arguments.size()) {
        throw InputError("The flag " + argument + " needs a value.");
      }
      // Takes the next argument as the value even when it starts with "--": "--solution --cutoff"
      // sets the solution path to "--cutoff". The ++i keeps the value from being parsed again as
      // an argument.
      flag->apply(request, flag->name, arguments[++i]);
    } else if (!haveModel) {
      request.modelPath = argument;
      haveModel = true;
    } else {
      request.options.push_back(optionOf(argument));
    }
  }
  if (!haveModel) {
    throw InputError("No model file given; " + std::string(kHelpHint) + ".");
  }
  return request;
}

// The fixed lines are wrapped by hand. kHelpWidth is passed only to statusLegend, and the count of
// shown values comes from kShownValues.
std::string usage(const std::string& program) {
  return "Usage: " + program +
         " <model file (.mps, .mps.gz or .lp)> [name=value ...] [--solution <file>]\n"
         "       [--all-values] [--library <link library>] [--time-limit <seconds>]\n"
         "       [--iteration-limit <n>] [--node-limit <n>] [--threads <n>]\n"
         "       [--relative-gap <gap>] [--absolute-gap <gap>] [--cutoff <value>]\n"
         "\n"
         "Reads the model file, solves it through the link library (libdvnlink.so next to this\n"
         "program unless --library names another) and prints the solve log, the first " +
         std::to_string(kShownValues) +
         " non-zero\n"
         "primal values (--all-values prints them all), the statuses and the objective value;\n"
         "--solution writes every value to a file (a solve without values, infeasible or stopped\n"
         "before it found any, leaves the file as it was). The options, the limit flags and the\n"
         "--solution file are checked before the model is read.\n"
         "\n"
         "Options, as name=value, are the link's options, named without regard to case: the\n"
         "optimiser's controls (maxnode, miprelstop, presolve, ...), the nonlinear solver's\n"
         "(xslp_...), KNITRO's (knitro_...) and the link's own (solnpoolcapacity, solnpoolpop,\n"
         "loadmipsol, advbasis, rerun, writeprtsol, ...). An unknown name or a bad value stops\n"
         "the program before the solve.\n"
         "\n"
         "The optimiser here is a stand-in that solves with COIN-OR's Clp and Cbc. It honours\n"
         "timelimit, maxtime, soltimelimit, maxnode, lpiterlimit, miprelstop, mipabsstop,\n"
         "mipabscutoff, mipaddcutoff, miprelcutoff, presolve, defaultalg, heuremphasis and\n"
         "outputlog (and the flags above but --threads); it emulates the solution pool and the\n"
         "enumeration. Another control set away from its default is taken, with a warning that\n"
         "the engine ignores it.\n"
         "\n"
         "Statuses. The link's log ends with the optimiser's own two lines:\n"
         "\"--- XPRESS stop status: <text> (<n>)\", why it stopped: 0 normal, 1 time limit,\n"
         "2 ctrl+c, 3 node limit, 4 iteration limit, 5 gap sufficiently small, 6 solution limit,\n"
         "8 insufficient memory, 9 user interrupt, 10 completed without fully exploring the tree,\n"
         "13 numerical errors, 14 work limit, any other number unknown (this optimiser stops\n"
         "with 7 when it cannot solve the model);\n"
         "\"--- XPRESS sol status: <text> (<n>)\", what it has: 0 not available, 1 optimal,\n"
         "2 feasible, 3 infeasible, 4 unbounded.\n"
         "Then dvnhost prints the two the link hands to the host, made from those:\n" +
         statusLegend(kHelpWidth) +
         "\n"
         "Exit status: 0 the solve ran to an outcome, whatever it is; 1 bad input (command line,\n"
         "model file or option, or data the solver refused); 2 the link library failed; 3 the\n"
         "solver stopped without solving the model (an error, numerical errors, memory that ran\n"
         "out, or a model the engine cannot handle); 4 the --solution file cannot be written\n"
         "(refused before the model is read, or its write failed, as on a full disk: an existing\n"
         "file is kept). The last line says why.\n";
}

}  // namespace host
