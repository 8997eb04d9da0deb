#include "command_line.h"

#include <functional>
#include <string_view>

#include "input_error.h"
#include "report.h"
#include "tovi/number_text.h"

namespace host {

namespace {

constexpr std::string_view kHelpHint = "dvnhost -h tells how to run it";
// The width of the lines of -h.
constexpr std::size_t kHelpWidth = 90;

template <typename T>
T numberFor(std::string_view flag, const std::string& text) {
  const std::optional<T> value = tovi::parseNumber<T>(text);
  if (!value) {
    throw InputError("Bad value \"" + text + "\" for " + std::string(flag) + ".");
  }
  return *value;
}

// A flag that takes a value: what it does with the value.
struct Flag {
  std::string_view name;
  std::function<void(Request&, std::string_view flag, const std::string& value)> apply;
};

template <typename T>
Flag limitFlag(std::string_view name, std::optional<T> kelRec::Limits::*limit) {
  return {name, [limit](Request& request, std::string_view flag, const std::string& value) {
            request.limits.*limit = numberFor<T>(flag, value);
          }};
}

const std::vector<Flag>& flags() {
  static const std::vector<Flag> table = {
      {"--solution", [](Request& r, auto, const std::string& v) { r.solutionPath = v; }},
      {"--library", [](Request& r, auto, const std::string& v) { r.libraryPath = v; }},
      limitFlag("--time-limit", &kelRec::Limits::timeLimit),
      limitFlag("--iteration-limit", &kelRec::Limits::iterationLimit),
      limitFlag("--node-limit", &kelRec::Limits::nodeLimit),
      limitFlag("--threads", &kelRec::Limits::threads),
      limitFlag("--relative-gap", &kelRec::Limits::relativeGap),
      limitFlag("--absolute-gap", &kelRec::Limits::absoluteGap),
      limitFlag("--cutoff", &kelRec::Limits::cutoff),
  };
  return table;
}

const Flag* findFlag(std::string_view name) {
  for (const Flag& flag : flags()) {
    if (flag.name == name) {
      return &flag;
    }
  }
  return nullptr;
}

kelRec::Option optionOf(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  if (equals == 0 || equals == std::string::npos) {
    throw InputError("Bad argument \"" + argument + "\": options are given as name=value.");
  }
  return {argument.substr(0, equals), argument.substr(equals + 1)};
}

}  // namespace

Request parseCommandLine(const std::vector<std::string>& arguments) {
  Request request;
  bool haveModel = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      request.help = true;
      return request;
    }
    if (argument == "--all-values") {
      request.allValues = true;
    } else if (argument.starts_with("--")) {
      const Flag* flag = findFlag(argument);
      if (flag == nullptr) {
        throw InputError("Unknown flag \"" + argument + "\".");
      }
      if (i + 1 == arguments.size()) {
        throw InputError("The flag " + argument + " needs a value.");
      }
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
         "--solution writes every value to a file. The options and the --solution file are\n"
         "checked before the model is read.\n"
         "\n"
         "Options, as name=value, are the link's options, named without regard to case: the\n"
         "optimiser's controls (maxnode, miprelstop, presolve, ...), the nonlinear solver's\n"
         "(xslp_...), KNITRO's (knitro_...) and the link's own (solnpoolcapacity, solnpoolpop,\n"
         "loadmipsol, advbasis, rerun, writeprtsol, ...). An unknown name or a bad value stops\n"
         "the program before the solve.\n"
         "\n"
         "The optimiser here is a stand-in that solves with COIN-OR's Clp and Cbc. It honours\n"
         "timelimit, maxtime, soltimelimit, maxnode, lpiterlimit, miprelstop, mipabsstop,\n"
         "mipabscutoff, mipaddcutoff, miprelcutoff, presolve, defaultalg, heuremphasis,\n"
         "checktimeinterval and outputlog (and the flags above but --threads); it emulates the\n"
         "solution pool and the enumeration. Another control set away from its default is taken,\n"
         "with a warning that the engine ignores it.\n"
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
         "out, or a model the engine cannot handle): the last line says why.\n";
}

}  // namespace host
