#pragma once

// Whether a quadratic objective is convex for the sense it is optimised in: Q in 0.5 x'Qx must be
// positive semidefinite where it is minimised and negative semidefinite where it is maximised.
// A diagonal entry of the wrong sign for the sense settles it at once, at any size. Otherwise the
// test factorises Q scaled to unit diagonal, so that its verdict does not depend on the scale of
// the columns. The factors can fill in far beyond Q on some sparse matrices: the test predicts
// their size before it factorises, keeps within a budget of memory and work, and polls the run's
// time limit and interrupt as it goes.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "problem_data.h"

namespace xprs_engine {

enum class Convexity {
  Convex,
  NotConvex,
  Unsettled,  // settling it would take more memory or work than the budget allows
  Stopped,    // the poll asked to stop
};

struct ConvexityBudget {
  // Entries the factors of one block may hold: entriesPerTerm per term, within least and most.
  double entriesPerTerm = 20.0;
  std::size_t leastEntries = std::size_t{1} << 22;  // 48 MiB of factors
  std::size_t mostEntries = std::size_t{1} << 24;   // 192 MiB
  // Multiply-adds of all factorisations together.
  double mostOperations = 1e10;
  // Polled before each block and about every quarter million operations; true stops the test.
  std::function<bool()> stop;
};

// terms name each unordered pair of columns once, as the stored objective does; sense is +1 where
// sense * Q is minimised (-1: maximised). Columns without terms play no part.
Convexity convexityOf(const std::vector<xprs_impl::QuadTerm>& terms, int sense,
                      const ConvexityBudget& budget);

// The budget of a run: the default, unless another was put in its place.
ConvexityBudget runBudget();
// Puts budget in the default's place for the runs from now on; none brings the default back.
void replaceRunBudget(std::optional<ConvexityBudget> budget);

}  // namespace xprs_engine
