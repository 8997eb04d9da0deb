// The host program on small model files, solving through the built libdvnlink.so loaded with
// dlopen. Expected optima come from Clp and Cbc run on the same files.
#include <gmock/gmock.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/link_library.h"
#include "kel_rec.h"
#include "model_reader.h"
#include "report.h"

namespace {

using ::testing::HasSubstr;

struct HostRun {
  int exitStatus = -1;
  std::string output;  // standard output and error together
};

// environment: assignments the program runs with, as the shell takes them before a command.
HostRun runHost(const std::string& arguments, const std::string& environment = "") {
  const std::string command =
      environment + " " + std::string(DVN_HOST_PROGRAM) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  HostRun run;
  if (pipe == nullptr) {
    return run;
  }
  std::array<char, 4096> buffer;
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
    run.output += buffer.data();
  }
  const int status = pclose(pipe);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Models of the repository by name; Debian's sample models by their full path.
std::string dataFile(const std::string& name) {
  return name.starts_with("/") ? name : std::string(DVN_TEST_DATA_DIR) + "/" + name;
}

const std::string kSamples = "/usr/share/coin/Data/Sample/";

// The value after "label" on the line that starts with it.
std::optional<std::string> lineValue(const std::string& output, const std::string& label) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(label)) {
      return line.substr(label.size());
    }
  }
  return std::nullopt;
}

struct SolveCase {
  std::string model;
  std::string arguments;
  std::string solveStatus;
  std::string solutionStatus;
  std::optional<double> objective;
  double tolerance = 1e-6;
};

TEST(HostProgram, SolvesEachModelToTheOptimumThePeerSolversFind) {
  const std::vector<SolveCase> cases = {
      {"ranged_lp.mps", "", "solution (0)", "optimal (0)", -16.0},
      {"free_names.mps", "", "solution (0)", "optimal (0)", 10.5},
      // cbc 2.10.8 aborts on mip_sos.mps with its default preprocessing ("Illegal index 4 in
      // OsiClpSolverInterface::setColLower"); cbc mip_sos.mps -preprocess off -solve: "Objective
      // value: -19.25000000", at ITEMS 3, PARTB 1.5, EXTRA 4, the optimum of the LP relaxation
      // ("Continuous objective value is -19.25"), which already meets the integrality, the set
      // and the semi-continuous bound, so it is the MIP's optimum.
      {"mip_sos.mps", "", "solution (0)", "optimal (0)", -19.25},
      {"semicont.mps", "", "solution (0)", "optimal (0)", 2.0},
      {"quadratic.mps", "", "solution (0)", "optimal (0)", 2.375, 1e-5},
      {"production.lp", "", "solution (0)", "optimal (0)", 24.5},
      // cbc semicont.lp -solve: "Objective value: 0.70000000".
      {"semicont.lp", "", "solution (0)", "optimal (0)", 0.7},
      {"production.lp", "maxnode=1000 MIPRELSTOP=0 --time-limit 60", "solution (0)", "optimal (0)",
       24.5},
      // Debian's COIN-OR samples; clp afiro.mps -solve: "Optimal objective -464.7531429",
      // cbc p0033.mps / lseu.mps / exmip1.mps -solve: "Objective value: 3089 / 1120 / 3.23684211".
      {kSamples + "afiro.mps", "", "solution (0)", "optimal (0)", -464.7531429, 1e-6},
      {kSamples + "p0033.mps", "", "solution (0)", "optimal (0)", 3089.0},
      {kSamples + "lseu.mps", "", "solution (0)", "optimal (0)", 1120.0},
      {kSamples + "exmip1.mps", "", "solution (0)", "optimal (0)", 3.23684211, 1e-6},
      // One node is not enough for lseu (cbc needs 24).
      {kSamples + "lseu.mps", "maxnode=1 MIPRELSTOP=0", "node limit (8)", "none", std::nullopt},
      {"infeasible.lp", "", "infeasible (1)", "none", std::nullopt},
      {"unbounded.lp", "", "unbounded (3)", "none", std::nullopt},
      // cbc mip_unbounded.mps -solve: "Problem is unbounded".
      {"engine/mip_unbounded.mps", "", "unbounded (3)", "none", std::nullopt},
      // Bounds that leave a column no value, rows that ask for an infinite activity; cbc
      // int_crossed.lp / binary_out_of_range.lp -solve: "Problem is infeasible", clp
      // row_infinite.mps / row_infinite_equal.mps -solve: "Primal infeasible".
      {"engine/int_crossed.lp", "", "infeasible (1)", "none", std::nullopt},
      {"engine/binary_out_of_range.lp", "", "infeasible (1)", "none", std::nullopt},
      {"engine/row_infinite.mps", "", "infeasible (1)", "none", std::nullopt},
      {"engine/row_infinite_equal.mps", "", "infeasible (1)", "none", std::nullopt},
      // Limits of a MIP search; market_split has a solution within its first second, and the
      // node limit ends a search that ignored the others long before it would end by itself.
      {"market_split.lp", "maxtime=-1 maxnode=200000", "time limit (7)", "feasible (6)",
       std::nullopt},
      {"market_split.lp", "maxtime=1 maxnode=200000", "time limit (7)", "feasible (6)",
       std::nullopt},
      {kSamples + "lseu.mps", "lpiterlimit=100 MIPRELSTOP=0", "iteration limit (6)", "none",
       std::nullopt},
      // Solutions enumerated: the link's settings for it leave nothing to warn about.
      {"production.lp", "solnpoolpop=2", "solution (0)", "optimal (0)", 24.5},
  };
  for (const SolveCase& c : cases) {
    const HostRun run = runHost(dataFile(c.model) + " " + c.arguments);
    SCOPED_TRACE(c.model + " " + c.arguments + "\n" + run.output);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr("does not honour")));
    EXPECT_EQ(lineValue(run.output, "Solve status: "), c.solveStatus);
    EXPECT_EQ(lineValue(run.output, "Solution status: "), c.solutionStatus);
    const std::optional<std::string> objective = lineValue(run.output, "Objective value: ");
    // A search stopped at a limit has a solution, whose value no peer program gives.
    ASSERT_EQ(objective.has_value(), c.objective.has_value() || c.solutionStatus == "feasible (6)");
    if (c.objective) {
      // Relative to the optimum's size, as the peer programs print it.
      EXPECT_NEAR(std::strtod(objective->c_str(), nullptr), *c.objective,
                  c.tolerance * std::max(1.0, std::abs(*c.objective)));
    }
  }
}

// The objective of the model file at the given values, by column name (absent columns are 0).
double objectiveAt(const kelRec& model, const std::map<std::string, double>& values) {
  std::vector<double> x(model.columns.size(), 0.0);
  for (std::size_t j = 0; j < x.size(); ++j) {
    const auto found = values.find(model.columns[j].name);
    x[j] = found == values.end() ? 0.0 : found->second;
  }
  double objective = model.objectiveConstant;
  for (std::size_t j = 0; j < model.objective.size(); ++j) {
    objective += model.objective[j] * x[j];
  }
  for (const kelRec::QuadraticTerm& term : model.quadraticObjective) {
    objective += term.value * x[static_cast<std::size_t>(term.first)] *
                 x[static_cast<std::size_t>(term.second)];
  }
  return objective;
}

// The "name = value" lines of the program's output.
std::map<std::string, double> printedValues(const std::string& output) {
  std::map<std::string, double> values;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find(" = ");
    if (equals != std::string::npos && line.find(' ') == equals) {
      values[line.substr(0, equals)] = std::strtod(line.c_str() + equals + 3, nullptr);
    }
  }
  return values;
}

// The primal values of the solution file's column lines ("name primal reduced-cost basis").
std::map<std::string, double> solutionFileValues(const std::string& path) {
  std::map<std::string, double> values;
  std::ifstream file(path);
  bool inColumns = false;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("Columns:")) {
      inColumns = true;
    } else if (line.empty()) {
      inColumns = false;
    } else if (inColumns) {
      std::istringstream fields(line);
      std::string name;
      double value = 0.0;
      fields >> name >> value;
      values[name] = value;
    }
  }
  return values;
}

struct ConsistencyCase {
  std::string model;
  std::string arguments;
};

// What the program prints must hang together: its primal values, on the terminal and in the
// solution file, give the objective value it prints, with a solution pool too.
TEST(HostProgram, ThePrintedValuesGiveThePrintedObjective) {
  const std::vector<ConsistencyCase> cases = {
      {kSamples + "lseu.mps", ""},
      {kSamples + "lseu.mps", "solnpoolcapacity=10"},
      {kSamples + "p0201.mps", ""},
      {kSamples + "p0201.mps", "solnpoolcapacity=10"},
      {kSamples + "p0033.mps", "solnpoolcapacity=5"},
      {"mip_sos.mps", "solnpoolcapacity=10"},
      {"production.lp", "solnpoolcapacity=10"},
      {"quadratic.mps", ""},
      {"ranged_lp.mps", "solnpoolcapacity=10"},
  };
  const std::string path = ::testing::TempDir() + "consistency.sol";
  for (const ConsistencyCase& c : cases) {
    const HostRun run = runHost(dataFile(c.model) + " " + c.arguments + " --solution " + path);
    SCOPED_TRACE(c.model + " " + c.arguments + "\n" + run.output);
    ASSERT_EQ(run.exitStatus, 0);
    const std::optional<std::string> printed = lineValue(run.output, "Objective value: ");
    ASSERT_TRUE(printed);
    const double objective = std::strtod(printed->c_str(), nullptr);
    const kelRec model = host::readModel(dataFile(c.model));
    const double tolerance = 1e-6 * std::max(1.0, std::abs(objective));
    EXPECT_NEAR(objectiveAt(model, printedValues(run.output)), objective, tolerance);
    EXPECT_NEAR(objectiveAt(model, solutionFileValues(path)), objective, tolerance);
  }
  std::remove(path.c_str());
}

TEST(HostProgram, PrintsTheSolveLogAndTheNonZeroPrimalValues) {
  const HostRun run = runHost(dataFile("ranged_lp.mps"));
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  // First what was read, as clp and cbc say it; last the time the run took.
  EXPECT_THAT(run.output, ::testing::StartsWith("Model RANGEDLP has 4 rows, 4 columns and 7 "
                                                "non-zeros\n"));
  EXPECT_THAT(run.output, ::testing::ContainsRegex("\nTotal time: [0-9]+\\.[0-9][0-9] seconds\n$"));
  EXPECT_THAT(run.output, HasSubstr("--- XPRESS stop status: normal (0)\n"));
  EXPECT_THAT(run.output, HasSubstr("--- XPRESS sol status: optimal (1)\n"));
  // Clp: X1 = 1, X2 = 1, X3 = 8, X4 = 0.
  EXPECT_THAT(run.output, HasSubstr("\nX1 = 1\nX2 = 1\nX3 = 8\n"));
  EXPECT_THAT(run.output, ::testing::Not(HasSubstr("X4 =")));
}

TEST(HostProgram, WritesTheFullSolutionToAFile) {
  const std::string path = ::testing::TempDir() + "ranged_lp.sol";
  const HostRun run = runHost(dataFile("ranged_lp.mps") + " --solution " + path);
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_THAT(text.str(), HasSubstr("Objective value: -16\n"));
  EXPECT_THAT(text.str(), HasSubstr("\nColumns: name, primal value, reduced cost, basis status\n"
                                    "X1 1 "));
  EXPECT_THAT(text.str(), HasSubstr("\nX3 8 "));
  EXPECT_THAT(text.str(), HasSubstr("\nRows: name, dual value, basis status\nLIM1 "));
  std::remove(path.c_str());
}

// The model as the program reads it, solved through the link with its rows' entries kept: the
// report and the solution file that solve gives.
struct KeptEntriesReport {
  std::string report;
  std::string solution;
};

KeptEntriesReport solveKeepingEntries(const e2e_test::LinkLibrary& library,
                                      const std::string& path) {
  kelRec model = host::readModel(path);
  EXPECT_EQ(model.rowEntries, kelRec::RowEntries::kKept);
  tovi::Link* link = nullptr;
  EXPECT_EQ(library.create(&link, nullptr, 0), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(library.readyAPI(link, &model), 0);
  EXPECT_EQ(library.callSolver(link), 0) << model.results.message;
  ::testing::internal::GetCapturedStdout();
  library.free(&link);
  std::ostringstream report;
  std::ostringstream solution;
  host::printReport(model, report);
  host::writeSolution(model, solution);
  return {report.str(), solution.str()};
}

// The program frees the rows' entries once the link loaded them: what it prints (objective,
// primal values) and writes (row duals and statuses too) is what the model gives with them kept.
TEST(HostProgram, FreeingTheLoadedRowEntriesLeavesTheReportAndTheSolutionFile) {
  const e2e_test::LinkLibrary library;
  ASSERT_TRUE(library.complete());
  const std::vector<std::string> models = {"ranged_lp.mps", "production.lp", "mip_sos.mps",
                                           kSamples + "p0033.mps", kSamples + "afiro.mps"};
  const std::string path = ::testing::TempDir() + "entries.sol";
  for (const std::string& model : models) {
    const HostRun run = runHost(dataFile(model) + " --solution " + path);
    SCOPED_TRACE(model + "\n" + run.output);
    ASSERT_EQ(run.exitStatus, 0);
    const KeptEntriesReport kept = solveKeepingEntries(library, dataFile(model));
    EXPECT_THAT(kept.report, HasSubstr("Objective value: "));
    EXPECT_THAT(run.output, HasSubstr(kept.report));
    std::ifstream file(path);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_THAT(written.str(), HasSubstr("\nRows: name, dual value, basis status\n"));
    EXPECT_EQ(written.str(), kept.solution);
  }
  std::remove(path.c_str());
}

// The optimiser loads its branch and bound (Cbc, Cgl, Osi) only for a model with discrete
// entities: the dynamic loader's own record of what it maps (LD_DEBUG=files) names none of them for
// an LP or a QP, and for a MIP the module that the optimiser library opens, with Cbc under it.
TEST(HostProgram, OnlyAMipLoadsTheBranchAndBoundLibraries) {
  struct LoadCase {
    std::string model;
    bool mip;
  };
  const std::vector<LoadCase> cases = {
      {kSamples + "afiro.mps", false},
      {"quadratic.mps", false},
      {kSamples + "p0033.mps", true},
      {"production.lp", true},
  };
  const std::vector<std::string> mipLibraries = {
      "file=libCbc.so", "file=libCgl.so", "file=libOsi.so", "file=libOsiClp.so", "libxprs_mip.so"};
  for (const LoadCase& c : cases) {
    const HostRun run = runHost(dataFile(c.model), "LD_DEBUG=files");
    SCOPED_TRACE(c.model);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(lineValue(run.output, "Solve status: "), "solution (0)");
    for (const std::string& library : mipLibraries)
      EXPECT_EQ(run.output.find(library) != std::string::npos, c.mip) << library;
    // The module comes through dlopen (whose caller ASan's interceptor hides), not as a
    // dependency of a library.
    EXPECT_EQ(run.output.find("/libxprs_mip.so [0];  dynamically loaded by") != std::string::npos,
              c.mip);
  }
}

// A model the solver cannot handle: the reason reaches the log as a warning, the statuses say that
// the run ended in an error, and the program's last line and exit status say it was not solved.
TEST(HostProgram, AModelTheSolverCannotSolveEndsWithTheReasonAndAStatusOfItsOwn) {
  const HostRun run = runHost(dataFile("engine/miqp.mps"));
  EXPECT_EQ(run.exitStatus, 3) << run.output;
  EXPECT_THAT(run.output,
              HasSubstr("The engine does not solve quadratic objectives with discrete entities.\n"
                        "--- XPRESS stop status: unknown (7)\n"
                        "--- XPRESS sol status: not available (0)\n"));
  EXPECT_EQ(lineValue(run.output, "Solve status: "), "unknown (13)");
  EXPECT_TRUE(run.output.ends_with("\ndvnhost: The model was not solved.\n")) << run.output;
}

// An option the solver leaves aside is named in one warning line; with no output the log holds
// only the program's model line and the link's status lines, and the run still solves.
TEST(HostProgram, IgnoredOptionsAreNamedAndOutputLogZeroSilencesTheSolver) {
  const HostRun warned = runHost(dataFile("production.lp") + " cutstrategy=2");
  EXPECT_EQ(warned.exitStatus, 0) << warned.output;
  EXPECT_THAT(warned.output,
              HasSubstr("The engine does not honour control cutStrategy (8138); its value 2 is "
                        "ignored.\n"));
  EXPECT_EQ(lineValue(warned.output, "Solve status: "), "solution (0)");

  const HostRun silent = runHost(dataFile("production.lp") + " outputlog=0 cutstrategy=2");
  EXPECT_EQ(silent.exitStatus, 0) << silent.output;
  EXPECT_TRUE(
      silent.output.starts_with("Model production has 5 rows, 5 columns and 13 non-zeros\n"
                                "--- XPRESS stop status: normal (0)\n"))
      << silent.output;
  EXPECT_EQ(lineValue(silent.output, "Solve status: "), "solution (0)");
}

// Ctrl+C during a long search stops it: the program reports the interruption and the best
// solution found so far, and ends normally. The time limit only keeps a failing run from hanging.
TEST(HostProgram, CtrlCDuringTheSearchStopsItWithTheBestSolutionSoFar) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const std::string model = dataFile("market_split.lp");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    dup2(output[1], STDERR_FILENO);
    close(output[0]);
    close(output[1]);
    execl(DVN_HOST_PROGRAM, DVN_HOST_PROGRAM, model.c_str(), "--time-limit", "120",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output[1]);
  std::unique_ptr<FILE, int (*)(FILE*)> lines(fdopen(output[0], "r"), fclose);
  ASSERT_TRUE(lines);
  std::string text;
  bool interrupted = false;
  std::array<char, 4096> buffer;
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), lines.get()) != nullptr) {
    text += buffer.data();
    // The search is under way once the root node is done.
    if (!interrupted && text.find("Cbc0010I") != std::string::npos) {
      kill(child, SIGINT);
      interrupted = true;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  SCOPED_TRACE(text);
  ASSERT_TRUE(interrupted);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_THAT(text, HasSubstr("--- XPRESS stop status: user interrupt (9)\n"));
  EXPECT_EQ(lineValue(text, "Solve status: "), "interrupted (14)");
  EXPECT_EQ(lineValue(text, "Solution status: "), "feasible (6)");
}

struct BadRun {
  std::string arguments;
  int exitStatus;
  std::string message;
};

TEST(HostProgram, BadInputEndsWithAOneLineMessageAndANonZeroStatus) {
  const std::vector<BadRun> cases = {
      {"", 1, "dvnhost: No model file given; dvnhost -h tells how to run it.\n"},
      {dataFile("no_such_model.mps"), 1, "dvnhost: Cannot open model file"},
      {dataFile("missing_end.lp"), 1, "the file does not end with the End keyword.\n"},
      {dataFile("garbage.mps"), 1, "Unknown image THIS IS NOT AN MPS FILE"},
      {dataFile("cone.mps"), 1, "the MPS reader would drop its CSECTION section at line 17"},
      {dataFile("nan_rhs.lp"), 1, "the lower bound of row \"need\" is NaN.\n"},
      {dataFile("ranged_lp.mps") + " nosuchoption=1", 1,
       "dvnhost: Unknown option \"nosuchoption\".\n"},
      {dataFile("ranged_lp.mps") + " maxnode=lots", 1,
       "dvnhost: Bad value \"lots\" for option \"maxnode\": an integer is expected.\n"},
      {dataFile("ranged_lp.mps") + " --library /no/such/libdvnlink.so", 2,
       "dvnhost: Cannot load the link library"},
      // Values outside an option's range, refused by the optimiser.
      {dataFile("ranged_lp.mps") + " outputlog=5", 1,
       "dvnhost: Cannot set option \"outputlog\": Xpress (32): Value 5 is out of range for "
       "control outputLog (8035), which takes values from 0 to 4. [Trace: XPRSsetintcontrol]\n"},
      {dataFile("ranged_lp.mps") + " outputlog=-1", 1,
       "Value -1 is out of range for control outputLog (8035)"},
      {dataFile("ranged_lp.mps") + " miprelstop=-1", 1,
       "Value -1 is out of range for control mipRelStop (7020), which takes values of at least "
       "0."},
  };
  for (const BadRun& bad : cases) {
    const HostRun run = runHost(bad.arguments);
    EXPECT_EQ(run.exitStatus, bad.exitStatus) << bad.arguments << "\n" << run.output;
    EXPECT_THAT(run.output, HasSubstr(bad.message)) << bad.arguments;
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr("Solve status:"))) << bad.arguments;
  }
}

}  // namespace
