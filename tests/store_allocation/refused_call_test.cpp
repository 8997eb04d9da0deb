// A call that changes the stand-in's model and runs out of memory part way changes nothing: each
// allocation of each call is made to fail in turn (those of the C++ containers, then the
// reallocations of the store's own arrays), and the problem must then hold the model it held
// before, keep the results of its last solve, and solve as a twin that never got the call.

#include <gtest/gtest.h>
#include <xprs.h>
#include <xprs_testapi.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "failing_allocation.h"

namespace {

using store_allocation::FailingAllocation;

// What a call may change: the model and what is handed to the next solve besides it.
struct State {
  xprs_test::Model model;
  std::map<int, double> initialValues;
  std::optional<std::vector<int>> basisRows;
  std::optional<std::vector<int>> basisCols;

  bool operator==(const State&) const = default;
};

State stateOf(XPRSprob prob) {
  const xprs_test::SolveSetup setup = xprs_test::setup(prob);
  return {xprs_test::model(prob), setup.initialValues, setup.basisRows, setup.basisCols};
}

struct Solve {
  int returned = -1;
  int solveStatus = -1;
  int solutionStatus = -1;
  std::vector<double> x;

  bool operator==(const Solve&) const = default;
};

// The values of the last solve, empty where there are none.
std::vector<double> valuesOf(XPRSprob prob) {
  const std::size_t columns = xprs_test::model(prob).columns.size();
  std::vector<double> x(columns);
  int available = 0;
  if (XPRSgetsolution(prob, &available, x.data(), 0, static_cast<int>(columns) - 1) != 0 ||
      available == 0) {
    return {};
  }
  return x;
}

Solve solve(XPRSprob prob) {
  Solve solve;
  solve.returned = XPRSoptimize(prob, "", &solve.solveStatus, &solve.solutionStatus);
  solve.x = valuesOf(prob);
  return solve;
}

std::string lastError(XPRSprob prob) {
  char text[XPRS_LASTERROR_SIZE] = {};
  XPRSgetlasterror(prob, text);
  return text;
}

// A call and what the problem is given before it (beside the model every case starts from).
struct ModelCall {
  const char* name;
  std::function<void(XPRSprob)> prepare;
  std::function<int(XPRSprob)> call;
};

// Allocates nothing: it runs inside the calls that are made to fail.
template <std::size_t N>
int setColumnTypes(XPRSprob prob, const int (&cols)[N], const char (&types)[N + 1]) {
  return XPRSchgcoltype(prob, static_cast<int>(N), cols, types);
}

// Columns x0, x1 in [0, 10] and x2 in [0, 1]; min -x0 - 2 x1 + x2 subject to r0: x0 + x1 <= 8
// and r1: x0 - x1 + x2 >= -2; named.
void buildBaseModel(XPRSprob prob) {
  const std::vector<double> objective = {-1.0, -2.0, 1.0};
  const std::vector<xprs_int64_t> starts = {0, 2, 4};
  const std::vector<int> rows = {0, 1, 0, 1, 1};
  const std::vector<double> coefs = {1.0, 1.0, 1.0, -1.0, 1.0};
  const std::vector<double> lower = {0.0, 0.0, 0.0};
  const std::vector<double> upper = {10.0, 10.0, 1.0};
  const std::string types = "LG";
  const std::vector<double> rhs = {8.0, -2.0};
  ASSERT_EQ(XPRSaddrows64(prob, 2, 0, types.data(), rhs.data(), nullptr, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(XPRSaddcols64(prob, 3, 5, objective.data(), starts.data(), rows.data(), coefs.data(),
                          lower.data(), upper.data()),
            0);
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_COLUMN, "x0\0x1\0x2", 0, 2), 0);
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_ROW, "r0\0r1", 0, 1), 0);
}

const std::vector<ModelCall>& modelCalls() {
  static const std::vector<ModelCall> calls = {
      {"XPRSaddcols64", nullptr,
       [](XPRSprob prob) {
         static const double objective[] = {-3.0, 0.5};
         static const xprs_int64_t starts[] = {0, 2};
         static const int rows[] = {0, 1, 1};
         static const double coefs[] = {1.0, 2.0, -1.0};
         static const double lower[] = {0.0, 0.0};
         static const double upper[] = {5.0, 1e20};
         return XPRSaddcols64(prob, 2, 3, objective, starts, rows, coefs, lower, upper);
       }},
      {"XPRSaddrows64", nullptr,
       [](XPRSprob prob) {
         // A range row that names x0 twice, then a row of x1 and x2.
         static const char types[] = "RL";
         static const double rhs[] = {9.0, 7.0};
         static const double ranges[] = {4.0, 0.0};
         static const xprs_int64_t starts[] = {0, 3};
         static const int cols[] = {0, 2, 0, 1, 2};
         static const double coefs[] = {1.0, 1.0, 1.0, 1.0, 1.0};
         return XPRSaddrows64(prob, 2, 5, types, rhs, ranges, starts, cols, coefs);
       }},
      {"XPRSaddnames of columns", nullptr,
       [](XPRSprob prob) {
         return XPRSaddnames(prob, XPRS_NAMES_COLUMN, "alpha\0b\0gamma_column", 0, 2);
       }},
      {"XPRSaddnames of objectives", nullptr,
       [](XPRSprob prob) { return XPRSaddnames(prob, XPRS_NAMES_OBJECTIVE, "cost", 0, 0); }},
      {"XPRSchgcoltype", nullptr,
       [](XPRSprob prob) {
         return setColumnTypes(prob, {0, 2}, "IB");
       }},
      {"XPRSchgglblimit",
       [](XPRSprob prob) {
         ASSERT_EQ(setColumnTypes(prob, {0, 1}, "SS"), 0);
         const int col = 0;
         const double limit = 1.0;
         ASSERT_EQ(XPRSchgglblimit(prob, 1, &col, &limit), 0);
       },
       [](XPRSprob prob) {
         // One column with a limit, one without.
         static const int cols[] = {0, 1};
         static const double limits[] = {2.0, 3.0};
         return XPRSchgglblimit(prob, 2, cols, limits);
       }},
      {"XPRSaddqmatrix64", nullptr,
       [](XPRSprob prob) {
         static const int first[] = {0, 2};
         static const int second[] = {1, 2};
         static const double coefs[] = {1.0, 0.5};
         return XPRSaddqmatrix64(prob, 0, 2, first, second, coefs);
       }},
      {"XPRSchgmqobj64",
       [](XPRSprob prob) {
         const int col = 0;
         const double coef = 1.0;
         ASSERT_EQ(XPRSchgmqobj64(prob, 1, &col, &col, &coef), 0);
       },
       [](XPRSprob prob) {
         // A pair the objective has, a new one given twice and another new one.
         static const int first[] = {0, 1, 0, 1};
         static const int second[] = {0, 0, 1, 1};
         static const double coefs[] = {2.0, 0.25, 0.5, 3.0};
         return XPRSchgmqobj64(prob, 4, first, second, coefs);
       }},
      {"XPRSchgobjn of a new objective", nullptr,
       [](XPRSprob prob) {
         static const int cols[] = {0, 2, -1};
         static const double coefs[] = {1.0, 1.0, 4.0};
         return XPRSchgobjn(prob, 1, 3, cols, coefs);
       }},
      {"XPRSchgobjsense", nullptr,
       [](XPRSprob prob) { return XPRSchgobjsense(prob, XPRS_OBJ_MAXIMIZE); }},
      {"XPRSsetobjdblcontrol", nullptr,
       [](XPRSprob prob) { return XPRSsetobjdblcontrol(prob, 0, XPRS_OBJECTIVE_WEIGHT, 2.0); }},
      {"XPRSnlpaddformulas", nullptr,
       [](XPRSprob prob) {
         // -(x1 ^ 2) on row 1.
         const int row = 1;
         static const int starts[] = {0, 5};
         static const int types[] = {XPRS_TOKEN_COLUMN, XPRS_TOKEN_CONSTANT, XPRS_TOKEN_OPERATOR,
                                     XPRS_TOKEN_OPERATOR, XPRS_TOKEN_END};
         static const double values[] = {1, 2, XPRS_OP_EXPONENT, XPRS_OP_UNARYMINUS, 0};
         return XPRSnlpaddformulas(prob, 1, &row, starts, 1, types, values);
       }},
      {"XPRSaddsets64", nullptr,
       [](XPRSprob prob) {
         static const char types[] = "12";
         static const xprs_int64_t starts[] = {0, 2, 5};
         static const int cols[] = {0, 1, 0, 1, 2};
         static const double weights[] = {1.0, 2.0, 1.0, 2.0, 3.0};
         return XPRSaddsets64(prob, 2, 5, types, starts, cols, weights);
       }},
      {"XPRSsetindicators",
       [](XPRSprob prob) {
         ASSERT_EQ(setColumnTypes(prob, {2}, "B"), 0);
         const int row = 1;
         const int col = 2;
         const int complement = 1;
         ASSERT_EQ(XPRSsetindicators(prob, 1, &row, &col, &complement), 0);
       },
       [](XPRSprob prob) {
         // A new indicator on row 0 and none on row 1 any more.
         static const int rows[] = {0, 1};
         static const int cols[] = {2, 2};
         static const int complements[] = {-1, 0};
         return XPRSsetindicators(prob, 2, rows, cols, complements);
       }},
      {"XPRSnlpsetinitval", nullptr,
       [](XPRSprob prob) {
         static const int cols[] = {0, 2};
         static const double values[] = {1.0, 0.5};
         return XPRSnlpsetinitval(prob, 2, cols, values);
       }},
      {"XPRSloadbasis", nullptr,
       [](XPRSprob prob) {
         static const int rows[] = {1, 1};
         static const int cols[] = {0, 0, 0};
         return XPRSloadbasis(prob, rows, cols);
       }},
  };
  return calls;
}

// How an allocation is made to fail: the nth of the call's operator new, or the nth
// reallocation of the store's own arrays (which grow with realloc and mremap).
enum class Seam { kOperatorNew, kStoreArrays };

class RefusedCall : public ::testing::TestWithParam<Seam> {
 protected:
  void SetUp() override {
    xprs_test::reset();
    // The journal's records are made outside the calls' bodies, where no failure is caught.
    xprs_test::setJournalling(false);
    ASSERT_EQ(XPRSinit(nullptr), 0);
  }
  void TearDown() override { xprs_test::reset(); }

  // The base model with what the call is prepared with, solved so that it has results.
  static XPRSprob preparedProblem(const ModelCall& c) {
    XPRSprob prob = nullptr;
    EXPECT_EQ(XPRScreateprob(&prob), 0);
    buildBaseModel(prob);
    if (c.prepare) {
      c.prepare(prob);
    }
    solve(prob);
    return prob;
  }

  // Runs the call with the nth allocation made to fail; whether the failure came.
  bool callFailingAt(const ModelCall& c, XPRSprob prob, long nth, int& returned) const {
    if (GetParam() == Seam::kOperatorNew) {
      const FailingAllocation failing(nth);
      returned = c.call(prob);
      return failing.failed();
    }
    xprs_test::failStoreReallocation(static_cast<int>(nth));
    returned = c.call(prob);
    const bool failed = !xprs_test::storeReallocationFailurePending();
    xprs_test::failStoreReallocation(0);
    return failed;
  }

  // Each allocation of the call made to fail in turn, until the call makes fewer; returns how
  // many it makes.
  long expectAllOrNothing(const ModelCall& c) {
    SCOPED_TRACE(c.name);
    XPRSprob twin = preparedProblem(c);
    const Solve unchanged = solve(twin);
    XPRSprob changed = preparedProblem(c);
    EXPECT_EQ(c.call(changed), 0) << lastError(changed);
    const State afterCall = stateOf(changed);
    long nth = 1;
    for (;; ++nth) {
      SCOPED_TRACE("allocation " + std::to_string(nth));
      XPRSprob prob = preparedProblem(c);
      const State before = stateOf(prob);
      const std::vector<double> values = valuesOf(prob);
      int returned = -1;
      if (!callFailingAt(c, prob, nth, returned)) {
        EXPECT_EQ(returned, 0) << lastError(prob);
        EXPECT_TRUE(stateOf(prob) == afterCall);
        break;
      }
      // A failure the call can do without (packing names) leaves the call's change whole.
      if (returned == 0) {
        EXPECT_TRUE(stateOf(prob) == afterCall);
        continue;
      }
      EXPECT_EQ(lastError(prob), "Out of memory.");
      EXPECT_TRUE(stateOf(prob) == before) << "the refused call changed the problem";
      EXPECT_EQ(valuesOf(prob), values) << "the refused call dropped the last solve's values";
      EXPECT_EQ(solve(prob), unchanged);
      // The problem takes the call once memory is there.
      EXPECT_EQ(c.call(prob), 0) << lastError(prob);
      EXPECT_TRUE(stateOf(prob) == afterCall);
    }
    return nth - 1;
  }
};

TEST_P(RefusedCall, EveryModelChangingCallIsAllOrNothingAtEachAllocation) {
  long allocations = 0;
  for (const ModelCall& c : modelCalls()) {
    allocations += expectAllOrNothing(c);
  }
  // The failures reach the library's calls.
  EXPECT_GT(allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(Seams, RefusedCall,
                         ::testing::Values(Seam::kOperatorNew, Seam::kStoreArrays),
                         [](const ::testing::TestParamInfo<Seam>& info) {
                           return info.param == Seam::kOperatorNew ? std::string("OperatorNew")
                                                                   : std::string("StoreArrays");
                         });

}  // namespace
