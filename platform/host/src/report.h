// The texts the program shows of a model and its solve: the one-line summary of the model read,
// the report after a solve (values, status lines, objective), the status texts and -h's legend of
// them, why a model was not solved, the total time, and the full solution a solution file holds.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "kel_rec.h"

namespace host {

std::string solveStatusText(int status);

// Whether the solver stopped without working the model out: for a reason it does not name (an
// error, a model it cannot handle, memory that ran out), on numerical errors, or at a normal end
// without any solution status.
bool notSolved(const kelRec::Results& results);
std::string solutionStatusText(std::optional<int> status);

// The program's last word on a model that was not solved: the reason the solver gave last in its
// log, or, where the log gave none, the solve status.
std::string notSolvedText(const kelRec::Results& results);

// What -h says of the two status lines the program prints, each status's numbers and texts, in
// lines of at most width characters.
std::string statusLegend(std::size_t width);

// One line on the model read, as the COIN-OR programs give it: its name, rows, columns and
// non-zeros (those of its rows' entries, so before they are freed).
std::string modelSummary(const kelRec& model);

// The last line of a run, its wall-clock time.
std::string totalTime(double seconds);

// The non-zero primal values the terminal gets without being asked for all: about a screenful.
inline constexpr std::size_t kShownValues = 20;
inline constexpr std::size_t kAllValues = static_cast<std::size_t>(-1);

// What the program prints after a solve: the non-zero primal values by column name (at most
// shownValues of them, then how many more there are and how to get them), then one line per
// status and the objective value when a solution is available, so that these end the report.
void printReport(const kelRec& model, std::ostream& out, std::size_t shownValues = kShownValues);

// The full solution: statuses, objective, and per column its primal value, reduced cost and basis
// status, per row its dual and basis status ("-" where the solver gave none).
void writeSolution(const kelRec& model, std::ostream& out);

}  // namespace host
