#pragma once

// What a problem holds and is given besides its controls: the model's parts as the library's
// callers describe them, what a solve is handed besides the model, and the solutions of a pool.
// The library's store, its engine and its test interface share these.

#include <xprs.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace xprs_impl {

struct QuadTerm {
  int col1 = 0;
  int col2 = 0;
  double coef = 0.0;

  bool operator==(const QuadTerm&) const = default;
};

struct Token {
  int type = 0;
  double value = 0.0;

  bool operator==(const Token&) const = default;
};

struct Column {
  double lb = 0.0;
  double ub = 0.0;
  char type = 'C';
  double limit = 0.0;  // semi-continuous limit
  std::string name;

  bool operator==(const Column&) const = default;
};

struct Row {
  char type = 'N';
  double rhs = 0.0;
  double range = 0.0;
  // One entry per column, in the order the columns first appeared; repeated entries were summed.
  std::vector<int> cols;
  std::vector<double> coefs;
  // Terms of a symmetric matrix Q as given: (i, j, v) with i != j stands for Q_ij and Q_ji; the
  // row holds x'Qx.
  std::vector<QuadTerm> quad;
  std::vector<Token> formula;  // postfix, ends with the end token; empty when none
  std::string name;
  int indicatorCol = -1;
  int complement = 0;  // 0 no indicator, 1 active at 1, -1 active at 0

  bool operator==(const Row&) const = default;
};

struct Objective {
  std::vector<double> coefs;  // one per column
  // What column -1 holds: the objective's constant term negated.
  double negatedConstant = 0.0;
  std::map<int, int> intControls;
  std::map<int, double> dblControls;
  std::string name;

  bool operator==(const Objective&) const = default;
};

struct Set {
  char type = '1';
  std::vector<int> cols;
  std::vector<double> weights;
  std::string name;

  bool operator==(const Set&) const = default;
};

struct Model {
  std::vector<Column> columns;
  std::vector<Row> rows;
  std::vector<Objective> objectives;  // objective 0 always exists
  int sense = XPRS_OBJ_MINIMIZE;
  // Terms of a symmetric matrix Q, one per unordered column pair, the first column not above the
  // second; objective 0 holds 0.5 x'Qx.
  std::vector<QuadTerm> quadObjective;
  std::vector<Set> sets;

  bool operator==(const Model&) const = default;
};

// What the caller handed over for solving besides the model.
struct Directives {
  std::vector<int> cols;
  std::vector<int> priorities;  // empty when none were given
  std::string dirs;
  std::vector<double> upPseudo;
  std::vector<double> downPseudo;
};

struct MipStart {
  std::vector<double> values;
  std::vector<int> cols;  // empty when the values are of columns 0 .. n - 1
  std::string name;
};

struct Preset {
  std::string description;
  int preset = 0;
  int maxJobs = 0;
  const void* data = nullptr;
};

struct FileRequest {
  std::string function;
  std::string filename;
  std::string flags;
};

struct SolveSetup {
  std::optional<std::vector<int>> basisRows;
  std::optional<std::vector<int>> basisCols;
  std::vector<Directives> directives;
  std::vector<MipStart> mipStarts;
  std::map<int, double> initialValues;  // column -> start value for the nonlinear solver
  std::vector<Preset> presets;
  std::vector<FileRequest> files;  // writeprob, writeprtsol, writebasis, save, in call order
  std::vector<int> fixCalls;       // the options of every fixmipentities call
};

struct PoolSolution {
  int id = 0;
  std::vector<double> x;
  double objective = 0.0;
};

}  // namespace xprs_impl
