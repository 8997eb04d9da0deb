// QPs built around a known optimum (tests/support/known_optimum_qp.h) at full size, each with c and
// Q scaled by 1e-6 to 1e6, through the stand-in: the status, how far the point reported is from
// x* (the largest distance as a share of the column's box, and how many columns are off by more
// than 1e-4 of it), the wall time, and why the run ended not solved where it did. Every scale
// must give the same answer: x* reported optimal. Not a test (the largest models take seconds).
//
// Usage: qp_scales [family ...]  (portfolio, portfolio-1000, tridiagonal, half-linear, small; all
// by default)
// Exits 1 when a run does not report x* optimal.

#include <xprs.h>
#include <xprs_testapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/known_optimum_qp.h"

namespace {

struct Family {
  const char* name;
  std::function<support::KnownQp()> build;
};

const Family kFamilies[] = {
    {"portfolio", [] { return support::portfolioQp(300, 7); }},
    {"portfolio-1000", [] { return support::portfolioQp(1000, 7); }},
    {"tridiagonal", [] { return support::tridiagonalQp(500, 7); }},
    {"half-linear", [] { return support::halfLinearQp(2000, 7); }},
    {"small", [] { return support::smallActiveRowQp(); }},
};

constexpr double kScales[] = {1e-6, 1e-3, 1.0, 1e3, 1e6};
// A column off x* by more than this share of its box counts as wrong.
constexpr double kOff = 1e-4;

std::string lastError(XPRSprob prob) {
  char text[XPRS_LASTERROR_SIZE] = {};
  XPRSgetlasterror(prob, text);
  return text;
}

// Solves one scaled copy and prints a line; whether x* was reported optimal.
bool run(const Family& family, const support::KnownQp& qp, double scale) {
  xprs_test::reset();
  XPRSinit(nullptr);
  XPRSprob prob = nullptr;
  XPRScreateprob(&prob);
  if (support::loadKnownQp(prob, support::scaledQp(qp, scale), 1) != 0) {
    std::printf("%-12s %8.0e  load failed: %s\n", family.name, scale, lastError(prob).c_str());
    return false;
  }
  int stop = -1;
  int sol = -1;
  const auto start = std::chrono::steady_clock::now();
  const int code = XPRSoptimize(prob, "", &stop, &sol);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<double> x(qp.optimum.size());
  int status = 0;
  double worst = 0.0;
  int off = 0;
  if (sol == 1 || sol == 2) {
    XPRSgetsolution(prob, &status, x.data(), 0, qp.ncols() - 1);
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double share = std::abs(x[j] - qp.optimum[j]) / (qp.upper[j] - qp.lower[j]);
      worst = std::max(worst, share);
      off += share > kOff ? 1 : 0;
    }
  }
  const bool right = code == 0 && sol == 1 && off == 0;
  std::printf("%-12s %8.0e  code %d stop %d sol %d  worst %.2e off %4d  %6.2f s%s%s\n", family.name,
              scale, code, stop, sol, worst, off, seconds, right ? "" : "  ",
              right ? "" : lastError(prob).c_str());
  XPRSdestroyprob(prob);
  XPRSfree();
  return right;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> chosen(argv + 1, argv + argc);
  bool all = true;
  for (const Family& family : kFamilies) {
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), family.name) == chosen.end()) {
      continue;
    }
    const support::KnownQp qp = family.build();
    for (const double scale : kScales) {
      all &= run(family, qp, scale);
    }
  }
  return all ? 0 : 1;
}
