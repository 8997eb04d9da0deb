// The stand-in host program: its command line and what it prints and writes after a solve.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "input_error.h"
#include "printable_text.h"
#include "report.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

MATCHER_P2(OptionIs, name, value, "") {
  return arg.name == name && arg.value == value;
}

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
  EXPECT_FALSE(request.limits.threads);
  EXPECT_FALSE(request.allValues);
  EXPECT_FALSE(request.help);
  // A switch takes no value: what follows is the next argument.
  const host::Request all = host::parseCommandLine({"--all-values", "model.mps", "maxnode=5"});
  EXPECT_TRUE(all.allValues);
  EXPECT_EQ(all.modelPath, "model.mps");
  EXPECT_THAT(all.options, ElementsAre(OptionIs("maxnode", "5")));
}

struct BadLine {
  std::vector<std::string> arguments;
  std::string message;
};

TEST(HostCommandLine, RefusesWhatItCannotTakeWithAMessage) {
  const std::vector<BadLine> cases = {
      {{}, "No model file given; dvnhost -h tells how to run it."},
      {{"--solution", "x.sol"}, "No model file given; dvnhost -h tells how to run it."},
      {{"m.mps", "maxnode"}, "Bad argument \"maxnode\": options are given as name=value."},
      {{"m.mps", "=5"}, "Bad argument \"=5\""},
      {{"m.mps", "--solution"}, "The flag --solution needs a value."},
      {{"m.mps", "--frobnicate", "1"}, "Unknown flag \"--frobnicate\"."},
      {{"m.mps", "--node-limit", "-3"}, "Bad value \"-3\" for --node-limit."},
      {{"m.mps", "--time-limit", "soon"}, "Bad value \"soon\" for --time-limit."},
      {{"m.mps", "--threads", "2.5"}, "Bad value \"2.5\" for --threads."},
  };
  for (const BadLine& bad : cases) {
    try {
      host::parseCommandLine(bad.arguments);
      ADD_FAILURE() << bad.message;
    } catch (const host::InputError& e) {
      EXPECT_THAT(e.what(), HasSubstr(bad.message));
    }
  }
}

TEST(HostCommandLine, HelpNeedsNoModelAndTellsStatusesOptionsAndWhatTheEngineHonours) {
  EXPECT_TRUE(host::parseCommandLine({"--help"}).help);
  EXPECT_TRUE(host::parseCommandLine({"m.mps", "-h"}).help);
  const std::string usage = host::usage("dvnhost");
  EXPECT_THAT(usage, HasSubstr("Usage: dvnhost <model file"));
  EXPECT_THAT(usage,
              HasSubstr("Exit status: 0 the solve ran to an outcome, whatever it is; 1 bad"));
  EXPECT_THAT(usage, HasSubstr("or data the solver refused); 2 the link library failed; 3 the\n"
                               "solver stopped without solving"));
  EXPECT_THAT(usage, HasSubstr("Options, as name=value, are the link's options"));
  EXPECT_THAT(usage, HasSubstr("COIN-OR's Clp and Cbc. It honours\ntimelimit, maxtime"));
  EXPECT_THAT(usage, HasSubstr("outputlog (and the flags above but --threads)"));
  EXPECT_THAT(usage, HasSubstr("the first 20 non-zero\nprimal values (--all-values prints them"));
  // Lines that fit a terminal, the generated status legend's too.
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 92u) << line;
  }
}

struct PrintableCase {
  std::string text;
  std::size_t limit;
  std::string shown;
};

TEST(HostPrintableText, EscapesWhatATerminalWouldActOnAndCutsLongTextShort) {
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

kelRec solvedModel() {
  kelRec model;
  model.columns = {{"x", 0, 4}, {"", 0, 4}, {"z", 0, 4}};
  model.rows = {{"cap", kelRec::RowSense::kLessEqual, 4, 0, {0, 1}, {1, 1}},
                {"", kelRec::RowSense::kFree, 0, 0, {2}, {1}}};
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
  EXPECT_EQ(host::kShownValues, 20u);
}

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

TEST(HostReport, NamesFromTheFileAreShownEscaped) {
  kelRec model = solvedModel();
  model.columns[0].name = "x\x1b[2J";
  std::ostringstream out;
  host::printReport(model, out);
  EXPECT_THAT(out.str(), ::testing::StartsWith("x\\x1b[2J = 1.5\n"));
}

TEST(HostReport, ModelSummaryAndTotalTime) {
  kelRec model = solvedModel();
  model.name = "small";
  EXPECT_EQ(host::modelSummary(model), "Model small has 2 rows, 3 columns and 3 non-zeros");
  EXPECT_EQ(host::totalTime(1.234), "Total time: 1.23 seconds");
}

TEST(HostReport, WithoutASolutionPrintsOnlyTheStatuses) {
  kelRec model = solvedModel();
  model.results = {};
  model.results.solveStatus = 1;
  std::ostringstream out;
  host::printReport(model, out);
  EXPECT_EQ(out.str(), "Solve status: infeasible (1)\nSolution status: none\n");
}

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
  model.results.primal = values;
  std::ostringstream report;
  host::printReport(model, report, host::kAllValues);
  std::ostringstream file;
  host::writeSolution(model, file);
  EXPECT_EQ(valuesOf(report.str(), " = "), values) << report.str();
  EXPECT_EQ(valuesOf(file.str(), " "), values) << file.str();
  EXPECT_THAT(report.str(), ::testing::StartsWith("v0 = 1000000000000001\nv1 = "
                                                  "0.30000000000000004\n"));
}

TEST(HostReport, StatusTexts) {
  EXPECT_EQ(host::solveStatusText(17), "no solution (17)");
  EXPECT_EQ(host::solveStatusText(14), "interrupted (14)");
  EXPECT_EQ(host::solveStatusText(4), "unknown (4)");
  EXPECT_EQ(host::solutionStatusText(6), "feasible (6)");
  EXPECT_EQ(host::solutionStatusText(1), "locally optimal (1)");
  EXPECT_EQ(host::solutionStatusText(std::nullopt), "none");
}

}  // namespace
