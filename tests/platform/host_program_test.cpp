// The stand-in host program: its command line, what it prints and writes after a solve, and the
// end of a run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line.h"
#include "input_error.h"
#include "link_library.h"
#include "printable_text.h"
#include "removed_on_signal.h"
#include "report.h"
#include "run_end.h"
#include "solution_file.h"
#include "support/host_rows.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Matches one parsed option by both its name and its value; inside ElementsAre this pins the count
// and the order of the options too, so an option that is dropped, added or reordered fails the
// test.
MATCHER_P2(OptionIs, name, value, "") {
  return arg.name == name && arg.value == value;
}

// Flags that take a value consume the next argument, so "out.sol", "2.5", "/opt/link.so" and "-4"
// never count as the model or as options; "-4" after --cutoff is read as a value, not as a flag.
// "empty=" is accepted and gives an empty value. Only the first plain argument is the model; the
// rest, in order, are name=value options.
TEST(HostCommandLine, TheFirstPlainArgumentIsTheModelAndTheRestAreOptions) {
  const host::Request request = host::parseCommandLine(
      {"model.mps", "maxnode=5", "--solution", "out.sol", "MIPRELSTOP=1e-3", "--time-limit", "2.5",
       "--node-limit", "10", "empty=", "--library", "/opt/link.so", "--cutoff", "-4"});
  EXPECT_EQ(request.modelPath, "model.mps");
  EXPECT_THAT(request.options, ElementsAre(OptionIs("maxnode", "5"), OptionIs("MIPRELSTOP", "1e-3"),
                                           OptionIs("empty", "")));
  EXPECT_EQ(request.solutionPath, "out.sol");
  EXPECT_EQ(request.libraryPath, "/opt/link.so");
  EXPECT_EQ(request.limits.timeLimit, 2.5);
  EXPECT_EQ(request.limits.nodeLimit, 10u);
  EXPECT_EQ(request.limits.cutoff, -4);
  // --threads was never given, so the limit stays unset.
  EXPECT_FALSE(request.limits.threads);
  EXPECT_FALSE(request.allValues);
  EXPECT_FALSE(request.help);
  // A switch takes no value: what follows is the next argument.
  const host::Request all = host::parseCommandLine({"--all-values", "model.mps", "maxnode=5"});
  EXPECT_TRUE(all.allValues);
  EXPECT_EQ(all.modelPath, "model.mps");
  EXPECT_THAT(all.options, ElementsAre(OptionIs("maxnode", "5")));
}

// One refused command line: its arguments and a text that the error message must contain.
struct BadLine {
  std::vector<std::string> arguments;
  std::string message;
};

// Messages are matched as substrings, so some cases give only the start: "=5" pins just the quoted
// argument, and "+Infinity" pins just the opening of the range message, which leaves the rest of
// the text free.
TEST(HostCommandLine, RefusesWhatItCannotTakeWithAMessage) {
  const std::vector<BadLine> cases = {
      {{}, "No model file given; dvnhost -h tells how to run it."},
      {{"--solution", "x.sol"}, "No model file given; dvnhost -h tells how to run it."},
      {{"m.mps", "maxnode"}, "Bad argument \"maxnode\": options are given as name=value."},
      {{"m.mps", "=5"}, "Bad argument \"=5\""},
      {{"m.mps", "--solution"}, "The flag --solution needs a value."},
      {{"m.mps", "--frobnicate", "1"}, "Unknown flag \"--frobnicate\"."},
      {{"m.mps", "--time-limit", "soon"},
       "Bad value \"soon\" for --time-limit: a number is expected."},
      {{"m.mps", "--threads", "2.5"}, "Bad value \"2.5\" for --threads: an integer is expected."},
      // Values outside what the flag sets takes, as an option's are refused.
      {{"m.mps", "--node-limit", "-3"},
       "--node-limit -3: out of range; --node-limit takes an integer from 0 to 2147483647."},
      {{"m.mps", "--iteration-limit", "99999999999999999999999"},
       "--iteration-limit 99999999999999999999999: out of range; --iteration-limit takes an "
       "integer from 0 to 2147483647."},
      {{"m.mps", "--time-limit", "-5"},
       "--time-limit -5: out of range; --time-limit takes a number of at least 0."},
      {{"m.mps", "--time-limit", "1e400"},
       "--time-limit 1e400: out of range; --time-limit takes a number of at least 0."},
      {{"m.mps", "--relative-gap", "-1e-9"},
       "--relative-gap -1e-9: out of range; --relative-gap takes a number of at least 0."},
      {{"m.mps", "--absolute-gap", "-1"},
       "--absolute-gap -1: out of range; --absolute-gap takes a number of at least 0."},
      // An infinite cutoff cuts off every solution for one sense and none for the other.
      {{"m.mps", "--cutoff", "-1e400"},
       "--cutoff -1e400: out of range; --cutoff takes a number from -1.7976931348623157e+308 to "
       "1.7976931348623157e+308."},
      {{"m.mps", "--cutoff", "-inf"},
       "--cutoff -inf: out of range; --cutoff takes a number from -1.7976931348623157e+308 to "
       "1.7976931348623157e+308."},
      {{"m.mps", "--cutoff", "+Infinity"}, "--cutoff +Infinity: out of range; --cutoff takes a"},
  };
  // Each case must throw InputError; any other exception type escapes the catch and fails the
  // test.
  for (const BadLine& bad : cases) {
    try {
      host::parseCommandLine(bad.arguments);
      // Reached only when parsing returned normally, which means a line that should be refused was
      // taken.
      ADD_FAILURE() << bad.message;
    } catch (const host::InputError& e) {
      EXPECT_THAT(e.what(), HasSubstr(bad.message));
    }
  }
}

// -h is honoured even after a model path, and --help alone needs no model, although an empty
// command line is refused. The usage fragments include their \n characters on purpose, so the
// exact places where lines wrap are part of what is checked.
TEST(HostCommandLine, HelpNeedsNoModelAndTellsStatusesOptionsAndWhatTheEngineHonours) {
  EXPECT_TRUE(host::parseCommandLine({"--help"}).help);
  EXPECT_TRUE(host::parseCommandLine({"m.mps", "-h"}).help);
  const std::string usage = host::usage("dvnhost");
  EXPECT_THAT(usage, HasSubstr("Usage: dvnhost <model file"));
  EXPECT_THAT(usage,
              HasSubstr("Exit status: 0 the solve ran to an outcome, whatever it is; 1 bad"));
  EXPECT_THAT(usage, HasSubstr("or data the solver refused); 2 the link library failed; 3 the\n"
                               "solver stopped without solving"));
  EXPECT_THAT(usage, HasSubstr("; 4 the --solution file cannot be written\n"));
  EXPECT_THAT(usage, HasSubstr("Options, as name=value, are the link's options"));
  EXPECT_THAT(usage, HasSubstr("COIN-OR's Clp and Cbc. It honours\ntimelimit, maxtime"));
  EXPECT_THAT(usage, HasSubstr("outputlog (and the flags above but --threads)"));
  EXPECT_THAT(usage, HasSubstr("the first 20 non-zero\nprimal values (--all-values prints them"));
  // The link has no option of the control that sets the check-time callback's interval.
  EXPECT_THAT(usage, ::testing::Not(HasSubstr("checktimeinterval")));
  // Lines that fit a terminal, the generated status legend's too.
  std::istringstream lines(usage);
  // Each line of the usage text, including the status legend that is built into it, is held to at
  // most 92 characters.
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 92u) << line;
  }
}

// Every control -h says the engine honours is an option the program takes.
TEST(HostCommandLine, TheControlsHelpSaysTheEngineHonoursAreOptions) {
  // Newlines become spaces first, so the list of controls can be found and split even where the
  // usage text wraps in the middle of it.
  std::string help = host::usage("dvnhost");
  std::replace(help.begin(), help.end(), '\n', ' ');
  const std::size_t from = help.find("It honours ");
  const std::size_t to = help.find(" (and the flags above", from);
  ASSERT_NE(to, std::string::npos) << help;
  // 11 is the length of "It honours ", so the list starts just after that phrase and ends before "
  // (and the flags above".
  std::string names = help.substr(from + 11, to - from - 11);
  std::replace(names.begin(), names.end(), ',', ' ');
  // Loads the real link library and opens a handle on it; checkOptions is given one option at a
  // time with the value "x".
  const host::LinkLibrary library(DVN_LINK_LIBRARY);
  host::LinkHandle link(library);
  std::istringstream words(names);
  int checked = 0;
  for (std::string name; words >> name;) {
    if (name != "and") {
      ++checked;
      // The expected message reports a bad value for that exact option name, so the test passes
      // only when the link knows the name and rejects the value.
      EXPECT_THAT(link.checkOptions({{name, "x"}}),
                  HasSubstr("Bad value \"x\" for option \"" + name + "\""));
    }
  }
  // Guards against the search above yielding an empty or cut-short list, which would make the loop
  // check almost nothing.
  EXPECT_GT(checked, 10);
}

// One call of printable: the input bytes, the limit on shown characters, and the expected output.
struct PrintableCase {
  std::string text;
  std::size_t limit;
  std::string shown;
};

// Bytes that are escaped appear as \xNN in lowercase hex, tabs included, and a backslash in the
// input is kept as it is. The limit counts output characters. For "ab\x01cd" with limit 4, "a" and
// "b" use 2, but the escaped \x01 would need 4 more, so the output stops at "ab..." instead of
// splitting the escape. When the text fits the limit exactly, as "abcd" with 4 does, no ellipsis
// is added.
TEST(HostPrintableText, EscapesWhatATerminalWouldActOnAndCutsLongTextShort) {
  // npos serves as "no limit" here.
  const std::size_t all = std::string::npos;
  const std::vector<PrintableCase> cases = {
      {"plain text, \\ and ~", all, "plain text, \\ and ~"},
      {"\x1b[2Jbell\x07\ttab\x7f", all, "\\x1b[2Jbell\\x07\\x09tab\\x7f"},
      // Well-formed UTF-8 stays; stray, overlong and surrogate bytes and C1 controls do not.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", all,
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xff\xfe\x9b", all, "\\xff\\xfe\\x9b"},
      {"\xc2\x9b"
       "2J",
       all, "\\xc2\\x9b2J"},
      {"\xc0\xaf \xed\xa0\x80 \xe2\x82", all, "\\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82"},
      // The limit counts characters as shown; a character is never split.
      {"abcdef", 4, "abcd..."},
      {"abcd", 4, "abcd"},
      {"ab\x01"
       "cd",
       4, "ab..."},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."},
  };
  for (const PrintableCase& c : cases) {
    EXPECT_EQ(host::printable(c.text, c.limit), c.shown) << c.shown;
  }
}

// A small solved model used by the report tests. Column 1 and row 1 have no name, and column 1's
// primal value is zero, so the report skips it. The rows hold 2 + 1 = 3 coefficients, which is the
// "3 non-zeros" in the summary. Every results vector has one entry per column or row, in the same
// order.
kelRec solvedModel() {
  kelRec model;
  model.columns = {{"x", 0, 4}, {"", 0, 4}, {"z", 0, 4}};
  setRows(model, {{"cap", kelRec::RowSense::kLessEqual, 4, 0, {0, 1}, {1, 1}},
                  {"", kelRec::RowSense::kFree, 0, 0, {2}, {1}}});
  model.results.solveStatus = 0;
  model.results.solutionStatus = 0;
  model.results.hasSolution = true;
  model.results.objectiveValue = -7.5;
  model.results.primal = {1.5, 0, -2};
  model.results.reducedCosts = {0, 1, 0};
  model.results.columnBasis = {kelRec::kBasic, kelRec::kAtLower, kelRec::kSuperBasic};
  model.results.duals = {-0.25, 0};
  model.results.rowBasis = {kelRec::kAtUpper, kelRec::kBasic};
  return model;
}

// Only non-zero primal values are printed, in column order: column 1, whose value is 0, gives no
// line.
TEST(HostReport, PrintsTheNonZeroPrimalValuesThenTheStatusesAndTheObjective) {
  std::ostringstream out;
  host::printReport(solvedModel(), out);
  EXPECT_EQ(out.str(),
            "x = 1.5\n"
            "z = -2\n"
            "Solve status: solution (0)\n"
            "Solution status: optimal (0)\n"
            "Objective value: -7.5\n");
}

// A limit on shown values, and the text the report must begin with under that limit.
struct ShownValuesCase {
  std::size_t shown;
  std::string values;
};

// Past the number shown, one line says how many more there are and how to get them all.
TEST(HostReport, ShowsAtMostTheValuesAskedForAndCountsTheRest) {
  kelRec model = solvedModel();
  model.columns.push_back({"w", 0, 4});
  model.results.primal.push_back(3);
  const std::string statuses = "Solve status: solution (0)\n";
  const std::vector<ShownValuesCase> cases = {
      {0,
       "... 3 more non-zero values: --all-values prints them all, --solution <file> writes every "
       "value to a file.\n"},
      {1, "x = 1.5\n... 2 more non-zero values: "},
      {2, "x = 1.5\nz = -2\n... 1 more non-zero values: "},
      {3, "x = 1.5\nz = -2\nw = 3\n" + statuses},
      {host::kAllValues, "x = 1.5\nz = -2\nw = 3\n" + statuses},
  };
  for (const ShownValuesCase& c : cases) {
    std::ostringstream out;
    host::printReport(model, out, c.shown);
    EXPECT_THAT(out.str(), ::testing::StartsWith(c.values)) << c.shown;
    EXPECT_THAT(out.str(), HasSubstr(statuses)) << c.shown;
    EXPECT_THAT(out.str(), ::testing::EndsWith("Objective value: -7.5\n")) << c.shown;
  }
  // With no limit given, printReport shows this default of 20.
  EXPECT_EQ(host::kShownValues, 20u);
}

// The solver's last message is trimmed of surrounding spaces and the trailing \r, and escaped like
// any other text. When the message is blank, as " " is, the text falls back to the solve status
// and says that the log gave no reason. Statuses 11 and 13 count as not solved; 0 does not.
TEST(HostReport, NotSolvedGivesTheSolversLastMessageOrTheSolveStatus) {
  kelRec::Results results;
  results.solveStatus = 13;
  results.lastSolverMessage = "  The engine cannot do this.\r";
  EXPECT_EQ(host::notSolvedText(results), "The model was not solved: The engine cannot do this.");
  results.lastSolverMessage = "Bad\x1b[2J";
  EXPECT_EQ(host::notSolvedText(results), "The model was not solved: Bad\\x1b[2J");
  // A run that ended on numerical errors was not solved either, and the engine's reason ends it.
  results.solveStatus = 11;
  results.lastSolverMessage = "Clp stopped on numerical difficulties.";
  EXPECT_TRUE(host::notSolved(results));
  EXPECT_EQ(host::notSolvedText(results),
            "The model was not solved: Clp stopped on numerical difficulties.");
  results.solveStatus = 0;
  EXPECT_FALSE(host::notSolved(results));
  results.lastSolverMessage = " ";
  results.solveStatus = 17;
  EXPECT_EQ(host::notSolvedText(results),
            "The model was not solved (solve status no solution (17)); the solver's log gave no "
            "reason.");
}

// Names read from the model file may hold terminal controls, so they go through the same escaping
// as printable before they are printed.
TEST(HostReport, NamesFromTheFileAreShownEscaped) {
  kelRec model = solvedModel();
  model.columns[0].name = "x\x1b[2J";
  std::ostringstream out;
  host::printReport(model, out);
  EXPECT_THAT(out.str(), ::testing::StartsWith("x\\x1b[2J = 1.5\n"));
}

// The summary counts rows, columns and coefficients (2, 3, 3 here). The total time is given to two
// decimals, so 1.234 prints as 1.23.
TEST(HostReport, ModelSummaryAndTotalTime) {
  kelRec model = solvedModel();
  model.name = "small";
  EXPECT_EQ(host::modelSummary(model), "Model small has 2 rows, 3 columns and 3 non-zeros");
  EXPECT_EQ(host::totalTime(1.234), "Total time: 1.23 seconds");
}

// Clearing the results leaves no solution, so the report has no value lines and no objective line;
// the solution status reads "none".
TEST(HostReport, WithoutASolutionPrintsOnlyTheStatuses) {
  kelRec model = solvedModel();
  model.results = {};
  model.results.solveStatus = 1;
  std::ostringstream out;
  host::printReport(model, out);
  EXPECT_EQ(out.str(), "Solve status: infeasible (1)\nSolution status: none\n");
}

// With the duals cleared, each row shows "-" where its dual would be. Unnamed entries take a
// generated name from their index: column 1 becomes C1 and row 1 becomes R1. Basis statuses are
// written as words.
TEST(HostReport, TheSolutionFileHoldsEveryValueAndMarksWhatIsMissing) {
  kelRec model = solvedModel();
  model.results.duals.clear();
  std::ostringstream out;
  host::writeSolution(model, out);
  EXPECT_EQ(out.str(),
            "Solve status: solution (0)\n"
            "Solution status: optimal (0)\n"
            "Objective value: -7.5\n"
            "\nColumns: name, primal value, reduced cost, basis status\n"
            "x 1.5 0 basic\n"
            "C1 0 1 lower\n"
            "z -2 0 superbasic\n"
            "\nRows: name, dual value, basis status\n"
            "cap - upper\n"
            "R1 - basic\n");
}

// The values of the columns named v0, v1, ...: after " = " on the terminal, after the name in the
// solution file.
std::vector<double> valuesOf(const std::string& text, const std::string& separator) {
  // Only lines that start with "v" and contain the separator are read. Status and header lines
  // start with other letters, so they are skipped. In the file, the separator " " is the first
  // space after the name.
  std::vector<double> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(separator);
    if (line.starts_with("v") && at != std::string::npos) {
      values.push_back(std::strtod(line.c_str() + at + separator.size(), nullptr));
    }
  }
  return values;
}

// Every value, on the terminal and in the file, reads back as the same double: no digit it needs
// is dropped (10^15 + 1 is not 10^15, 0.1 + 0.2 is not 0.3), whatever its size.
TEST(HostReport, EveryValueReadsBackAsTheSameDouble) {
  // These values need every significant digit, or sit at the extremes of double, from the largest
  // finite value down to the smallest denormal; a format with fixed precision would round or lose
  // at least one of them.
  const std::vector<double> values = {1000000000000001.0,
                                      0.1 + 0.2,
                                      1.0 / 3.0,
                                      -2.5e-300,
                                      1e20,
                                      123456789.12345679,
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min()};
  kelRec model = solvedModel();
  model.columns.clear();
  for (std::size_t j = 0; j < values.size(); ++j) {
    model.columns.push_back({"v" + std::to_string(j), 0, 0});
  }
  // Column names v0 through v7 line up with these values, so the order read back can be compared
  // element by element.
  model.results.primal = values;
  std::ostringstream report;
  host::printReport(model, report, host::kAllValues);
  std::ostringstream file;
  host::writeSolution(model, file);
  EXPECT_EQ(valuesOf(report.str(), " = "), values) << report.str();
  EXPECT_EQ(valuesOf(file.str(), " "), values) << file.str();
  // The shortest form that round-trips is expected: 1000000000000001 in full rather than in
  // exponent form, and 0.1 + 0.2 with all 17 significant digits.
  EXPECT_THAT(report.str(), ::testing::StartsWith("v0 = 1000000000000001\nv1 = "
                                                  "0.30000000000000004\n"));
}

TEST(HostReport, StatusTexts) {
  // The number is kept in parentheses after the word, and a status with no text of its own, such
  // as 4, is shown as "unknown".
  EXPECT_EQ(host::solveStatusText(17), "no solution (17)");
  EXPECT_EQ(host::solveStatusText(14), "interrupted (14)");
  EXPECT_EQ(host::solveStatusText(4), "unknown (4)");
  EXPECT_EQ(host::solutionStatusText(6), "feasible (6)");
  EXPECT_EQ(host::solutionStatusText(1), "locally optimal (1)");
  // With no solution status at all, the text is "none" and has no number.
  EXPECT_EQ(host::solutionStatusText(std::nullopt), "none");
}

// The legend names every solve status that ends a run not solved, and no other.
TEST(HostReport, TheLegendNamesEveryStatusOfAModelNotSolved) {
  // The list of not-solved statuses sits between the last "; " before the closing phrase and that
  // phrase. Splitting it on commas and spaces, then dropping "and", leaves the status numbers.
  const std::string legend = host::statusLegend(1000);
  const std::size_t end = legend.find(" mean that the model was not solved.");
  ASSERT_NE(end, std::string::npos) << legend;
  std::string named = legend.substr(legend.rfind("; ", end) + 2);
  // Cuts the copy down to end minus its start offset, which drops the closing phrase and
  // everything after it.
  named.resize(end - (legend.rfind("; ", end) + 2));
  std::replace(named.begin(), named.end(), ',', ' ');
  std::set<int> numbers;
  std::istringstream words(named);
  for (std::string word; words >> word;) {
    if (word != "and") {
      numbers.insert(std::stoi(word));
    }
  }
  // For statuses 0 to 31, notSolved must agree with the legend, so the legend and the logic cannot
  // drift apart.
  for (int status = 0; status < 32; ++status) {
    kelRec::Results results;
    results.solveStatus = status;
    EXPECT_EQ(host::notSolved(results), numbers.contains(status)) << status << ": " << named;
  }
}

// One way a run can stop short: the expected exit status and the single line written to the error
// stream.
struct StoppedCase {
  host::RunStopped stopped;
  int status;
  std::string lastLine;
};

// A run stopped short ends with one line that says why, after what was printed before it.
TEST(HostRunEnd, AStoppedRunEndsWithItsMessageOnOneLineAndItsStatus) {
  // stoppedBy maps each exception type to an exit status: InputError gives 1, LinkFailure or any
  // other runtime_error gives 2, bad_alloc gives 3 with the not-solved prefix, and
  // SolutionFileError gives 4. Line breaks in a message become spaces, so "Bad\noption\r." prints
  // as "Bad option .". Nothing goes to the output stream.
  const std::vector<StoppedCase> cases = {
      {host::stoppedBy(host::InputError("Bad\noption\r.")), 1, "dvnhost: Bad option .\n"},
      {host::stoppedBy(host::SolutionFileError("No solution file was written: full.")), 4,
       "dvnhost: No solution file was written: full.\n"},
      {host::stoppedBy(std::bad_alloc()), 3, "dvnhost: The model was not solved: Out of memory.\n"},
      {host::stoppedBy(host::LinkFailure("Cannot load.")), 2, "dvnhost: Cannot load.\n"},
      {host::stoppedBy(std::runtime_error("Broken.")), 2, "dvnhost: Broken.\n"},
      {host::notSolvedFor("Out of memory while reading the model."), 3,
       "dvnhost: The model was not solved: Out of memory while reading the model.\n"},
  };
  for (const StoppedCase& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(host::printRunEnd(c.stopped, out, err), c.status);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), c.lastLine);
  }
}

// A folder of the test's own for a solution file, removed with what it holds.
class HostRunEndFolder : public ::testing::Test {
 protected:
  // The pid in the folder name keeps test processes running side by side from sharing one folder;
  // the destructor removes the folder with whatever it holds.
  HostRunEndFolder() : folder_(::testing::TempDir() + "run_end_" + std::to_string(::getpid())) {
    std::filesystem::create_directories(folder_);
  }
  ~HostRunEndFolder() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

// The report, then the solution file, then the total time: the run's outcome, whatever it is.
TEST_F(HostRunEndFolder, ASolvedModelGetsTheReportTheSolutionFileAndTheTotalTime) {
  const kelRec model = solvedModel();
  // The second path is the model file's, which the solution file is given along with its own path.
  host::SolutionFile file(path("out.sol"), path("model.mps"));
  std::ostringstream out;
  std::ostringstream err;
  // SolveOutcome carries the model, the solution file (or null), how many values to show, and the
  // start time that the total time is measured from.
  const int status = host::printRunEnd(
      host::SolveOutcome{model, &file, host::kShownValues, std::chrono::steady_clock::now()}, out,
      err);
  EXPECT_EQ(status, host::kSolved);
  std::ostringstream report;
  host::printReport(model, report);
  EXPECT_THAT(out.str(), ::testing::StartsWith(report.str()));
  // The total time follows straight after the report, and since the start was just now, only its
  // format can be checked.
  EXPECT_THAT(out.str().substr(report.str().size()),
              ::testing::MatchesRegex("Total time: [0-9]+\\.[0-9][0-9] seconds\n"));
  EXPECT_EQ(err.str(), "");
  std::ostringstream solution;
  host::writeSolution(model, solution);
  std::ifstream written(path("out.sol"));
  // The written file must match writeSolution's output byte for byte.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), solution.str());
}

// A model not solved writes no solution file, and the reason ends the run after the total time.
TEST_F(HostRunEndFolder, AModelNotSolvedEndsWithTheReasonAfterTheTotalTime) {
  kelRec model = solvedModel();
  model.results = {};
  model.results.solveStatus = 13;
  model.results.lastSolverMessage = "The engine cannot do this";
  host::SolutionFile file(path("out.sol"), path("model.mps"));
  // The run is tried with no solution file and with one; only with one does the last line add that
  // no file was written.
  for (host::SolutionFile* asked : {static_cast<host::SolutionFile*>(nullptr), &file}) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = host::printRunEnd(
        host::SolveOutcome{model, asked, host::kShownValues, std::chrono::steady_clock::now()}, out,
        err);
    EXPECT_EQ(status, host::kNotSolved);
    EXPECT_THAT(out.str(), ::testing::MatchesRegex("Solve status: unknown \\(13\\)\n"
                                                   "Solution status: none\n"
                                                   "Total time: [0-9]+\\.[0-9][0-9] seconds\n"));
    EXPECT_EQ(err.str(), asked == nullptr
                             ? "dvnhost: The model was not solved: The engine cannot do this\n"
                             : "dvnhost: The model was not solved: The engine cannot do this. "
                               "No solution file was written.\n");
  }
  // Neither pass may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(path("out.sol")));
}

// Reads a whole file as text; a file that is missing reads as empty.
std::string textOf(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// One solve outcome, and whether it replaces the solution file.
struct OutcomeCase {
  std::optional<int> solveStatus;
  std::optional<int> solutionStatus;  // with values where set
  std::string notWritten;             // why the file was not written; empty: it was
};

// Only a solve with values replaces a solution file: infeasible, unbounded, or stopped by a limit
// or Ctrl+C before it found any, the run still ends well, leaves an existing file as it was and
// says on its last line that no file was written and why.
TEST_F(HostRunEndFolder, OnlyASolveWithValuesReplacesTheSolutionFile) {
  const std::string none = "the solve ended without a solution (solve status ";
  const std::vector<OutcomeCase> cases = {
      {1, std::nullopt, none + "infeasible (1))"},
      {3, std::nullopt, none + "unbounded (3))"},
      {6, std::nullopt, none + "iteration limit (6))"},
      {7, std::nullopt, none + "time limit (7))"},
      {14, std::nullopt, none + "interrupted (14))"},
      {7, 6, ""},
      {14, 6, ""},
      {0, 0, ""},
  };
  const std::string old = "an earlier run's solution\n";
  for (const OutcomeCase& c : cases) {
    for (const bool existed : {true, false}) {
      SCOPED_TRACE(std::to_string(*c.solveStatus) + (existed ? ", over a file" : ", new file"));
      std::filesystem::remove(path("out.sol"));
      if (existed) {
        std::ofstream(path("out.sol")) << old;
      }
      kelRec model = solvedModel();
      if (!c.solutionStatus) {
        // Without a solution status the results are cleared, so no values remain to write.
        model.results = {};
      }
      model.results.solveStatus = c.solveStatus;
      model.results.solutionStatus = c.solutionStatus;
      host::SolutionFile file(path("out.sol"), path("model.mps"));
      std::ostringstream out;
      std::ostringstream err;
      EXPECT_EQ(host::printRunEnd(host::SolveOutcome{model, &file, host::kShownValues,
                                                     std::chrono::steady_clock::now()},
                                  out, err),
                host::kSolved);
      EXPECT_THAT(out.str(), ::testing::HasSubstr("\nTotal time: "));
      if (c.notWritten.empty()) {
        EXPECT_EQ(err.str(), "");
        EXPECT_THAT(textOf(path("out.sol")), ::testing::StartsWith("Solve status: "));
        continue;
      }
      EXPECT_EQ(err.str(), "dvnhost: No solution file was written: " + c.notWritten + "." +
                               (existed ? " The existing file is unchanged." : "") + "\n");
      EXPECT_EQ(std::filesystem::exists(path("out.sol")), existed);
      // The contents are compared only when a file existed before; otherwise both sides are empty.
      EXPECT_EQ(existed ? textOf(path("out.sol")) : "", existed ? old : "");
    }
  }
}

// What can be known of the solution file before the model is read is checked then: a name that
// names nothing, a path to something that is not a regular file, however it is reached.
TEST_F(HostRunEndFolder, TheSolutionFileIsRefusedBeforeTheReadForWhatItIs) {
  // A pipe whose write end is reached through /proc/self/fd, both directly and through a symlink,
  // so the type check must follow the link to the pipe.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string pipeLink = "/proc/self/fd/" + std::to_string(ends[1]);
  std::filesystem::create_symlink(pipeLink, path("to_pipe.sol"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "the name is empty"},
      {pipeLink, "it is a pipe, not a regular file"},
      {path("to_pipe.sol"), "it is a pipe, not a regular file"},
      {"/dev/null", "it is a device, not a regular file"},
  };
  for (const auto& [name, reason] : cases) {
    try {
      host::SolutionFile file(name, path("model.mps"));
      ADD_FAILURE() << name;
    } catch (const host::InputError& e) {
      // The whole message must match, with the reason for each kind of target placed after the
      // quoted name.
      EXPECT_EQ(std::string(e.what()),
                "Cannot write the solution file \"" + name + "\": " + reason + ".");
    }
  }
  ::close(ends[0]);
  ::close(ends[1]);
}

// The refusal of a solution file as another user (nobody) sees it, or the empty text when it is
// taken. As root, a process of its own takes that user's identity first.
std::string refusalAsAnotherUser(const std::string& solution) {
  // Runs the check in a forked child, so the identity it takes cannot affect the test process. As
  // root, the child sets its group before its user, since once the user is dropped the group could
  // no longer be changed. When not root, the child keeps the caller's identity. The message goes
  // back through the pipe.
  int ends[2];
  if (::pipe(ends) != 0) {
    return "no pipe";
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    constexpr uid_t kNobody = 65534;
    std::string message;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      message = "cannot become nobody";
    } else {
      try {
        host::SolutionFile file(solution, "model.mps");
      } catch (const host::InputError& e) {
        message = e.what();
      }
    }
    (void)!::write(ends[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string message;
  char buffer[512];
  // The parent closed its copy of the write end first, so this loop ends at end of file once the
  // child exits.
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
    message.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  return message;
}

// The file is written beside its place and renamed over it: a folder that takes no new file, or
// one where only a file's owner may replace it, refuses before the read, naming the folder.
TEST_F(HostRunEndFolder, AFolderThatCannotTakeTheNewFileIsRefusedBeforeTheRead) {
  namespace fs = std::filesystem;
  const bool root = ::geteuid() == 0;
  // The folder's owner is the test user, and it is readable and searchable by others. Both the
  // file and the fixture folder are opened to all, so only the locked folder can be the cause of a
  // refusal. As root, the child becomes nobody, an "other" with no write permission here. When not
  // root, the owner's write bit is removed instead.
  fs::create_directories(path("locked"));
  std::ofstream(path("locked/old.sol")) << "old\n";
  fs::permissions(path("locked/old.sol"), fs::perms::all);
  fs::permissions(path("locked"), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  fs::permissions(path(""), fs::perms::all);
  if (!root) {
    fs::permissions(path("locked"), fs::perms::owner_write, fs::perm_options::remove);
  }
  EXPECT_EQ(refusalAsAnotherUser(path("locked/old.sol")),
            "Cannot write the solution file \"" + path("locked/old.sol") + "\": its folder \"" +
                path("locked") +
                "\" may not be written (Permission denied); the file is written beside its place "
                "and renamed over it, so its folder must take a new file.");
  // Write permission is restored so that the fixture's remove_all can empty the folder.
  fs::permissions(path("locked"), fs::perms::owner_all);
  if (!root) {
    GTEST_SKIP() << "a file of another user in a sticky folder needs root to be made";
  }
  // The folder takes new files from anyone, but it is sticky, so nobody may not replace root's
  // file; a new name in the same folder is taken, which gives the empty text.
  fs::create_directories(path("sticky"));
  std::ofstream(path("sticky/old.sol")) << "old\n";
  fs::permissions(path("sticky/old.sol"), fs::perms::all);
  fs::permissions(path("sticky"), fs::perms::all | fs::perms::sticky_bit);
  EXPECT_EQ(refusalAsAnotherUser(path("sticky/old.sol")),
            "Cannot write the solution file \"" + path("sticky/old.sol") +
                "\": it belongs to another user, and in its folder \"" + path("sticky") +
                "\" only its owner may replace it (the folder is sticky).");
  EXPECT_EQ(refusalAsAnotherUser(path("sticky/new.sol")), "");
}

// How a process that made a file under a name of its own and then got signal ended, and whether
// the file is still there.
struct SignalledMaker {
  int signal;
  bool renamed;  // the file had been renamed before the signal
  bool ignored;  // the process was started to ignore the signal
};

TEST_F(HostRunEndFolder, ASignalThatEndsTheProgramRemovesTheTemporaryFile) {
  // Each case runs in a forked child, which makes the temporary file through RemovedOnSignal,
  // renames it only if the case says so, and then raises the signal. Core dumps are switched off
  // because SIGQUIT's default action would write one. In the ignored case the signal is set to
  // SIG_IGN before RemovedOnSignal exists, and the test expects a normal exit that leaves the
  // temporary file in place.
  const std::vector<SignalledMaker> cases = {
      {SIGINT, false, false},  {SIGTERM, false, false}, {SIGHUP, false, false},
      {SIGQUIT, false, false}, {SIGTERM, true, false},  {SIGHUP, false, true},
  };
  for (const SignalledMaker& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.renamed ? " after the rename" : "") +
                 (c.ignored ? " ignored" : ""));
    const std::string temporary = path("out.sol.tmp");
    const std::string target = path("out.sol");
    std::filesystem::remove(temporary);
    std::filesystem::remove(target);
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      if (c.ignored) {
        ::signal(c.signal, SIG_IGN);
      }
      host::RemovedOnSignal removal;
      removal.make(temporary, [&] { return std::ofstream(temporary).good(); });
      if (c.renamed) {
        removal.move([&] { return ::rename(temporary.c_str(), target.c_str()) == 0; });
      }
      ::raise(c.signal);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status));
    } else {
      // Otherwise the child must end by that very signal, and the temporary file must be gone.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
    EXPECT_EQ(std::filesystem::exists(temporary), c.ignored);
    // The target exists only when the rename happened before the signal arrived.
    EXPECT_EQ(std::filesystem::exists(target), c.renamed);
  }
}

}  // namespace
