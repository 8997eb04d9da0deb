// Random small LPs with ranged rows, each range stated as two rows (a'x >= l, a'x <= u, in either
// order) through the stand-in, against the clp program on the same model with its RANGES section,
// with presolve on and off: every status and every optimum must be clp's. The seed is fixed.
//
// Usage: ranged_compare [models (20000)] [first model (0)]
// Prints each disagreement, writes its model as ranged_compare_<model>.mps in the current folder,
// and prints a summary; exits 1 when there is a disagreement.

#include <unistd.h>
#include <CoinFinite.hpp>
#include <CoinMpsIO.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "xprs.h"

namespace {

// The seed is fixed and main draws every model from index 0, so model k is the same model whatever
// first model is given.
constexpr unsigned kSeed = 20261215;

// Infinite bounds are held as plus or minus COIN_DBL_MAX; lowerFirst says whether a row's
// greater-or-equal half is added before its less-or-equal half.
struct RandomModel {
  int cols = 0;
  int rows = 0;
  std::vector<double> cost, lower, upper;
  std::vector<std::vector<double>> coefs;  // dense, per row
  std::vector<double> rowLower, rowUpper;
  std::vector<char> lowerFirst;
};

// Columns free, or bounded below (at 0 or a negative value) or above or both; rows ranged with
// widths from near zero to wide.
RandomModel draw(std::mt19937& random) {
  // Both ends are included; the distributions all share one generator, so the order of the calls
  // below fixes each model.
  auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution(low, high)(random);
  };
  RandomModel model;
  model.cols = uniform(2, 8);
  model.rows = uniform(1, 4);
  for (int j = 0; j < model.cols; ++j) {
    model.cost.push_back(uniform(-8, 8));
    const int kind = uniform(0, 3);
    // Kind 0 is free below, kind 1 starts at 0, and kinds 2 and 3 start at a draw in [-10, 0], for
    // example -4.
    const double lower = kind == 0 ? -COIN_DBL_MAX : (kind == 1 ? 0.0 : -uniform(0, 10));
    // Half the columns have no upper bound. Otherwise the upper bound is at least one above the
    // lower: lower -4 with a draw of 2 gives 2, and lower 0 with a draw of 0 gives 1.
    const double upper =
        uniform(0, 1) == 0 ? COIN_DBL_MAX : std::max<double>(lower + 1, uniform(0, 10));
    model.lower.push_back(lower);
    model.upper.push_back(upper);
  }
  // The two tiny widths make rows that are nearly equalities.
  const std::array<double, 6> widths = {1e-9, 1e-6, 0.5, 2.0, 5.0, 10.0};
  for (int i = 0; i < model.rows; ++i) {
    std::vector<double> row;
    for (int j = 0; j < model.cols; ++j) {
      // An entry is zero one time in three, and the integer draw can add more zeros.
      row.push_back(uniform(0, 2) == 0 ? 0.0 : uniform(-5, 5));
    }
    // Every row has an entry: the clp program stops on a model without any.
    row[static_cast<std::size_t>(uniform(0, model.cols - 1))] = uniform(0, 1) == 0 ? -1 : 1;
    model.coefs.push_back(row);
    const double lower = uniform(-10, 10);
    model.rowLower.push_back(lower);
    // The upper bound is never below the lower: a lower of -3 with width 0.5 gives -2.5.
    model.rowUpper.push_back(lower + widths[static_cast<std::size_t>(uniform(0, 5))]);
    model.lowerFirst.push_back(static_cast<char>(uniform(0, 1)));
  }
  return model;
}

struct Answer {
  std::string status;  // optimal, infeasible, unbounded or what else was found
  double objective = 0.0;
};

// Maps COIN infinities to plus or minus 1e20 for the XPRS calls and passes finite values through.
double stored(double value) {
  if (value >= COIN_DBL_MAX) {
    return 1e20;
  }
  return value <= -COIN_DBL_MAX ? -1e20 : value;
}

Answer solveThroughStandIn(const RandomModel& model, bool presolve) {
  XPRSprob prob = nullptr;
  XPRScreateprob(&prob);
  std::vector<double> lower, upper;
  for (int j = 0; j < model.cols; ++j) {
    lower.push_back(stored(model.lower[static_cast<std::size_t>(j)]));
    upper.push_back(stored(model.upper[static_cast<std::size_t>(j)]));
  }
  // Columns are added with no entries; the rows added next carry all of the matrix.
  XPRSaddcols64(prob, model.cols, 0, model.cost.data(), nullptr, nullptr, nullptr, lower.data(),
                upper.data());
  for (int i = 0; i < model.rows; ++i) {
    const auto k = static_cast<std::size_t>(i);
    std::vector<int> cols;
    std::vector<double> values;
    for (int j = 0; j < model.cols; ++j) {
      if (model.coefs[k][static_cast<std::size_t>(j)] != 0.0) {
        cols.push_back(j);
        values.push_back(model.coefs[k][static_cast<std::size_t>(j)]);
      }
    }
    const bool lowerFirst = model.lowerFirst[k] != 0;
    // Each range becomes two single-row calls, in the order drawn; start {0} covers the one row.
    for (const bool lowerSide : {lowerFirst, !lowerFirst}) {
      const xprs_int64_t start[] = {0};
      const char type = lowerSide ? 'G' : 'L';
      const double rhs = lowerSide ? model.rowLower[k] : model.rowUpper[k];
      XPRSaddrows64(prob, 1, static_cast<xprs_int64_t>(cols.size()), &type, &rhs, nullptr, start,
                    cols.data(), values.data());
    }
  }
  XPRSsetintcontrol(prob, XPRS_PRESOLVE, presolve ? 1 : 0);
  int stop = 0;
  int sol = 0;
  XPRSoptimize(prob, "", &stop, &sol);
  Answer answer;
  // The objective is read whatever sol is; agree uses it only when both sides are optimal.
  XPRSgetdblattrib(prob, XPRS_ATTR_OBJECTIVE, &answer.objective);
  XPRSdestroyprob(prob);
  switch (sol) {
    case 1:
      answer.status = "optimal";
      break;
    case 3:
      answer.status = "infeasible";
      break;
    case 4:
      answer.status = "unbounded";
      break;
    // Any other code is named by its number, so it never matches a clp status and counts as a
    // disagreement.
    default:
      answer.status = "status " + std::to_string(sol);
  }
  return answer;
}

void writeMps(const RandomModel& model, const std::string& path) {
  // The matrix is row-ordered and starts empty; setting the column count first lets appendRow take
  // indices below cols.
  CoinPackedMatrix matrix(false, 0, 0);
  matrix.setDimensions(0, model.cols);
  for (const auto& row : model.coefs) {
    std::vector<int> cols;
    std::vector<double> values;
    for (int j = 0; j < model.cols; ++j) {
      if (row[static_cast<std::size_t>(j)] != 0.0) {
        cols.push_back(j);
        values.push_back(row[static_cast<std::size_t>(j)]);
      }
    }
    matrix.appendRow(static_cast<int>(cols.size()), cols.data(), values.data());
  }
  CoinMpsIO writer;
  writer.messageHandler()->setLogLevel(0);
  // Here each range is one row with a RANGES entry, unlike the pair of rows on the XPRS side.
  writer.setMpsData(matrix, COIN_DBL_MAX, model.lower.data(), model.upper.data(), model.cost.data(),
                    nullptr, model.rowLower.data(), model.rowUpper.data(),
                    static_cast<char**>(nullptr), static_cast<char**>(nullptr));
  writer.writeMps(path.c_str());
}

// The clp program's last status line.
Answer solveWithClp(const std::string& path, bool presolve) {
  // Standard error is merged in, so status lines written there are scanned too.
  const std::string command = "clp " + path + (presolve ? "" : " -presolve off") + " -solve 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  Answer answer{"no answer", 0.0};
  std::array<char, 512> line{};
  // The last matching line wins. With no match, or no pipe, the answer stays "no answer", which
  // matches no XPRS status.
  while (pipe && std::fgets(line.data(), line.size(), pipe.get()) != nullptr) {
    const std::string text(line.data());
    double value = 0.0;
    if (std::sscanf(text.c_str(), "Optimal objective %lf", &value) == 1) {
      answer = {"optimal", value};
    } else if (text.starts_with("Primal infeasible") || text.starts_with("Problem is infeasible")) {
      answer = {"infeasible", 0.0};
    } else if (text.starts_with("Dual infeasible")) {
      answer = {"unbounded", 0.0};
    }
  }
  return answer;
}

bool agree(const Answer& ours, const Answer& clps) {
  if (ours.status != clps.status) {
    return false;
  }
  // The tolerance is relative with a floor of 1: clp -250 allows 2.5e-4, and clp 0.3 allows 1e-6.
  return ours.status != "optimal" || std::abs(ours.objective - clps.objective) <=
                                         1e-6 * std::max(1.0, std::abs(clps.objective));
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::stoi(argv[1]) : 20000;
  const int first = argc > 2 ? std::stoi(argv[2]) : 0;
  XPRSinit(nullptr);
  std::mt19937 random(kSeed);
  // The process id keeps runs at the same time from writing over each other's file.
  const std::string path = "/tmp/ranged_compare_" + std::to_string(getpid()) + ".mps";
  int disagreements = 0;
  int optimal = 0;
  int infeasible = 0;
  int unbounded = 0;
  for (int k = 0; k < first + count; ++k) {
    const RandomModel model = draw(random);
    // Skipped models are still drawn, so the generator stays in step.
    if (k < first) {
      continue;
    }
    writeMps(model, path);
    for (const bool presolve : {true, false}) {
      const Answer ours = solveThroughStandIn(model, presolve);
      const Answer clps = solveWithClp(path, presolve);
      // These tallies count the XPRS side only, once per presolve setting.
      optimal += ours.status == "optimal" ? 1 : 0;
      infeasible += ours.status == "infeasible" ? 1 : 0;
      unbounded += ours.status == "unbounded" ? 1 : 0;
      if (!agree(ours, clps)) {
        ++disagreements;
        std::printf("model %d, presolve %s: ours %s %.10g, clp %s %.10g\n", k,
                    presolve ? "on" : "off", ours.status.c_str(), ours.objective,
                    clps.status.c_str(), clps.objective);
        // The copy is named by model index in the current folder, and the next disagreeing run of
        // that model writes it again.
        writeMps(model, "ranged_compare_" + std::to_string(k) + ".mps");
      }
    }
  }
  // Removes the shared temporary file once every model is done.
  std::remove(path.c_str());
  XPRSfree();
  std::printf(
      "%d models from %d, twice each: %d optimal, %d infeasible, %d unbounded; %d disagree\n",
      count, first, optimal, infeasible, unbounded, disagreements);
  return disagreements == 0 ? 0 : 1;
}
