#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "kel_rec.h"

namespace host {

std::string solveStatusText(int status);

// Whether the solver stopped without working the model out: for a reason it does not name (an
// error, a model it cannot handle) or at a normal end without any solution status.
bool notSolved(const kelRec::Results& results);
std::string solutionStatusText(std::optional<int> status);

// One line on the model read, as the COIN-OR programs give it: its name, rows, columns and
// non-zeros.
std::string modelSummary(const kelRec& model);

// The last line of a run, its wall-clock time.
std::string totalTime(double seconds);

// What the program prints after a solve: one line per status, the objective value when a
// solution is available, and the non-zero primal values by column name.
void printReport(const kelRec& model, std::ostream& out);

// The full solution: statuses, objective, and per column its primal value, reduced cost and basis
// status, per row its dual and basis status ("-" where the solver gave none).
void writeSolution(const kelRec& model, std::ostream& out);

}  // namespace host
