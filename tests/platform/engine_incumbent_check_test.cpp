// The check of a MIP's solution against the model as given, which stands between Cbc's answer and
// what the engine reports: each of the model's conditions, with tolerances relative to the row.

#include <gtest/gtest.h>

#include <CoinFinite.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/mip/incumbent_check.h"

namespace incumbent_check {
namespace {

using xprs_engine::ColumnModel;

// min anything; row 0: 1e8 x0 + x1 >= 1; row 1: x0 - x1 <= 3; 0 <= x0, x1 <= 4, x0 integer;
// x2 semi-continuous in [2, 5]; x3, x4, x5 a set of type 1.
ColumnModel model() {
  ColumnModel m;
  m.ncols = 6;
  m.nrows = 2;
  const std::vector<int> rows = {0, 1, 0, 1};
  const std::vector<int> cols = {0, 0, 1, 1};
  const std::vector<double> coefs = {1e8, 1.0, 1.0, -1.0};
  m.matrix = CoinPackedMatrix(true, rows.data(), cols.data(), coefs.data(), 4);
  m.matrix.setDimensions(2, 6);
  m.rowLower = {1.0, -COIN_DBL_MAX};
  m.rowUpper = {COIN_DBL_MAX, 3.0};
  m.colLower = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  m.colUpper = {4.0, 4.0, 5.0, 1.0, 1.0, 1.0};
  m.integer = {1, 0, 0, 0, 0, 0};
  m.semiContinuous = {{2, 2.0, 5.0}};
  m.sets = {{1, {3, 4, 5}, {1.0, 2.0, 3.0}}};
  m.objective.assign(6, 0.0);
  return m;
}

struct CheckCase {
  const char* what;
  std::vector<double> x;
  std::optional<std::string> failure;  // the start of the reason; none: the point holds
};

TEST(IncumbentCheck, NamesTheFirstConditionAPointFails) {
  const std::vector<CheckCase> cases = {
      {"a feasible point", {1, 0, 0, 0, 1, 0}, std::nullopt},
      {"a row missed by less than its tolerance", {0, 1 - 1e-8, 3, 0, 0, 0.5}, std::nullopt},
      // The point Cbc rounds to when it takes x0 = 1e-8 as integral: the row misses by 1.
      {"row off by far more than its tolerance", {0, 0, 0, 0, 0, 0}, "row 0"},
      {"the row's bound missed slightly", {0, 0.999, 0, 0, 0, 0}, "row 0"},
      {"a fractional integer column", {0.5, 0, 0, 0, 0, 0}, "integer column 0"},
      {"a column above its bound", {1, 4.01, 0, 0, 0, 0}, "column 1"},
      {"semi-continuous between 0 and its lower bound",
       {1, 0, 1, 0, 0, 0},
       "semi-continuous column 2"},
      {"two members of a set of type 1", {1, 0, 0, 1, 0, 1}, "set 0"},
  };
  const ColumnModel m = model();
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> failure = xprs_engine::incumbentFailure(m, c.x.data());
    ASSERT_EQ(failure.has_value(), c.failure.has_value()) << failure.value_or("");
    if (c.failure) {
      EXPECT_EQ(failure->rfind(*c.failure, 0), 0u) << *failure;
    }
  }
}

// Stored rows 0 and 1 state 1 <= x0 <= 2 as a range pair, which the solver takes as one row;
// stored rows 2 and 3 follow as translated rows 1 and 2, and the translation adds row 3.
ColumnModel rangedModel(double storedRow2Upper, double addedRowUpper) {
  ColumnModel m;
  m.ncols = 1;
  m.nrows = 4;
  m.rangePairs = {{0, 1}};
  const std::vector<int> rows = {0, 1, 2, 3};
  const std::vector<int> cols = {0, 0, 0, 0};
  const std::vector<double> coefs = {1.0, 1.0, 1.0, 1.0};
  m.matrix = CoinPackedMatrix(true, rows.data(), cols.data(), coefs.data(), 4);
  m.rowLower = {1.0, -COIN_DBL_MAX, 0.0, -COIN_DBL_MAX};
  m.rowUpper = {2.0, storedRow2Upper, COIN_DBL_MAX, addedRowUpper};
  m.colLower = {0.0};
  m.colUpper = {10.0};
  m.integer = {0};
  m.objective = {0.0};
  return m;
}

TEST(IncumbentCheck, NamesARowAsTheCallerNumbersIt) {
  const double x[] = {1.5};
  const std::optional<std::string> stored = xprs_engine::incumbentFailure(rangedModel(0.5, 10), x);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->rfind("row 2 has the activity 1.5", 0), 0u) << *stored;
  const std::optional<std::string> added = xprs_engine::incumbentFailure(rangedModel(5, 1), x);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->rfind("a row the engine added", 0), 0u) << *added;
}

}  // namespace
}  // namespace incumbent_check
