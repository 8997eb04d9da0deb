#pragma once

// Convex quadratic programs built around a known optimum: the point x*, the bounds it sits at, the
// row duals and the reduced gradient are chosen first, then the right-hand sides that make the
// rows with a dual active and the linear costs that make x* optimal (c = d - Qx* + A'y). The
// families are those on which a solver's checks meet badly scaled terms: a portfolio with a dense
// covariance, a tridiagonal Q, half the columns linear, and a small QP with an active row. Each
// copy with c and Q scaled by s keeps x* and scales the duals by s.

#include <xprs.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/repeatable_numbers.h"

namespace support {

struct QuadraticTerm {
  int col1;
  int col2;
  double coef;  // Q_ij, in 0.5 x'Qx
};

// min c'x + 0.5 x'Qx subject to rows of type 'L', 'G' or 'E' and the column bounds.
struct KnownQp {
  std::vector<double> lower, upper;
  std::vector<std::vector<std::pair<int, double>>> rows;
  std::vector<char> rowType;
  std::vector<double> rhs;
  std::vector<QuadraticTerm> quadratic;  // each pair once
  std::vector<double> costs;
  std::vector<double> optimum;  // x*
  double minimum = 0.0;

  int ncols() const { return static_cast<int>(lower.size()); }
};

inline KnownQp sizedQp(int ncols) {
  KnownQp qp;
  const auto n = static_cast<std::size_t>(ncols);
  qp.lower.resize(n);
  qp.upper.resize(n);
  qp.optimum.resize(n);
  return qp;
}

inline std::vector<double> timesQ(const KnownQp& qp, const std::vector<double>& x) {
  std::vector<double> product(x.size(), 0.0);
  for (const QuadraticTerm& term : qp.quadratic) {
    const auto i = static_cast<std::size_t>(term.col1);
    const auto j = static_cast<std::size_t>(term.col2);
    product[i] += term.coef * x[j];
    if (i != j) {
      product[j] += term.coef * x[i];
    }
  }
  return product;
}

inline double activity(const std::vector<std::pair<int, double>>& row,
                       const std::vector<double>& x) {
  double sum = 0.0;
  for (const auto& [col, coef] : row) {
    sum += coef * x[static_cast<std::size_t>(col)];
  }
  return sum;
}

// The right-hand sides that make the equality rows and the rows with a dual active at x* and leave
// the others slack, and the costs c = d - Qx* + A'y; then the minimum.
inline void completeAround(KnownQp& qp, const std::vector<double>& duals,
                           const std::vector<double>& reducedGradient) {
  for (std::size_t i = 0; i < qp.rows.size(); ++i) {
    const double at = activity(qp.rows[i], qp.optimum);
    const bool active = duals[i] != 0.0 || qp.rowType[i] == 'E';
    const double slack = active ? 0.0 : 1.0 + 0.1 * std::abs(at);
    qp.rhs.push_back(qp.rowType[i] == 'L' ? at + slack : at - slack);
  }
  const std::vector<double> qx = timesQ(qp, qp.optimum);
  qp.costs = reducedGradient;
  for (std::size_t j = 0; j < qp.costs.size(); ++j) {
    qp.costs[j] -= qx[j];
  }
  for (std::size_t i = 0; i < qp.rows.size(); ++i) {
    for (const auto& [col, coef] : qp.rows[i]) {
      qp.costs[static_cast<std::size_t>(col)] += coef * duals[i];
    }
  }
  qp.minimum = 0.0;
  for (std::size_t j = 0; j < qp.costs.size(); ++j) {
    qp.minimum += qp.costs[j] * qp.optimum[j] + 0.5 * qx[j] * qp.optimum[j];
  }
}

// The copy with c and Q times scale: the same optimum x*, duals and minimum times scale.
inline KnownQp scaledQp(KnownQp qp, double scale) {
  for (double& cost : qp.costs) {
    cost *= scale;
  }
  for (QuadraticTerm& term : qp.quadratic) {
    term.coef *= scale;
  }
  qp.minimum *= scale;
  return qp;
}

// A reduced gradient that holds a column at its lower bound (positive) or its upper one.
inline double holding(bool atUpper, double size, RepeatableNumbers& numbers) {
  const double magnitude = numbers.in(0.05, 1.0) * size;
  return atUpper ? -magnitude : magnitude;
}

// Where a column of x* sits: at a bound, with a reduced gradient that keeps it there, or inside.
struct Placement {
  double atLower;   // share of the columns at the lower bound
  double atUpper;   // share at the upper bound
  double gradient;  // greatest magnitude of a reduced gradient that holds a column at a bound
};

// Columns first..last in [lower, upper], placed at random.
inline void placeColumns(KnownQp& qp, std::size_t first, std::size_t last, double lower,
                         double upper, Placement placement, RepeatableNumbers& numbers,
                         std::vector<double>& reducedGradient) {
  for (std::size_t j = first; j < last; ++j) {
    qp.lower[j] = lower;
    qp.upper[j] = upper;
    const double draw = numbers.in(0.0, 1.0);
    if (draw < placement.atLower + placement.atUpper) {
      const bool atUpper = draw >= placement.atLower;
      qp.optimum[j] = atUpper ? upper : lower;
      reducedGradient[j] = holding(atUpper, placement.gradient, numbers);
    } else {
      qp.optimum[j] = lower + numbers.in(0.05, 0.95) * (upper - lower);
      reducedGradient[j] = 0.0;
    }
  }
}

// A long-only portfolio of ncols assets: risk 0.5 w'Sw with S = FF' + D of 10 factors, dense;
// costs of minus the expected returns, each weight in [0, 15 / ncols], the weights summing to 1
// (a row with a dual of either sign) and a least expected return (a row active with a positive
// dual). Of 300 assets 4 % sit at the cap, half at 0, the rest inside; S is positive definite, so
// x* is the only optimum.
inline KnownQp portfolioQp(int ncols, std::uint64_t seed) {
  RepeatableNumbers numbers(seed);
  KnownQp qp = sizedQp(ncols);
  const auto n = static_cast<std::size_t>(ncols);
  const double cap = 15.0 / ncols;
  constexpr int kFactors = 10;
  std::vector<std::vector<double>> factors(kFactors);
  for (auto& factor : factors) {
    for (std::size_t j = 0; j < n; ++j) {
      factor.push_back(numbers.in(-0.3, 0.3));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      double coef = i == j ? numbers.in(0.01, 0.05) : 0.0;
      for (const auto& factor : factors) {
        coef += factor[i] * factor[j];
      }
      qp.quadratic.push_back({static_cast<int>(i), static_cast<int>(j), coef});
    }
  }
  std::vector<double> reducedGradient(n, 0.0);
  const std::size_t capped = std::max<std::size_t>(1, n / 25);
  std::vector<std::size_t> inside;
  for (std::size_t j = 0; j < n; ++j) {
    qp.lower[j] = 0.0;
    qp.upper[j] = cap;
    if (j < capped) {
      qp.optimum[j] = cap;
      reducedGradient[j] = holding(true, 0.01, numbers);
    } else if (numbers.in(0.0, 1.0) < 0.5) {
      reducedGradient[j] = holding(false, 0.01, numbers);
    } else {
      inside.push_back(j);
      qp.optimum[j] = numbers.in(0.5, 1.5);
    }
  }
  double drawn = 0.0;
  for (const std::size_t j : inside) {
    drawn += qp.optimum[j];
  }
  const double left = 1.0 - static_cast<double>(capped) * cap;
  for (const std::size_t j : inside) {
    qp.optimum[j] *= left / drawn;
  }
  qp.rows.resize(2);
  qp.rowType = {'E', 'G'};
  for (std::size_t j = 0; j < n; ++j) {
    qp.rows[0].emplace_back(static_cast<int>(j), 1.0);
    qp.rows[1].emplace_back(static_cast<int>(j), numbers.in(0.02, 0.15));
  }
  completeAround(qp, {numbers.in(-0.01, 0.01), numbers.in(0.005, 0.02)}, reducedGradient);
  return qp;
}

// Q tridiagonal with a diagonal in [2, 3] and -1 beside it (positive definite), x in [0, 10] with
// 30 % of the columns at 0 and 5 % at 10, and ncols / 100 + 2 rows of 20 entries in [0, 1] each,
// every other one active with a negative dual.
inline KnownQp tridiagonalQp(int ncols, std::uint64_t seed) {
  RepeatableNumbers numbers(seed);
  KnownQp qp = sizedQp(ncols);
  std::vector<double> reducedGradient(static_cast<std::size_t>(ncols));
  placeColumns(qp, 0, qp.lower.size(), 0.0, 10.0, {0.3, 0.05, 2.0}, numbers, reducedGradient);
  for (int j = 0; j < ncols; ++j) {
    qp.quadratic.push_back({j, j, numbers.in(2.0, 3.0)});
    if (j + 1 < ncols) {
      qp.quadratic.push_back({j, j + 1, -1.0});
    }
  }
  const int nrows = ncols / 100 + 2;
  std::vector<double> duals;
  for (int i = 0; i < nrows; ++i) {
    qp.rowType.push_back('L');
    auto& row = qp.rows.emplace_back();
    for (int k = 0; k < 20; ++k) {
      row.emplace_back(static_cast<int>(numbers.in(0.0, ncols)), numbers.in(0.0, 1.0));
    }
    duals.push_back(i % 2 == 0 ? -numbers.in(0.1, 1.0) : 0.0);
  }
  completeAround(qp, duals, reducedGradient);
  return qp;
}

// The first half of the columns quadratic (a diagonal in [1, 2] with -0.3 beside it), the second
// linear, all in [0, 10]; ncols / 40 equality rows, row i holding linear column i strictly inside
// its bounds, ten quadratic columns and five linear ones at a bound. The other linear columns sit
// at a bound with a reduced gradient that holds them, so the rows fix the free linear columns
// from the quadratic ones and x* is the only optimum.
inline KnownQp halfLinearQp(int ncols, std::uint64_t seed) {
  RepeatableNumbers numbers(seed);
  KnownQp qp = sizedQp(ncols);
  const auto n = static_cast<std::size_t>(ncols);
  const std::size_t half = n / 2;
  const std::size_t nrows = n / 40;
  std::vector<double> reducedGradient(n);
  placeColumns(qp, 0, half, 0.0, 10.0, {0.3, 0.05, 2.0}, numbers, reducedGradient);
  placeColumns(qp, half + nrows, n, 0.0, 10.0, {0.7, 0.3, 1.0}, numbers, reducedGradient);
  for (std::size_t j = half; j < half + nrows; ++j) {
    qp.lower[j] = 0.0;
    qp.upper[j] = 10.0;
    qp.optimum[j] = numbers.in(2.0, 8.0);
    reducedGradient[j] = 0.0;
  }
  for (std::size_t j = 0; j < half; ++j) {
    const int col = static_cast<int>(j);
    qp.quadratic.push_back({col, col, numbers.in(1.0, 2.0)});
    if (j + 1 < half) {
      qp.quadratic.push_back({col, col + 1, -0.3});
    }
  }
  const auto pick = [&](std::size_t from, std::size_t count) {
    return static_cast<int>(from + static_cast<std::size_t>(numbers.in(0.0, 1.0) * count));
  };
  std::vector<double> duals;
  for (std::size_t i = 0; i < nrows; ++i) {
    qp.rowType.push_back('E');
    auto& row = qp.rows.emplace_back();
    row.emplace_back(static_cast<int>(half + i), numbers.in(0.5, 1.5));
    for (int k = 0; k < 10; ++k) {
      row.emplace_back(pick(0, half), numbers.in(-1.0, 1.0));
    }
    for (int k = 0; k < 5; ++k) {
      row.emplace_back(pick(half + nrows, n - half - nrows), numbers.in(-1.0, 1.0));
    }
    duals.push_back(numbers.in(-1.0, 1.0));
  }
  completeAround(qp, duals, reducedGradient);
  return qp;
}

// Three columns in [0, 5], Q = [2 0.5 0; 0.5 1 0; 0 0 1], x* = (1, 1, 0) with x2 held at 0, and
// x0 + 2 x1 + x2 >= 3 active with dual 0.7.
inline KnownQp smallActiveRowQp() {
  KnownQp qp = sizedQp(3);
  qp.lower = {0.0, 0.0, 0.0};
  qp.upper = {5.0, 5.0, 5.0};
  qp.optimum = {1.0, 1.0, 0.0};
  qp.quadratic = {{0, 0, 2.0}, {0, 1, 0.5}, {1, 1, 1.0}, {2, 2, 1.0}};
  qp.rows = {{{0, 1.0}, {1, 2.0}, {2, 1.0}}};
  qp.rowType = {'G'};
  completeAround(qp, {0.7}, {0.0, 0.0, 0.4});
  return qp;
}

// The model through the library's calls; sense -1 maximises the negated objective, whose optimum
// is the same point. The first non-zero return code of the calls, or 0.
inline int loadKnownQp(XPRSprob prob, const KnownQp& qp, int sense) {
  std::vector<double> costs = qp.costs;
  for (double& cost : costs) {
    cost *= sense;
  }
  if (int code = XPRSaddcols64(prob, qp.ncols(), 0, costs.data(), nullptr, nullptr, nullptr,
                               qp.lower.data(), qp.upper.data())) {
    return code;
  }
  std::vector<xprs_int64_t> starts;
  std::vector<int> cols;
  std::vector<double> coefs;
  for (const auto& row : qp.rows) {
    starts.push_back(static_cast<xprs_int64_t>(cols.size()));
    for (const auto& [col, coef] : row) {
      cols.push_back(col);
      coefs.push_back(coef);
    }
  }
  const std::vector<double> ranges(qp.rows.size(), 0.0);
  if (int code =
          XPRSaddrows64(prob, static_cast<int>(qp.rows.size()),
                        static_cast<xprs_int64_t>(cols.size()), qp.rowType.data(), qp.rhs.data(),
                        ranges.data(), starts.data(), cols.data(), coefs.data())) {
    return code;
  }
  std::vector<int> col1, col2;
  std::vector<double> values;
  for (const QuadraticTerm& term : qp.quadratic) {
    col1.push_back(term.col1);
    col2.push_back(term.col2);
    values.push_back(sense * term.coef);
  }
  if (int code = XPRSchgmqobj64(prob, static_cast<xprs_int64_t>(values.size()), col1.data(),
                                col2.data(), values.data())) {
    return code;
  }
  return XPRSchgobjsense(prob, sense > 0 ? XPRS_OBJ_MINIMIZE : XPRS_OBJ_MAXIMIZE);
}

}  // namespace support
