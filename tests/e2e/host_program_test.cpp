// The host program on small model files, solving through the built libdvnlink.so loaded with
// dlopen. Expected optima come from Clp and Cbc run on the same files.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "e2e/link_library.h"
#include "kel_rec.h"
#include "link_library.h"
#include "model_reader.h"
#include "report.h"
#include "support/cover_model.h"
#include "support/host_rows.h"
#include "tovi/link.h"
#include "tovi/result_code.h"
#include "xprs_testapi.h"

namespace {

using ::testing::HasSubstr;

struct HostRun {
  int exitStatus = -1;
  std::string output;  // standard output and error together
};

// What a command started with popen prints, and its exit status once it ends.
HostRun finishCommand(FILE* pipe) {
  HostRun run;
  std::array<char, 4096> buffer;
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
    run.output += buffer.data();
  }
  const int status = pclose(pipe);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A shell command's standard output and error, and its exit status.
HostRun runCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  return pipe != nullptr ? finishCommand(pipe) : HostRun{};
}

// environment: assignments the program runs with, as the shell takes them before a command.
HostRun runHost(const std::string& arguments, const std::string& environment = "") {
  return runCommand(environment + " " + std::string(DVN_HOST_PROGRAM) + " " + arguments + " 2>&1");
}

// Models of the repository by name; Debian's sample models by their full path.
std::string dataFile(const std::string& name) {
  return name.starts_with("/") ? name : std::string(DVN_TEST_DATA_DIR) + "/" + name;
}

const std::string kSamples = "/usr/share/coin/Data/Sample/";

// A file name of this process in the temporary folder, which other test runs share.
std::string tempPath(const std::string& name) {
  return ::testing::TempDir() + "dvnhost-" + std::to_string(getpid()) + "-" + name;
}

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
      // One node is not enough to prove lseu's optimum (cbc needs 24); the root's heuristics find
      // a solution, as cbc -maxN 1 -solve does ("Stopped on node limit", objective 1136).
      {kSamples + "lseu.mps", "maxnode=1 MIPRELSTOP=0", "node limit (8)", "feasible (6)",
       std::nullopt},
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
      // Verdicts by construction where Clp's are wrong or unproved: a feasible point (y = -12)
      // and a ray (x) that clp's presolve calls unbounded and clp -presolve off infeasible; a
      // row without entries that asks for 5 beside a column without an upper bound ("infeasible
      // AND unbounded???", then "Primal infeasible" from clp).
      {"engine/lp_unbounded_free_below.lp", "", "unbounded (3)", "none", std::nullopt},
      {"engine/lp_unbounded_free_below.lp", "presolve=0", "unbounded (3)", "none", std::nullopt},
      {"engine/lp_empty_row.mps", "", "infeasible (1)", "none", std::nullopt},
      // Limits of a MIP search; market_split has a solution within its first second, and the
      // node limit ends a search that ignored the others long before it would end by itself.
      {"market_split.lp", "maxtime=-1 maxnode=200000", "time limit (7)", "feasible (6)",
       std::nullopt},
      {"market_split.lp", "maxtime=1 maxnode=200000", "time limit (7)", "feasible (6)",
       std::nullopt},
      // The root's feasibility pump finds a solution before the limit, as cbc's does (1136).
      {kSamples + "lseu.mps", "lpiterlimit=100 MIPRELSTOP=0", "iteration limit (6)", "feasible (6)",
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
// solution file, give the objective value it prints, with a solution pool too (all of them
// printed).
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
  const std::string path = tempPath("consistency.sol");
  for (const ConsistencyCase& c : cases) {
    const HostRun run =
        runHost(dataFile(c.model) + " " + c.arguments + " --all-values --solution " + path);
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

std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(HostProgram, WritesTheFullSolutionToAFile) {
  const std::string path = tempPath("ranged_lp.sol");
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

// Ranged supply rows at their upper bound, at their lower bound and between; clp
// ranged_transport.mps -solve -printingOptions all -solution sol gives the duals (S0 -2, S1 7,
// S2 5, S3 0, S4 0) and the activities that place each row.
TEST(HostProgram, RangedRowsGetTheDualsAndBasisStatusesClpGivesThem) {
  const std::string path = tempPath("ranged_transport.sol");
  const HostRun run = runHost(dataFile("engine/ranged_transport.mps") + " --solution " + path);
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  const std::string text = fileText(path);
  EXPECT_THAT(text, HasSubstr("Objective value: 711\n"));
  EXPECT_THAT(text, HasSubstr("\nRows: name, dual value, basis status\nS0 -2 upper\nS1 7 "
                              "lower\nS2 5 lower\nS3 0 basic\nS4 0 basic\n"));
  std::remove(path.c_str());
}

// The model as the program reads it, solved through the link with its columns and rows kept or
// freed after the load as asked: the model left and the report and solution file that solve gives.
struct LinkSolve {
  kelRec model;
  std::string report;
  std::string solution;
};

LinkSolve solveThroughLink(const e2e_test::LinkLibrary& library, const std::string& path,
                           kelRec::LoadedData asked) {
  LinkSolve solved{host::readModel(path), {}, {}};
  kelRec& model = solved.model;
  EXPECT_EQ(model.loadedData, kelRec::LoadedData::kKept);
  model.loadedData = asked;
  tovi::Link* link = nullptr;
  EXPECT_EQ(library.create(&link, nullptr, 0), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(library.readyAPI(link, &model), 0);
  EXPECT_EQ(library.callSolver(link), 0) << model.results.message;
  ::testing::internal::GetCapturedStdout();
  library.free(&link);
  std::ostringstream report;
  std::ostringstream solution;
  host::printReport(model, report, host::kAllValues);
  host::writeSolution(model, solution);
  solved.report = report.str();
  solved.solution = solution.str();
  return solved;
}

// The program frees the columns and rows once the link loaded them: what it prints (objective,
// primal values) and writes (row duals and statuses too) is what the model gives with them kept.
TEST(HostProgram, FreeingTheLoadedRowEntriesLeavesTheReportAndTheSolutionFile) {
  const e2e_test::LinkLibrary library;
  ASSERT_TRUE(library.complete());
  const std::vector<std::string> models = {"ranged_lp.mps", "production.lp", "mip_sos.mps",
                                           kSamples + "p0033.mps", kSamples + "afiro.mps"};
  const std::string path = tempPath("entries.sol");
  for (const std::string& model : models) {
    const HostRun run = runHost(dataFile(model) + " --all-values --solution " + path);
    SCOPED_TRACE(model + "\n" + run.output);
    ASSERT_EQ(run.exitStatus, 0);
    const LinkSolve kept = solveThroughLink(library, dataFile(model), kelRec::LoadedData::kKept);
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

// Freed after the load, the columns and rows hold no memory during the solve and after it, and
// the names that replace them give the same report and solution file, names, values and duals,
// as the model kept whole: for an LP with ranged rows, a QP, MIPs whose pool the objective sorts.
TEST(HostProgram, FreedColumnsAndRowsHoldNoMemoryAndLeaveTheSameReportAndSolution) {
  const e2e_test::LinkLibrary library;
  ASSERT_TRUE(library.complete());
  const std::vector<std::string> models = {
      "ranged_lp.mps",  "quadratic.mps",        "production.lp",        "mip_sos.mps",
      "free_names.mps", kSamples + "p0033.mps", kSamples + "afiro.mps", kSamples + "lseu.mps"};
  for (const std::string& model : models) {
    SCOPED_TRACE(model);
    const LinkSolve kept = solveThroughLink(library, dataFile(model), kelRec::LoadedData::kKept);
    const LinkSolve freed =
        solveThroughLink(library, dataFile(model), kelRec::LoadedData::kFreeAfterLoad);
    EXPECT_EQ(freed.model.loadedData, kelRec::LoadedData::kFreed);
    EXPECT_EQ(freed.model.columns.capacity(), 0U);
    EXPECT_EQ(freed.model.rows.capacity(), 0U);
    EXPECT_EQ(freed.model.columnCount(), kept.model.columns.size());
    EXPECT_EQ(freed.model.rowCount(), kept.model.rows.size());
    EXPECT_THAT(kept.solution, HasSubstr("\nRows: name, dual value, basis status\n"));
    EXPECT_EQ(freed.report, kept.report);
    EXPECT_EQ(freed.solution, kept.solution);
  }
}

// The loader's record (LD_DEBUG=files) of the process that printed a line: its number, or none.
std::optional<std::string> loaderProcess(const std::string& line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t first = line.find_first_not_of(' ');
  const std::string number = line.substr(first, colon - first);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return number;
}

// The host's process never maps branch and bound (Cbc, Cgl, Osi) or the MIP module: Cbc's search
// runs in the optimiser's method worker, which loads them only for a model with discrete entities.
// The dynamic loader's own record of what each process maps (LD_DEBUG=files, the worker's passed
// on through the log) names none of them in the host's process (the one that loaded the link), and
// in the worker's for a MIP only.
TEST(HostProgram, OnlyTheWorkerOfAMipLoadsTheBranchAndBoundLibraries) {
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
    std::istringstream lines(run.output);
    std::string line;
    std::optional<std::string> host;
    std::map<std::string, bool> inHost, inWorker;
    while (std::getline(lines, line)) {
      const std::optional<std::string> process = loaderProcess(line);
      if (!process) {
        continue;
      }
      if (!host && line.find("libdvnlink.so [0];  dynamically loaded by") != std::string::npos) {
        host = process;
      }
      for (const std::string& library : mipLibraries) {
        if (line.find(library) != std::string::npos) {
          (process == host ? inHost : inWorker)[library] = true;
        }
      }
    }
    ASSERT_TRUE(host) << run.output;
    for (const std::string& library : mipLibraries) {
      EXPECT_FALSE(inHost[library]) << library;
      EXPECT_EQ(inWorker[library], c.mip) << library;
    }
  }
}

// A model the solver cannot handle: the reason reaches the log as a warning, the statuses say that
// the run ended in an error, and the program's last line repeats the reason and its exit status
// says it was not solved.
TEST(HostProgram, AModelTheSolverCannotSolveEndsWithTheReasonAndAStatusOfItsOwn) {
  const HostRun run = runHost(dataFile("engine/miqp.mps"));
  EXPECT_EQ(run.exitStatus, 3) << run.output;
  EXPECT_THAT(run.output,
              HasSubstr("The engine does not solve quadratic objectives with discrete entities.\n"
                        "--- XPRESS stop status: unknown (7)\n"
                        "--- XPRESS sol status: not available (0)\n"));
  EXPECT_EQ(lineValue(run.output, "Solve status: "), "unknown (13)");
  EXPECT_TRUE(
      run.output.ends_with("\ndvnhost: The model was not solved: The engine does not solve "
                           "quadratic objectives with discrete entities.\n"))
      << run.output;
}

// min x^2 + y^2 + z^2 + 1.8 (xy + yz + xz) subject to x + y + z >= 3: convex (Q's eigenvalues 5.6,
// 0.2 and 0.2), optimal at x = y = z = 1 with 8.4 by symmetry (the gradient, 5.6 for each column,
// is the row's dual times its coefficients). Q's rows are not dominant, so the convexity test
// factorises it.
kelRec convexQp() {
  kelRec model;
  for (const char* name : {"x", "y", "z"}) {
    model.columns.push_back({name, -10.0, 10.0, kelRec::ColumnType::kContinuous});
  }
  addRow(model, {"total", kelRec::RowSense::kGreaterEqual, 3.0, 0.0, {0, 1, 2}, {1, 1, 1}});
  model.quadraticObjective = {{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, 1.0},
                              {0, 1, 1.8}, {1, 2, 1.8}, {0, 2, 1.8}};
  return model;
}

// Where the convexity test's budget (here made too small for any factor) leaves Q's convexity
// unsettled, the optimum found is told to the host as locally optimal, from the optimiser's
// attributes through the link to the program's status line.
TEST(HostProgram, AnOptimumWithoutTheConvexityCertificateIsReportedLocallyOptimal) {
  const e2e_test::LinkLibrary library;
  ASSERT_TRUE(library.complete()) << dlerror();
  tovi::Link* link = nullptr;
  ASSERT_EQ(library.create(&link, nullptr, 0), 0);
  kelRec model = convexQp();
  EXPECT_EQ(library.readyAPI(link, &model), tovi::kOk) << model.results.message;
  xprs_test::limitConvexityTest(1, 1e10);
  ::testing::internal::CaptureStdout();  // the solve log
  EXPECT_EQ(library.callSolver(link), tovi::kOk) << model.results.message;
  const std::string log = ::testing::internal::GetCapturedStdout();
  xprs_test::limitConvexityTest(0, 0.0);  // the default budget again
  library.free(&link);
  EXPECT_THAT(log, HasSubstr("The convexity of the quadratic objective was not established"));
  std::ostringstream report;
  host::printReport(model, report);
  EXPECT_THAT(report.str(),
              HasSubstr("Solve status: solution (0)\nSolution status: locally optimal (1)\n"));
  ASSERT_TRUE(model.results.objectiveValue);
  EXPECT_NEAR(*model.results.objectiveValue, 8.4, 1e-6);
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

// A run that gets a signal once its output holds a text: the output and how it ended.
struct SignalledRun {
  std::string output;
  bool signalSent = false;
  int waitStatus = 0;
};

SignalledRun runAndSignal(const std::vector<std::string>& arguments, const std::string& trigger,
                          int signal) {
  SignalledRun run;
  int output[2];
  if (pipe(output) != 0) {
    return run;
  }
  std::vector<char*> argv = {const_cast<char*>(DVN_HOST_PROGRAM)};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    dup2(output[1], STDERR_FILENO);
    close(output[0]);
    close(output[1]);
    execv(DVN_HOST_PROGRAM, argv.data());
    _exit(127);
  }
  close(output[1]);
  std::unique_ptr<FILE, int (*)(FILE*)> lines(fdopen(output[0], "r"), fclose);
  std::array<char, 4096> buffer;
  while (lines && fgets(buffer.data(), static_cast<int>(buffer.size()), lines.get()) != nullptr) {
    run.output += buffer.data();
    if (!run.signalSent && run.output.find(trigger) != std::string::npos) {
      kill(child, signal);
      run.signalSent = true;
    }
  }
  waitpid(child, &run.waitStatus, 0);
  return run;
}

// Ctrl+C during a long search stops it: the program reports the interruption and the best
// solution found so far, and ends normally. The time limit only keeps a failing run from hanging.
TEST(HostProgram, CtrlCDuringTheSearchStopsItWithTheBestSolutionSoFar) {
  // The search is under way once the root node is done.
  const SignalledRun run =
      runAndSignal({dataFile("market_split.lp"), "--time-limit", "120"}, "Cbc0010I", SIGINT);
  SCOPED_TRACE(run.output);
  ASSERT_TRUE(run.signalSent);
  ASSERT_TRUE(WIFEXITED(run.waitStatus));
  EXPECT_EQ(WEXITSTATUS(run.waitStatus), 0);
  EXPECT_THAT(run.output, HasSubstr("--- XPRESS stop status: user interrupt (9)\n"));
  EXPECT_EQ(lineValue(run.output, "Solve status: "), "interrupted (14)");
  EXPECT_EQ(lineValue(run.output, "Solution status: "), "feasible (6)");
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
      // Values outside an option's range, in the option's own words and with its range.
      {dataFile("ranged_lp.mps") + " outputlog=5", 1,
       "dvnhost: outputlog=5: out of range; outputlog takes an integer from 0 to 4.\n"},
      {dataFile("ranged_lp.mps") + " OutputLog=-1", 1,
       "dvnhost: OutputLog=-1: out of range; OutputLog takes an integer from 0 to 4.\n"},
      {dataFile("ranged_lp.mps") + " miprelstop=-1", 1,
       "dvnhost: miprelstop=-1: out of range; miprelstop takes a number of at least 0.\n"},
      {dataFile("ranged_lp.mps") + " heurdiverandomize=1.5", 1,
       "dvnhost: heurdiverandomize=1.5: out of range; heurdiverandomize takes a number from 0 "
       "to 1.\n"},
      {dataFile("ranged_lp.mps") + " barobjscale=-1.5", 1,
       "dvnhost: barobjscale=-1.5: out of range; barobjscale takes a number of at least -1.\n"},
      // A link option's range is the link's own.
      {dataFile("ranged_lp.mps") + " solnpoolpop=3", 1,
       "dvnhost: solnpoolpop=3: out of range; solnpoolpop takes an integer from 1 to 2.\n"},
  };
  for (const BadRun& bad : cases) {
    const HostRun run = runHost(bad.arguments);
    EXPECT_EQ(run.exitStatus, bad.exitStatus) << bad.arguments << "\n" << run.output;
    EXPECT_THAT(run.output, HasSubstr(bad.message)) << bad.arguments;
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr("Solve status:"))) << bad.arguments;
  }
}

// A run as the terminal shows it: the exit status, texts that appear in this order, texts that
// must not appear, and how the output ends.
struct TerminalRun {
  std::string arguments;
  int exitStatus;
  std::vector<std::string> inOrder;
  std::vector<std::string> absent;
  std::string lastLine;  // a prefix of the last line; empty: not checked
};

// The first of the texts that the output does not hold after the ones before it.
std::optional<std::string> firstMissing(const std::string& output,
                                        const std::vector<std::string>& texts) {
  std::size_t from = 0;
  for (const std::string& text : texts) {
    const std::size_t at = output.find(text, from);
    if (at == std::string::npos) {
      return text;
    }
    from = at + text.size();
  }
  return std::nullopt;
}

std::string lastLineOf(const std::string& output) {
  const std::size_t end = output.ends_with('\n') ? output.size() - 1 : output.size();
  const std::size_t start = output.rfind('\n', end == 0 ? 0 : end - 1);
  return output.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Memory that runs out ends every run alike, wherever it strikes: not solved (exit status 3), as
// the optimiser stops for it (stop status 8), with the reason on the last line. The address space
// is limited in steps from below what the program needs to start up to about what the whole run
// needs, so that it runs out while reading, while loading and while solving on any machine. The
// runs go side by side.
TEST(HostProgram, MemoryThatRunsOutEndsTheRunNotSolvedWithTheReasonWhereverItStrikes) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
  }
  const std::string model = tempPath("cover.mps");
  support::writeCoverModel(model, 20000);
  std::vector<std::pair<int, FILE*>> runs;
  for (int limitMiB = 16; limitMiB <= 36; ++limitMiB) {
    const std::string command = "ulimit -v " + std::to_string(limitMiB * 1024) + " && " +
                                std::string(DVN_HOST_PROGRAM) + " " + model + " 2>&1";
    runs.emplace_back(limitMiB, popen(command.c_str(), "r"));
  }
  const std::string outOfMemory = "dvnhost: The model was not solved: Out of memory while ";
  std::map<std::string, int> phases;
  bool started = false;
  for (const auto& [limitMiB, pipe] : runs) {
    ASSERT_NE(pipe, nullptr);
    const HostRun run = finishCommand(pipe);
    SCOPED_TRACE(std::to_string(limitMiB) + " MiB\n" + run.output);
    const std::string last = lastLineOf(run.output);
    // Below some size the program cannot even start: the system says so, not the program.
    started = started || run.output.starts_with("dvnhost: ") ||
              run.output.find("\ndvnhost: ") != std::string::npos;
    if (!started) {
      continue;
    }
    if (last.starts_with(outOfMemory)) {
      EXPECT_EQ(run.exitStatus, 3);
      ++phases[last.substr(outOfMemory.size())];
    } else if (run.exitStatus == 0) {
      EXPECT_THAT(run.output, HasSubstr("Objective value: 10000\n"));
    } else {
      // Too little to load the link library's own libraries: nothing was read yet.
      EXPECT_THAT(last, HasSubstr("dvnhost: Cannot load the link library"));
      EXPECT_EQ(run.exitStatus, 2);
    }
  }
  std::remove(model.c_str());
  EXPECT_TRUE(phases.contains("reading the model.")) << ::testing::PrintToString(phases);
  EXPECT_TRUE(phases.contains("loading the model.")) << ::testing::PrintToString(phases);
  EXPECT_TRUE(phases.contains("solving the model.")) << ::testing::PrintToString(phases);
}

void expectTerminal(const std::vector<TerminalRun>& runs) {
  for (const TerminalRun& expected : runs) {
    const HostRun run = runHost(expected.arguments);
    SCOPED_TRACE(expected.arguments + "\n" + run.output);
    EXPECT_EQ(run.exitStatus, expected.exitStatus);
    EXPECT_EQ(firstMissing(run.output, expected.inOrder), std::nullopt);
    for (const std::string& text : expected.absent) {
      EXPECT_THAT(run.output, ::testing::Not(HasSubstr(text)));
    }
    if (!expected.lastLine.empty()) {
      EXPECT_THAT(lastLineOf(run.output), ::testing::StartsWith(expected.lastLine));
    }
  }
}

std::size_t valueLines(const std::string& output) {
  return printedValues(output).size();
}

// About a screenful of values, then how many more there are and how to get them; the statuses
// and the objective end the report, so that a long list never scrolls them away.
TEST(HostProgramTerminal, ShowsAScreenfulOfValuesAndEndsWithTheStatusesAndTheObjective) {
  const std::string more =
      "\n... 5 more non-zero values: --all-values prints them all, --solution <file> writes every "
      "value to a file.\n";
  expectTerminal({
      {dataFile("many_values.lp"),
       0,
       {"\nx1 = 1\nx2 = 2\n", "\nx20 = 20" + more,
        "Solve status: solution (0)\nSolution status: optimal (0)\nObjective value: 325\n"},
       {"x21 = "},
       "Total time: "},
      {dataFile("many_values.lp") + " --all-values",
       0,
       {"\nx1 = 1\n", "\nx25 = 25\nSolve status: solution (0)\n", "Objective value: 325\n"},
       {"more non-zero values"},
       "Total time: "},
      {dataFile("ranged_lp.mps"),
       0,
       {"\nX1 = 1\nX2 = 1\nX3 = 8\nSolve status: solution (0)\n", "Objective value: -16\n"},
       {"more non-zero values"},
       "Total time: "},
  });
  EXPECT_EQ(valueLines(runHost(dataFile("many_values.lp")).output), 20u);
  EXPECT_EQ(valueLines(runHost(dataFile("many_values.lp") + " --all-values").output), 25u);
}

// The last line of a model that was not solved gives the solver's reason, or says that its log
// gave none.
TEST(HostProgramTerminal, AModelNotSolvedEndsWithTheSolversReason) {
  expectTerminal({
      {dataFile("engine/miqp.mps"),
       3,
       {"Solve status: unknown (13)\n"},
       {},
       "dvnhost: The model was not solved: The engine does not solve quadratic objectives with "
       "discrete entities."},
      {dataFile("semicont_huge_bound.mps"),
       3,
       {"Solve status: unknown (13)\n"},
       {},
       "dvnhost: The model was not solved: The engine solves semi-continuous columns only with an "
       "upper bound below 1e9."},
      // clp huge_objective_value.lp -solve: "Optimal objective -3e+20", which would read as an
      // optimum of minus infinity.
      {dataFile("engine/huge_objective_value.lp"),
       3,
       {"Solve status: unknown (13)\n"},
       {"optimal", "-inf"},
       "dvnhost: The model was not solved: The objective value -3e+20 of the solution found is "
       "beyond 1e20, the optimiser's infinity; the solution is not reported."},
      {dataFile("engine/miqp.mps") + " outputlog=0",
       3,
       {},
       {},
       "dvnhost: The model was not solved (solve status unknown (13)); the solver's log gave no "
       "reason."},
  });
}

// -h tells which status lines the link's log gives and which the program prints, and what their
// numbers mean (read here as running text, wherever its lines break).
TEST(HostProgramTerminal, HelpExplainsTheStatusLinesAndTheirNumbers) {
  const HostRun run = runHost("-h");
  EXPECT_EQ(run.exitStatus, 0);
  std::string text = run.output;
  std::replace(text.begin(), text.end(), '\n', ' ');
  EXPECT_EQ(
      firstMissing(text, {"Statuses. The link's log ends with the optimiser's own two lines:",
                          "\"--- XPRESS stop status: <text> (<n>)\", why it stopped: 0 "
                          "normal, 1 time limit, 2 ctrl+c,",
                          "13 numerical errors, 14 work limit, any other number unknown",
                          "\"--- XPRESS sol status: <text> (<n>)\", what it has: 0 not "
                          "available, 1 optimal, 2 feasible, 3 infeasible, 4 unbounded.",
                          "Then dvnhost prints the two the link hands to the host",
                          "\"Solve status: <text> (<n>)\", the outcome: 0 solution, 1 "
                          "infeasible, 2 locally infeasible, 3 unbounded,",
                          "13 unknown, 14 interrupted, 17 no solution; 11, 13 and 17 mean that "
                          "the model was not solved.",
                          "\"Solution status: <text> (<n>)\", the solution's kind: 0 "
                          "optimal, 1 locally optimal, 6 feasible; none without a solution.",
                          "Exit status: 0"}),
      std::nullopt)
      << run.output;
}

// The options and the --solution file are checked before the model is read: here there is no
// model file at all, and the mistake is what the program reports.
TEST(HostProgramTerminal, OptionsAndTheSolutionFileAreCheckedBeforeTheModelIsRead) {
  const std::string missingModel = dataFile("no_such_model.mps");
  const std::vector<std::string> notRead = {"Cannot open model file", "Model "};
  expectTerminal({
      {missingModel + " nosuchoption=1",
       1,
       {"dvnhost: Unknown option \"nosuchoption\".\n"},
       notRead,
       ""},
      {missingModel + " maxnode=5 MaxNode=lots",
       1,
       {"dvnhost: Bad value \"lots\" for option \"MaxNode\": an integer is expected.\n"},
       notRead,
       ""},
      {missingModel + " maxnode=-5",
       1,
       {"dvnhost: maxnode=-5: out of range; maxnode takes an integer from 0 to 2147483647.\n"},
       notRead,
       ""},
      {missingModel + " presolve=7",
       1,
       {"dvnhost: presolve=7: out of range; presolve takes an integer from -1 to 3.\n"},
       notRead,
       ""},
      {missingModel + " --solution /no/such/directory/out.sol",
       4,
       {"dvnhost: Cannot write the solution file \"/no/such/directory/out.sol\": No such file or "
        "directory.\n"},
       notRead,
       ""},
      {missingModel + " --solution " + ::testing::TempDir(),
       4,
       {"dvnhost: Cannot write the solution file \"" + ::testing::TempDir() +
        "\": it is a directory.\n"},
       notRead,
       ""},
      {missingModel + " --time-limit -5",
       1,
       {"dvnhost: --time-limit -5: out of range; --time-limit takes a number of at least 0.\n"},
       notRead,
       ""},
      {missingModel + " --relative-gap 1e400",
       1,
       {"dvnhost: --relative-gap 1e400: out of range; --relative-gap takes a number of at least "
        "0.\n"},
       notRead,
       ""},
      {missingModel + " --solution ''",
       4,
       {"dvnhost: Cannot write the solution file \"\": the name is empty.\n"},
       notRead,
       ""},
      // Once they pass, the model is what fails.
      {missingModel + " maxnode=5 --solution " + tempPath("checked.sol"),
       1,
       {"dvnhost: Cannot open model file"},
       {},
       ""},
  });
  std::ifstream leftBehind(tempPath("checked.sol"));
  EXPECT_FALSE(leftBehind.is_open()) << "a solution file created for a run that failed";
}

// The solution file is opened before the model is read, but an existing file keeps its contents
// until the solution replaces all of them; a FIFO (or anything but a regular file) is refused
// instead of blocking the program or writing into it.
TEST(HostProgramTerminal, TheSolutionFileIsKeptUntilTheSolutionReplacesIt) {
  const std::string path = tempPath("kept.sol");
  const std::string old(100000, 'x');
  std::ofstream(path) << old;
  const HostRun bad = runHost(dataFile("garbage.mps") + " --solution " + path);
  EXPECT_EQ(bad.exitStatus, 1) << bad.output;
  EXPECT_EQ(fileText(path), old);

  const HostRun good = runHost(dataFile("ranged_lp.mps") + " --solution " + path);
  EXPECT_EQ(good.exitStatus, 0) << good.output;
  const std::string written = fileText(path);
  EXPECT_THAT(written, ::testing::StartsWith("Solve status: solution (0)\n"));
  EXPECT_THAT(written, ::testing::Not(HasSubstr("x")));
  std::remove(path.c_str());

  const std::string fifo = tempPath("solution.fifo");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader at the other end, so that a program that writes into the FIFO does not block.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const HostRun refused = runHost(dataFile("ranged_lp.mps") + " --solution " + fifo);
  close(reader);
  EXPECT_EQ(refused.exitStatus, 4) << refused.output;
  EXPECT_THAT(refused.output, HasSubstr("dvnhost: Cannot write the solution file \"" + fifo +
                                        "\": it is a pipe, not a regular file.\n"));
  std::remove(fifo.c_str());
}

// A folder of its own per test, so that what a run leaves in it can be listed.
class HostSolutionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  // The names in the folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  const std::filesystem::path folder_ = tempPath("solution-folder");
};

const std::string kOldSolution = "an earlier run's solution\n";

// A solution file that cannot be completed (here the file size limit, which fails the write as a
// full disk does) leaves an existing file as it was and nothing else; the last line says so.
TEST_F(HostSolutionFile, AFailedWriteLeavesTheExistingFileAndNothingElse) {
  std::ofstream(path("old.sol")) << kOldSolution;
  for (const std::string name : {"old.sol", "new.sol"}) {
    // 512 bytes are less than the solution file of afiro.
    const HostRun run = runCommand("ulimit -f 1; " + std::string(DVN_HOST_PROGRAM) + " " +
                                   kSamples + "afiro.mps --solution " + path(name) + " 2>&1");
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(lastLineOf(run.output),
              "dvnhost: No solution file was written: writing \"" + path(name) +
                  "\" failed: File too large." +
                  (name == "old.sol" ? " The existing file is unchanged." : ""));
    EXPECT_EQ(fileText(path("old.sol")), kOldSolution);
    EXPECT_THAT(entries(), ::testing::ElementsAre("old.sol"));
  }
}

// A folder that takes no new file ends the run with the solution file's own status before the
// model is read, not with that of bad input; the file in it stays. Root may write anywhere, so as
// root the program runs as another user (nobody).
TEST_F(HostSolutionFile, AReadOnlyFolderEndsWithTheSolutionFilesStatus) {
  namespace fs = std::filesystem;
  std::ofstream(path("old.sol")) << kOldSolution;
  fs::permissions(path("old.sol"), fs::perms::all);
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec);
  const std::string asUser =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const HostRun run = runCommand(asUser + DVN_HOST_PROGRAM + " " + dataFile("ranged_lp.mps") +
                                 " --solution " + path("old.sol") + " 2>&1");
  fs::permissions(folder_, fs::perms::owner_all);
  EXPECT_EQ(run.exitStatus, 4) << run.output;
  EXPECT_EQ(lastLineOf(run.output), "dvnhost: Cannot write the solution file \"" + path("old.sol") +
                                        "\": its folder \"" + folder_.string() +
                                        "\" may not be written (Permission denied); the file is "
                                        "written beside its place and renamed over it, so its "
                                        "folder must take a new file.");
  EXPECT_EQ(fileText(path("old.sol")), kOldSolution);
  EXPECT_THAT(entries(), ::testing::ElementsAre("old.sol"));
}

// A run stopped before it writes (here during the solve, after the read) leaves the folder as it
// was: no new file, however the process ends.
TEST_F(HostSolutionFile, AnInterruptedRunLeavesTheFolderAsItWas) {
  std::ofstream(path("old.sol")) << kOldSolution;
  for (const std::string name : {"old.sol", "new.sol"}) {
    const SignalledRun run =
        runAndSignal({dataFile("market_split.lp"), "--time-limit", "60", "--solution", path(name)},
                     "Model market_split", SIGTERM);
    SCOPED_TRACE(run.output);
    ASSERT_TRUE(run.signalSent);
    EXPECT_TRUE(WIFSIGNALED(run.waitStatus) && WTERMSIG(run.waitStatus) == SIGTERM);
    EXPECT_EQ(fileText(path("old.sol")), kOldSolution);
    EXPECT_THAT(entries(), ::testing::ElementsAre("old.sol"));
  }
}

// A model that was not solved has no solution to write: the old file stays and the last line
// gives the reason and says that no file was written.
TEST_F(HostSolutionFile, AModelNotSolvedWritesNoSolutionFile) {
  std::ofstream(path("old.sol")) << kOldSolution;
  for (const std::string name : {"old.sol", "new.sol"}) {
    const HostRun run = runHost(dataFile("engine/miqp.mps") + " --solution " + path(name));
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(lastLineOf(run.output),
              "dvnhost: The model was not solved: The engine does not solve quadratic objectives "
              "with discrete entities. No solution file was written.");
    EXPECT_EQ(fileText(path("old.sol")), kOldSolution);
    EXPECT_THAT(entries(), ::testing::ElementsAre("old.sol"));
  }
}

// What --solution names is refused before the model is read when writing it would destroy the
// model or follow a link to nowhere; nothing in the folder changes.
TEST_F(HostSolutionFile, TheModelFileAndADanglingLinkAreRefusedBeforeTheModelIsRead) {
  const std::string model = path("model.mps");
  std::filesystem::copy_file(dataFile("ranged_lp.mps"), model);
  const std::string modelText = fileText(model);
  std::filesystem::create_symlink("model.mps", path("model_link.sol"));
  std::filesystem::create_hard_link(model, path("model_hard_link.sol"));
  std::filesystem::create_symlink("nowhere.sol", path("dangling.sol"));
  const std::vector<std::string> before = entries();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {model, "it is the model file"},
      {path("./model.mps"), "it is the model file"},
      {path("model_link.sol"), "it is the model file"},
      {path("model_hard_link.sol"), "it is the model file"},
      {path("dangling.sol"), "it is a dangling symbolic link"},
      // The program's output goes to a pipe here.
      {"/dev/stdout", "it is a pipe, not a regular file"},
  };
  for (const auto& [solution, reason] : cases) {
    const HostRun run = runHost(model + " --solution " + solution);
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(run.output,
              "dvnhost: Cannot write the solution file \"" + solution + "\": " + reason + ".\n");
    EXPECT_EQ(fileText(model), modelText);
    EXPECT_EQ(entries(), before);
  }
}

// The new file takes the old one's place: through a symbolic link it replaces the file the link
// names, and it keeps that file's permissions.
TEST_F(HostSolutionFile, AnExistingFileIsReplacedWhereItIsWithItsPermissions) {
  std::ofstream(path("old.sol")) << kOldSolution;
  std::filesystem::permissions(
      path("old.sol"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink("old.sol", path("link.sol"));
  const HostRun run = runHost(dataFile("ranged_lp.mps") + " --solution " + path("link.sol"));
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.sol")));
  EXPECT_THAT(fileText(path("old.sol")), ::testing::StartsWith("Solve status: solution (0)\n"));
  EXPECT_EQ(std::filesystem::status(path("old.sol")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_THAT(entries(), ::testing::ElementsAre("link.sol", "old.sol"));
}

// Every value reads back as the double it is, on the terminal and in the file: an integer column
// at 10^15 + 1 is not rounded to 10^15, outside its bounds, and 0.1 + 0.2 is not shown as 0.3.
TEST_F(HostSolutionFile, ValuesReadBackAsTheSameNumbers) {
  std::ofstream(path("large.lp")) << "Minimize\n obj: x + y\nSubject To\n"
                                     " c: x >= 1000000000000001\n d: y >= 0.30000000000000004\n"
                                     "Generals\n x\nEnd\n";
  const HostRun run = runHost(path("large.lp") + " --solution " + path("large.sol"));
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("\nx = 1000000000000001\ny = 0.30000000000000004\n"));
  EXPECT_THAT(fileText(path("large.sol")),
              HasSubstr("\nx 1000000000000001 - -\ny 0.30000000000000004 - -\n"));
}

// A solve that ends without values leaves an existing solution file as it was, ends well and says
// last that no file was written, and why.
TEST_F(HostSolutionFile, ASolveWithoutValuesLeavesTheFileAsItWas) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dataFile("infeasible.lp"), "infeasible (1)"},
      {dataFile("unbounded.lp"), "unbounded (3)"},
      {kSamples + "lseu.mps lpiterlimit=1", "iteration limit (6)"},
  };
  std::ofstream(path("old.sol")) << kOldSolution;
  for (const auto& [arguments, status] : cases) {
    const HostRun run = runHost(arguments + " --solution " + path("old.sol"));
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(lastLineOf(run.output),
              "dvnhost: No solution file was written: the solve ended without a solution (solve "
              "status " +
                  status + "). The existing file is unchanged.");
    EXPECT_EQ(fileText(path("old.sol")), kOldSolution);
    EXPECT_THAT(entries(), ::testing::ElementsAre("old.sol"));
  }
}

// The limit flags at the ends of their ranges are taken by the link too: the program's ranges
// for them are the optimiser's.
TEST(HostProgramTerminal, TheLimitFlagsAtTheEndsOfTheirRangesAreTaken) {
  const HostRun run = runHost(dataFile("ranged_lp.mps") +
                              " --iteration-limit 2147483647 --node-limit 2147483647 --threads "
                              "2147483647 --time-limit 0 --relative-gap 0 --absolute-gap 0 "
                              "--cutoff -1.7976931348623157e+308");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Solve status: "));
}

// Data that the optimiser refuses while the model is loaded is bad input (exit status 1), told
// apart from a failure of the link library (2).
TEST(HostProgramTerminal, DataTheSolverRefusesIsBadInputNotALinkFailure) {
  expectTerminal({
      {dataFile("semicont_crossed.lp"),
       1,
       {"dvnhost: The solver refused the model: Xpress (32): Semi-continuous column 0 has its "
        "least non-zero value 4 above its upper bound 3. [Trace: XPRSchgcoltype]\n"},
       {"Solve status:"},
       ""},
      {dataFile("sos_repeated_member.mps"),
       1,
       {"dvnhost: The solver refused the model: Xpress (32): Column 2 appears twice in one set."},
       {"Solve status:"},
       ""},
      // A coefficient beyond the optimiser's infinity, on which Clp would end the process without
      // presolve, is refused as the model is loaded: the objective's after the columns' names,
      // a row's before the row has its name.
      {dataFile("engine/huge_objective_coefficient.lp") + " presolve=0",
       1,
       {"dvnhost: The solver refused the model: Xpress (32): Column x has the objective "
        "coefficient 1e+25; coefficients must be smaller than 1e20 in magnitude."},
       {"Solve status:"},
       ""},
      {dataFile("engine/huge_matrix_coefficient.lp"),
       1,
       {"dvnhost: The solver refused the model: Xpress (32): Row R0 has the coefficient 1e+25 for "
        "column x; coefficients must be smaller than 1e20 in magnitude."},
       {"Solve status:"},
       ""},
      {dataFile("ranged_lp.mps") + " --library /no/such/libdvnlink.so",
       2,
       {"dvnhost: Cannot load the link library"},
       {"Solve status:"},
       ""},
  });
}

void writeExecutable(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
}

// scripts/solve shows the build's progress and says when the solve starts. It runs here in a copy
// of its folder, with a cmake that plays a build of three steps and the program built already.
TEST(HostProgramTerminal, TheSolveScriptShowsTheBuildsProgressAndWhenTheSolveStarts) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(tempPath("solve_script"));
  fs::remove_all(root);
  for (const char* folder : {"scripts", "build/default/bin", "tools"}) {
    fs::create_directories(root / folder);
  }
  writeExecutable(root / "scripts/solve",
                  fileText(std::string(DVN_TEST_DATA_DIR) + "/../../scripts/solve"));
  writeExecutable(root / "scripts/install-packages", "#!/bin/sh\n");
  writeExecutable(root / "tools/cmake",
                  "#!/bin/sh\n"
                  "[ \"$1\" = --build ] || exit 0\n"
                  "for s in 1 2 3; do echo \"[$s/3] Building step $s\"; done\n");
  fs::create_symlink(DVN_HOST_PROGRAM, root / "build/default/bin/dvnhost");

  const std::string model = dataFile("ranged_lp.mps");
  const HostRun run = runCommand("PATH=" + (root / "tools").string() + ":$PATH " +
                                 (root / "scripts/solve").string() + " " + model + " 2>&1");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(firstMissing(run.output,
                         {"scripts/solve: configuring the build",
                          "scripts/solve: building dvnhost and the link library",
                          "[1/3] Building step 1\n[2/3] Building step 2\n[3/3] Building step 3\n",
                          "scripts/solve: built; solving: dvnhost " + model + "\n",
                          "Model RANGEDLP has 4 rows", "Objective value: -16\n"}),
            std::nullopt)
      << run.output;
  fs::remove_all(root);
}

}  // namespace
