// The proofs of a verdict at multipliers, directions and duals chosen by hand, on small models
// whose answer is known by construction.

#include <gtest/gtest.h>

#include <CoinFinite.hpp>
#include <CoinPackedMatrix.hpp>

#include <cmath>
#include <vector>

#include "engine/lp_certificate.h"

namespace {

using xprs_engine::dualFailure;
using xprs_engine::farkasFailure;
using xprs_engine::LinearView;
using xprs_engine::primalFailure;
using xprs_engine::rayFailure;

const double kInf = COIN_DBL_MAX;

// A model given by dense rows, held as the checks read it.
struct SmallModel {
  CoinPackedMatrix matrix;
  std::vector<double> colLower, colUpper, rowLower, rowUpper, cost;

  SmallModel(const std::vector<std::vector<double>>& rows, std::vector<double> rl,
             std::vector<double> ru, std::vector<double> cl, std::vector<double> cu,
             std::vector<double> c)
      : matrix(true, 0, 0),
        colLower(std::move(cl)),
        colUpper(std::move(cu)),
        rowLower(std::move(rl)),
        rowUpper(std::move(ru)),
        cost(std::move(c)) {
    std::vector<int> rowIndex, colIndex;
    std::vector<double> values;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t j = 0; j < rows[i].size(); ++j) {
        if (rows[i][j] != 0.0) {
          rowIndex.push_back(static_cast<int>(i));
          colIndex.push_back(static_cast<int>(j));
          values.push_back(rows[i][j]);
        }
      }
    }
    matrix = CoinPackedMatrix(true, rowIndex.data(), colIndex.data(), values.data(),
                              static_cast<CoinBigIndex>(values.size()));
    matrix.setDimensions(static_cast<int>(rows.size()), static_cast<int>(colLower.size()));
  }
  LinearView view() const {
    return {matrix, colLower.data(), colUpper.data(), rowLower.data(), rowUpper.data(), {}};
  }
};

// minimise -x + y subject to -6 y = 72, y <= -2 (free below), x >= 0: y = -12 is feasible and x
// grows without bound.
SmallModel unboundedAlongX() {
  return SmallModel({{0.0, -6.0}}, {72.0}, {72.0}, {0.0, -kInf}, {kInf, -2.0}, {-1.0, 1.0});
}

// Two rows with the same coefficients whose bounds contradict by 1e-5 relative.
SmallModel contradictoryDuplicates(double scale) {
  const double b = 3.0 * scale;
  return SmallModel({{scale, 2.0 * scale}, {scale, 2.0 * scale}}, {b, -kInf}, {kInf, b - 1e-5 * b},
                    {-kInf, -kInf}, {kInf, kInf}, {1.0, 1.0});
}

TEST(LpCertificate, FarkasMultipliersProveOnlyWhatTheRowsExclude) {
  for (const double scale : {1e-6, 1.0, 1e6}) {
    const SmallModel model = contradictoryDuplicates(scale);
    const std::vector<double> proof{1.0, -1.0};
    EXPECT_FALSE(farkasFailure(model.view(), proof.data())) << scale;
    const std::vector<double> negated{-3.0, 3.0};
    EXPECT_FALSE(farkasFailure(model.view(), negated.data())) << scale;
    // Rows added up leave a free combination: no proof.
    const std::vector<double> sum{1.0, 1.0};
    EXPECT_TRUE(farkasFailure(model.view(), sum.data())) << scale;
  }
  // A feasible model has no certificate.
  const SmallModel feasible = unboundedAlongX();
  for (const double y : {1.0, -1.0, 0.0}) {
    EXPECT_TRUE(farkasFailure(feasible.view(), &y)) << y;
  }
}

TEST(LpCertificate, FarkasMultipliersUseColumnBoundsAndEmptyRows) {
  // x + y >= 5 with x, y in [0, 2]: the row alone, with the box, excludes every point.
  const SmallModel boxed({{1.0, 1.0}}, {5.0}, {kInf}, {0.0, 0.0}, {2.0, 2.0}, {0.0, 0.0});
  const double one = 1.0;
  EXPECT_FALSE(farkasFailure(boxed.view(), &one));
  // 0 = 5 beside a column without bounds.
  const SmallModel emptyRow({{0.0, 0.0}}, {5.0}, {5.0}, {-kInf, -kInf}, {kInf, kInf}, {1.0, -1.0});
  EXPECT_FALSE(farkasFailure(emptyRow.view(), &one));
  // Multipliers that are not numbers prove nothing.
  const double nan = std::nan("");
  EXPECT_TRUE(farkasFailure(boxed.view(), &nan));
}

TEST(LpCertificate, RayMustKeepRowsAndBoundsAndImproveTheObjective) {
  const SmallModel model = unboundedAlongX();
  const std::vector<double> along{1.0, 0.0};
  EXPECT_FALSE(rayFailure(model.view(), model.cost.data(), along.data()));
  // Towards x's lower bound, through the equality row, or without improvement.
  for (const std::vector<double>& wrong :
       std::vector<std::vector<double>>{{-1.0, 0.0}, {0.0, -1.0}, {0.0, 0.0}, {1.0, 1e-3}}) {
    EXPECT_TRUE(rayFailure(model.view(), model.cost.data(), wrong.data()))
        << wrong[0] << " " << wrong[1];
  }
  const std::vector<double> noCost{0.0, 0.0};
  EXPECT_TRUE(rayFailure(model.view(), noCost.data(), along.data()));
  // Rounding in an entry far below the largest is no move.
  const std::vector<double> rounded{1.0, -1e-13};
  EXPECT_FALSE(rayFailure(model.view(), model.cost.data(), rounded.data()));
}

TEST(LpCertificate, RayOfAQuadraticObjectiveMustBeFlat) {
  const SmallModel model = unboundedAlongX();
  const std::vector<double> along{1.0, 0.0};
  // 0.5 y^2 leaves x's direction flat; 0.5 x^2 does not.
  for (const int curved : {0, 1}) {
    const int index = 1 - curved;
    const double value = 1.0;
    CoinPackedMatrix q(true, &index, &index, &value, 1);
    q.setDimensions(2, 2);
    EXPECT_EQ(rayFailure(model.view(), model.cost.data(), along.data(), &q).has_value(),
              curved == 1)
        << curved;
  }
}

TEST(LpCertificate, DualsMustHaveTheSignOfTheBoundThatHolds) {
  // minimise x + 2 y subject to x + y >= 2, x, y >= 0: x = 2, dual 1, reduced costs 0 and 1.
  const SmallModel model({{1.0, 1.0}}, {2.0}, {kInf}, {0.0, 0.0}, {kInf, kInf}, {1.0, 2.0});
  const std::vector<double> x{2.0, 0.0};
  ASSERT_FALSE(primalFailure(model.view(), x.data()));
  const double dual = 1.0;
  EXPECT_FALSE(dualFailure(model.view(), model.cost.data(), x.data(), &dual));
  // A dual of the wrong sign, one that leaves x basic with a reduced cost, and a point that is
  // not the optimum.
  const double negative = -1.0;
  EXPECT_TRUE(dualFailure(model.view(), model.cost.data(), x.data(), &negative));
  const double half = 0.5;
  EXPECT_TRUE(dualFailure(model.view(), model.cost.data(), x.data(), &half));
  const std::vector<double> worse{0.0, 2.0};
  EXPECT_TRUE(dualFailure(model.view(), model.cost.data(), worse.data(), &dual));
  // Values beyond the infinity.
  const std::vector<double> far{3e20, 0.0};
  EXPECT_TRUE(dualFailure(model.view(), model.cost.data(), far.data(), &dual));
}

TEST(LpCertificate, HugeDualsAtAPointSlightlyOutsideItsRowsProveNothing) {
  // minimise x subject to x >= 1 and x <= 1 - 1e-6: infeasible by 1e-6; a point between the two
  // bounds is within the primal tolerance, and duals of 1e9 make every reduced cost 0.
  const SmallModel model({{1.0}, {1.0}}, {1.0, -kInf}, {kInf, 1.0 - 1e-6}, {-kInf}, {kInf}, {1.0});
  const double x = 1.0 - 0.5e-6;
  ASSERT_FALSE(primalFailure(model.view(), &x));
  const std::vector<double> duals{1e9 + 1.0, -1e9};
  EXPECT_TRUE(dualFailure(model.view(), model.cost.data(), &x, duals.data()));
  const std::vector<double> farkas{1.0, -1.0};
  EXPECT_FALSE(farkasFailure(model.view(), farkas.data()));
}

TEST(LpCertificate, TextsPrintInfiniteBoundsAsInfinite) {
  EXPECT_EQ(xprs_engine::boundText(-kInf), "-infinity");
  EXPECT_EQ(xprs_engine::boundText(1e20), "infinity");
  EXPECT_EQ(xprs_engine::boundText(2.5), "2.5");
  const SmallModel model = unboundedAlongX();
  const std::vector<double> down{0.0, -1.0};
  const auto failure = rayFailure(model.view(), model.cost.data(), down.data());
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "the direction moves row 0 towards its bound 72");
}

}  // namespace
