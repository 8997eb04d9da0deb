#pragma once

#include <vector>

#include "ezo/opt/model_container.h"

// What the host means by a batch: its functions evaluated at a point x (one value per column),
// read straight from the host's containers so that a translation can be checked against them.
namespace support {

// f(x) of item i of a linear-function batch: its coefficients against its variables, plus its
// constant term.
double hostLinearValue(const ezo::opt::ConstraintContainer& batch, int item,
                       const std::vector<double>& x);

// f(x) of item i of a quadratic-function batch: its linear coefficients (id 2) against its
// variables, plus the sum of its terms v x[r] x[c] (positions r and c of its variables), plus its
// constant term.
double hostQuadraticValue(const ezo::opt::ConstraintContainer& batch, int item,
                          const std::vector<double>& x);

}  // namespace support
