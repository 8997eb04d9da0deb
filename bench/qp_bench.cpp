// A strictly convex QP solved through the stand-in library against Clp's own barrier, as the clp
// program runs it with -barrier (clp -solve takes the simplex, which stops short of the optimum on
// these and takes minutes from 20,000 columns on). The QP: Q a diagonal in [1.5, 2.5] with a band
// of -0.4 and -0.2, 40 packing rows (four entries in [0, 1] per column), costs in [-5, 0],
// x in [0, 10]; most columns end strictly inside their bounds. Run: build the target qp_bench and
// start it from build/default/bench; the optimum each reached is in the counter "objective".
//
// Beside it, the families on which Clp's methods loop, abort or grow without bound (BM_QpFamily):
// each model is written as an MPS file and solved by the host program (dvnhost, with a time
// limit) and by clp -barrier, each in a process of its own, killed past a time cap: wall time,
// peak resident memory of the process and its children, and the outcome (the host program's
// solution status line, clp's last line) as the label.

#include <benchmark/benchmark.h>
#include <xprs.h>
#include <xprs_testapi.h>

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include "support/repeatable_numbers.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRows = 40;

using Numbers = support::RepeatableNumbers;

struct Qp {
  std::vector<double> cost, lower, upper, rhs;
  std::vector<std::vector<std::pair<int, double>>> rows;
  std::vector<int> col1, col2;  // upper triangle
  std::vector<double> coef;
};

Qp bandedQp(int ncols) {
  Numbers numbers(7);
  Qp qp;
  const auto n = static_cast<std::size_t>(ncols);
  qp.lower.assign(n, 0.0);
  qp.upper.assign(n, 10.0);
  qp.rows.resize(kRows);
  qp.rhs.assign(kRows, 0.02 * ncols);
  for (int j = 0; j < ncols; ++j) {
    qp.cost.push_back(numbers.in(-5.0, 0.0));
    for (int k = 0; k < 4; ++k) {
      const int row =
          (j + k * (kRows / 4) + static_cast<int>(numbers.in(0.0, kRows / 4.0))) % kRows;
      qp.rows[static_cast<std::size_t>(row)].emplace_back(j, numbers.in(0.0, 1.0));
    }
    const double band[] = {numbers.in(1.5, 2.5), -0.4, -0.2};
    for (int k = 0; k < 3 && j + k < ncols; ++k) {
      qp.col1.push_back(j);
      qp.col2.push_back(j + k);
      qp.coef.push_back(band[k]);
    }
  }
  return qp;
}

// Memory the caller holds, touched, as a host holding a large model does: a process forked from
// the caller pays for its page tables.
void holdResident(std::size_t bytes) {
  static std::vector<char> held;
  if (held.size() < bytes) {
    held.assign(bytes, 1);
  }
}

// The peak resident size of a process, in MB, from its status; 0 where unknown.
double peakMegabytes(const std::string& process) {
  std::ifstream status("/proc/" + process + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kilobytes = 0.0;
      status >> kilobytes;
      return kilobytes / 1024.0;
    }
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0.0;
}

// The largest peak of the method workers this process started (run one size per invocation).
double workerPeakMegabytes() {
  double peak = 0.0;
  std::ifstream children("/proc/self/task/" + std::to_string(::getpid()) + "/children");
  std::string pid;
  while (children >> pid) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    if (comm >> name && name.rfind("xprs_method", 0) == 0) {
      peak = std::max(peak, peakMegabytes(pid));
    }
  }
  return peak;
}

void standIn(benchmark::State& state) {
  const Qp qp = bandedQp(static_cast<int>(state.range(0)));
  xprs_test::reset();
  XPRSinit(nullptr);
  XPRSprob prob = nullptr;
  XPRScreateprob(&prob);
  XPRSaddcols64(prob, static_cast<int>(qp.cost.size()), 0, qp.cost.data(), nullptr, nullptr,
                nullptr, qp.lower.data(), qp.upper.data());
  std::vector<xprs_int64_t> starts;
  std::vector<int> cols;
  std::vector<double> coefs;
  for (const auto& row : qp.rows) {
    starts.push_back(static_cast<xprs_int64_t>(cols.size()));
    for (const auto& [col, value] : row) {
      cols.push_back(col);
      coefs.push_back(value);
    }
  }
  const std::vector<char> types(kRows, 'L');
  XPRSaddrows64(prob, kRows, static_cast<xprs_int64_t>(cols.size()), types.data(), qp.rhs.data(),
                nullptr, starts.data(), cols.data(), coefs.data());
  XPRSchgmqobj64(prob, static_cast<xprs_int64_t>(qp.coef.size()), qp.col1.data(), qp.col2.data(),
                 qp.coef.data());
  double objective = 0.0;
  for (auto _ : state) {
    int stop = -1, sol = -1;
    XPRSoptimize(prob, "", &stop, &sol);
    if (sol != 1) {
      state.SkipWithError("the QP was not solved");
    }
    XPRSgetdblattrib(prob, XPRS_ATTR_OBJECTIVE, &objective);
  }
  state.counters["objective"] = objective;
  state.counters["caller_peak_MB"] = peakMegabytes("self");
  state.counters["worker_peak_MB"] = workerPeakMegabytes();
  XPRSdestroyprob(prob);
  xprs_test::reset();
}

// Clp's copy of the banded QP, as the clp program loads it.
struct ClpQp {
  CoinPackedMatrix matrix{true, 0, 0};
  CoinPackedMatrix quadratic;
  std::vector<double> rowLower;

  explicit ClpQp(const Qp& qp) : rowLower(kRows, -COIN_DBL_MAX) {
    const int ncols = static_cast<int>(qp.cost.size());
    matrix.setDimensions(0, ncols);
    for (const auto& row : qp.rows) {
      std::vector<int> cols;
      std::vector<double> values;
      for (const auto& [col, value] : row) {
        cols.push_back(col);
        values.push_back(value);
      }
      matrix.appendRow(static_cast<int>(cols.size()), cols.data(), values.data());
    }
    // Clp's barrier takes the lower triangle.
    quadratic = CoinPackedMatrix(true, qp.col2.data(), qp.col1.data(), qp.coef.data(),
                                 static_cast<CoinBigIndex>(qp.coef.size()));
    quadratic.setDimensions(ncols, ncols);
  }

  void load(ClpSimplex& simplex, const Qp& qp) const {
    simplex.setLogLevel(0);
    simplex.loadProblem(matrix, qp.lower.data(), qp.upper.data(), qp.cost.data(), rowLower.data(),
                        qp.rhs.data());
    simplex.loadQuadraticObjective(quadratic);
  }
};

double barrierOptimum(ClpSimplex& simplex) {
  ClpSolve options;
  options.setSolveType(ClpSolve::useBarrier);
  simplex.initialSolve(options);
  return simplex.objectiveValue();
}

void clpBarrier(benchmark::State& state) {
  const Qp qp = bandedQp(static_cast<int>(state.range(0)));
  const ClpQp clp(qp);
  double objective = 0.0;
  for (auto _ : state) {
    ClpSimplex simplex;
    clp.load(simplex, qp);
    objective = barrierOptimum(simplex);
  }
  state.counters["objective"] = objective;
  state.counters["peak_MB"] = peakMegabytes("self");
}

// The design the engine had before its method worker, for comparison: each solve forks the
// caller, the child runs Clp's barrier on the loaded model and sends its optimum back through a
// pipe, the caller waits for it.
void forkedClpBarrier(benchmark::State& state) {
  holdResident(static_cast<std::size_t>(state.range(1)) << 20);
  const Qp qp = bandedQp(static_cast<int>(state.range(0)));
  const ClpQp clp(qp);
  double objective = 0.0;
  for (auto _ : state) {
    ClpSimplex simplex;
    clp.load(simplex, qp);
    int link[2];
    if (::pipe(link) != 0) {
      state.SkipWithError("pipe");
      break;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      const double value = barrierOptimum(simplex);
      (void)!::write(link[1], &value, sizeof value);
      ::_exit(0);
    }
    ::close(link[1]);
    (void)!::read(link[0], &objective, sizeof objective);
    ::close(link[0]);
    ::waitpid(child, nullptr, 0);
  }
  state.counters["objective"] = objective;
}

// ---------------------------------------------------------------------------------------------
// Families, as MPS files
// ---------------------------------------------------------------------------------------------

// min c'x + 0.5 x'Qx over rows of type 'G' or 'L' and column bounds; Q by its upper triangle.
struct Family {
  std::vector<double> cost, lower, upper;
  std::vector<std::vector<std::pair<int, double>>> rows;
  std::vector<char> rowType;
  std::vector<double> rhs;
  std::map<std::pair<int, int>, double> q;

  void addQ(int i, int j, double value) { q[{std::min(i, j), std::max(i, j)}] += value; }
  int ncols() const { return static_cast<int>(cost.size()); }
};

// Q = B'B for rows of B given sparse.
void addGram(Family& f, const std::vector<std::vector<std::pair<int, double>>>& b) {
  for (const auto& row : b) {
    for (const auto& [i, vi] : row) {
      for (const auto& [j, vj] : row) {
        if (i <= j) {
          f.addQ(i, j, vi * vj);
        }
      }
    }
  }
}

// Q = B'B for B of rank rows with ten random entries each.
void addSparseGram(Family& f, int rank, Numbers& numbers) {
  std::vector<std::vector<std::pair<int, double>>> b(static_cast<std::size_t>(rank));
  for (auto& row : b) {
    for (int k = 0; k < 10; ++k) {
      row.emplace_back(static_cast<int>(numbers.in(0.0, f.ncols())), numbers.in(-1.0, 1.0));
    }
  }
  addGram(f, b);
}

Family columns(int n, double lower, double upper, Numbers& numbers) {
  Family f;
  for (int j = 0; j < n; ++j) {
    f.cost.push_back(numbers.in(-1.0, 1.0));
    f.lower.push_back(lower);
    f.upper.push_back(upper);
  }
  return f;
}

void oneCoveringRow(Family& f, double rhs) {
  f.rows.emplace_back();
  for (int j = 0; j < f.ncols(); ++j) {
    f.rows.back().emplace_back(j, 1.0);
  }
  f.rowType.push_back('G');
  f.rhs.push_back(rhs);
}

// More rows active at the optimum than columns free: Q of rank n/5 and 3n/4 covering rows with
// twenty entries each, whose right-hand sides a point with a quarter of the columns positive meets
// exactly.
Family degenerate(int n) {
  Numbers numbers(11);
  Family f = columns(n, 0.0, 10.0, numbers);
  addSparseGram(f, n / 5, numbers);
  std::vector<double> x(static_cast<std::size_t>(n), 0.0);
  for (double& value : x) {
    value = numbers.in(0.0, 1.0) < 0.25 ? numbers.in(1.0, 5.0) : 0.0;
  }
  for (int i = 0; i < 3 * n / 4; ++i) {
    std::map<int, double> entries;
    for (int k = 0; k < 20; ++k) {
      entries[static_cast<int>(numbers.in(0.0, n))] = numbers.in(0.0, 1.0);
    }
    double activity = 0.0;
    for (const auto& [j, coef] : entries) {
      activity += coef * x[static_cast<std::size_t>(j)];
    }
    f.rows.emplace_back(entries.begin(), entries.end());
    f.rowType.push_back('G');
    f.rhs.push_back(activity);
  }
  return f;
}

// Q = B'B with B of n/10 sparse rows: a null space of nine tenths of the columns.
Family nullSpace(int n) {
  Numbers numbers(12);
  Family f = columns(n, 0.0, 10.0, numbers);
  addSparseGram(f, n / 10, numbers);
  oneCoveringRow(f, 0.1 * n);
  return f;
}

// The banded Q scaled as D Q D, D from 1e-2 to 1e2: entries from 1e-4 to 1e4.
Family scaled(int n) {
  Numbers numbers(13);
  Family f = columns(n, 0.0, 10.0, numbers);
  std::vector<double> d;
  for (int j = 0; j < n; ++j) {
    d.push_back(std::pow(10.0, numbers.in(-2.0, 2.0)));
  }
  for (int j = 0; j < n; ++j) {
    const double band[] = {numbers.in(1.5, 2.5), -0.4, -0.2};
    for (int k = 0; k < 3 && j + k < n; ++k) {
      f.addQ(j, j + k,
             band[k] * d[static_cast<std::size_t>(j)] * d[static_cast<std::size_t>(j + k)]);
    }
  }
  oneCoveringRow(f, 0.1 * n);
  return f;
}

// The Laplacian of a side x side grid.
Family grid(int side) {
  Numbers numbers(14);
  const int n = side * side;
  Family f = columns(n, -10.0, 10.0, numbers);
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      const int j = r * side + c;
      if (c + 1 < side) {
        f.addQ(j, j, 1.0);
        f.addQ(j + 1, j + 1, 1.0);
        f.addQ(j, j + 1, -1.0);
      }
      if (r + 1 < side) {
        f.addQ(j, j, 1.0);
        f.addQ(j + side, j + side, 1.0);
        f.addQ(j, j + side, -1.0);
      }
    }
  }
  oneCoveringRow(f, 1.0);
  return f;
}

// Q = B'B with B the signed incidence matrix of 1.5 n random edges.
Family randomGram(int n) {
  Numbers numbers(15);
  Family f = columns(n, -10.0, 10.0, numbers);
  std::vector<std::vector<std::pair<int, double>>> b;
  for (int e = 0; e < 3 * n / 2; ++e) {
    const int i = static_cast<int>(numbers.in(0.0, n));
    const int j = static_cast<int>(numbers.in(0.0, n));
    if (i != j) {
      b.push_back({{i, 1.0}, {j, -1.0}});
    }
  }
  addGram(f, b);
  oneCoveringRow(f, 1.0);
  return f;
}

std::string writeMps(const Family& f, const std::string& name) {
  const std::string path = "/tmp/qp_bench_" + name + ".mps";
  std::ofstream out(path);
  out.precision(17);
  out << "NAME " << name << "\nROWS\n N OBJ\n";
  for (std::size_t i = 0; i < f.rows.size(); ++i) {
    out << " " << f.rowType[i] << " R" << i << "\n";
  }
  std::vector<std::vector<std::pair<int, double>>> byColumn(static_cast<std::size_t>(f.ncols()));
  for (std::size_t i = 0; i < f.rows.size(); ++i) {
    for (const auto& [j, coef] : f.rows[i]) {
      byColumn[static_cast<std::size_t>(j)].emplace_back(static_cast<int>(i), coef);
    }
  }
  out << "COLUMNS\n";
  for (int j = 0; j < f.ncols(); ++j) {
    out << "    C" << j << " OBJ " << f.cost[static_cast<std::size_t>(j)] << "\n";
    for (const auto& [i, coef] : byColumn[static_cast<std::size_t>(j)]) {
      out << "    C" << j << " R" << i << " " << coef << "\n";
    }
  }
  out << "RHS\n";
  for (std::size_t i = 0; i < f.rhs.size(); ++i) {
    out << "    RHS R" << i << " " << f.rhs[i] << "\n";
  }
  out << "BOUNDS\n";
  for (int j = 0; j < f.ncols(); ++j) {
    out << " LO BND C" << j << " " << f.lower[static_cast<std::size_t>(j)] << "\n";
    out << " UP BND C" << j << " " << f.upper[static_cast<std::size_t>(j)] << "\n";
  }
  out << "QUADOBJ\n";
  for (const auto& [pair, value] : f.q) {
    out << "    C" << pair.first << " C" << pair.second << " " << value << "\n";
  }
  out << "ENDATA\n";
  return path;
}

// ---------------------------------------------------------------------------------------------
// Runs of a program, as a process of its own
// ---------------------------------------------------------------------------------------------

struct ProgramRun {
  double seconds = 0.0;
  double peakMegabytes = 0.0;  // of the process and the children it waited for
  std::string outcome;
};

// The lines of output that name an outcome, joined.
std::string outcomeOf(const std::string& output, int status, bool killed) {
  if (killed) {
    return "killed at the cap";
  }
  if (WIFSIGNALED(status)) {
    return "signal " + std::to_string(WTERMSIG(status));
  }
  std::istringstream lines(output);
  std::string line;
  std::string found;
  while (std::getline(lines, line)) {
    for (const char* key : {"Solve status", "Objective value", "not solved", "Optimal objective",
                            "Stopped", "infeasible"}) {
      if (line.find(key) != std::string::npos) {
        found += (found.empty() ? "" : " | ") + line;
        break;
      }
    }
  }
  return found.empty() ? "exit " + std::to_string(WEXITSTATUS(status)) : found;
}

ProgramRun runProgram(const std::vector<std::string>& argv, double capSeconds) {
  const std::string outputPath = "/tmp/qp_bench_output.txt";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::FILE* out = std::freopen(outputPath.c_str(), "w", stdout);
    (void)out;
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  bool killed = false;
  while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(capSeconds)) {
      ::kill(pid, SIGKILL);
      killed = true;
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ProgramRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::ifstream output(outputPath);
  std::stringstream text;
  text << output.rdbuf();
  run.outcome = outcomeOf(text.str(), status, killed);
  return run;
}

struct FamilyCase {
  const char* name;
  Family (*build)(int);
  int size;
  double timeLimit;  // given to the host program; clp is killed at twice it
};

const FamilyCase kFamilies[] = {
    {"degenerate_500", degenerate, 500, 20.0}, {"degenerate_5000", degenerate, 5000, 20.0},
    {"null_space_500", nullSpace, 500, 20.0},  {"null_space_5000", nullSpace, 5000, 20.0},
    {"scaled_500", scaled, 500, 20.0},         {"scaled_5000", scaled, 5000, 20.0},
    {"grid_700x700", grid, 700, 30.0},         {"random_gram_100k", randomGram, 100000, 30.0},
};

void familyRun(benchmark::State& state, const FamilyCase& c, bool standIn) {
  const std::string path = writeMps(c.build(c.size), c.name);
  ProgramRun run;
  for (auto _ : state) {
    run = standIn
              ? runProgram({DVN_HOST_PROGRAM, path, "--time-limit", std::to_string(c.timeLimit)},
                           c.timeLimit + 30.0)
              : runProgram({"clp", path, "-barrier"}, 2 * c.timeLimit);
    state.SetIterationTime(run.seconds);
  }
  state.counters["peak_MB"] = run.peakMegabytes;
  state.SetLabel(run.outcome);
  if (std::getenv("QP_BENCH_KEEP") == nullptr) {
    std::remove(path.c_str());
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const FamilyCase& c : kFamilies) {
    for (const bool standIn : {true, false}) {
      benchmark::RegisterBenchmark(
          (std::string("BM_QpFamily/") + c.name + (standIn ? "/stand_in" : "/clp_barrier")).c_str(),
          [&c, standIn](benchmark::State& state) { familyRun(state, c, standIn); })
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kSecond);
    }
  }
  return true;
}();

void smallStandIn(benchmark::State& state) {
  holdResident(static_cast<std::size_t>(state.range(1)) << 20);
  standIn(state);
}

}  // namespace

// A small QP solved many times: the cost of the method's process beside Clp's own, in a small
// caller and then in one holding 4 GB (held from then on: these run in this order).
BENCHMARK(clpBarrier)
    ->Name("BM_SmallQp/clp_barrier")
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);
BENCHMARK(forkedClpBarrier)
    ->Name("BM_SmallQp/forked_clp_barrier")
    ->Args({5, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);
BENCHMARK(smallStandIn)
    ->Name("BM_SmallQp/stand_in")
    ->Args({5, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);
BENCHMARK(forkedClpBarrier)
    ->Name("BM_SmallQp/forked_clp_barrier")
    ->Args({5, 4096})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);
BENCHMARK(smallStandIn)
    ->Name("BM_SmallQp/stand_in")
    ->Args({5, 4096})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);
BENCHMARK(standIn)
    ->Name("BM_Qp/stand_in")
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(clpBarrier)
    ->Name("BM_Qp/clp_barrier")
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
