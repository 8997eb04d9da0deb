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

// What the program prints after a solve: one line per status, the objective value when a
// solution is available, and the non-zero primal values by column name.
void printReport(const kelRec& model, std::ostream& out);

// The full solution: statuses, objective, and per column its primal value, reduced cost and basis
// status, per row its dual and basis status ("-" where the solver gave none).
void writeSolution(const kelRec& model, std::ostream& out);

}  // namespace host
