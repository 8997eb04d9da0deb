// Clp's copy of the given model's matrix, put aside while Clp solves the presolved copy and built
// again where Clp reads it: every answer must be the one the run gives with the matrix in place,
// on the paths Clp takes after a presolve and on those where it solves the given model itself.

#include <gtest/gtest.h>

#include <ClpEventHandler.hpp>
#include <ClpPackedMatrix.hpp>
#include <ClpPresolve.hpp>
#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <CoinMessageHandler.hpp>

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/matrix_aside.h"

namespace engine_matrix_aside {
namespace {

using xprs_engine::MatrixAside;

std::string sample(const std::string& name) {
  return "/usr/share/coin/Data/Sample/" + name;
}

// Tells the MatrixAside of each event, and records whether the given model's matrix was aside
// while another model ran.
class Forwarding : public ClpEventHandler {
 public:
  Forwarding(MatrixAside& aside, const ClpSimplex& given, bool& asideWhileSolving)
      : aside_(&aside), given_(&given), asideWhileSolving_(&asideWhileSolving) {}
  int event(Event whichEvent) override {
    aside_->seen(whichEvent, model_);
    const ClpMatrixBase& matrix = *given_->clpMatrix();
    if (model_ != given_ && typeid(matrix) != typeid(ClpPackedMatrix)) {
      *asideWhileSolving_ = true;
    }
    return -1;
  }
  ClpEventHandler* clone() const override { return new Forwarding(*this); }

 private:
  MatrixAside* aside_;
  const ClpSimplex* given_;
  bool* asideWhileSolving_;
};

class MatrixAsideTest : public ::testing::Test {
 protected:
  // Reads the model into both simplexes; the given one builds its matrix from a copy of the one
  // it was loaded with, as the engine builds it from the stored model.
  void load(const std::string& path) {
    ASSERT_EQ(reference_.readMps(path.c_str()), 0);
    ASSERT_EQ(given_.readMps(path.c_str()), 0);
    source_ = *given_.matrix();
  }
  void load(const CoinPackedMatrix& matrix, const std::vector<double>& colLower,
            const std::vector<double>& colUpper, const std::vector<double>& cost,
            const std::vector<double>& rowLower, const std::vector<double>& rowUpper) {
    for (ClpSimplex* simplex : {&reference_, &given_}) {
      simplex->loadProblem(matrix, colLower.data(), colUpper.data(), cost.data(), rowLower.data(),
                           rowUpper.data());
    }
    source_ = matrix;
  }
  MatrixAside& aside() {
    if (!aside_) {
      aside_.emplace(given_, [this](CoinPackedMatrix& into) {
        ++builds_;
        into = source_;
      });
      const Forwarding events(*aside_, given_, asideWhileSolving_);
      given_.passInEventHandler(&events);
    }
    return *aside_;
  }
  // The two answers, value for value.
  void expectSameAnswers() const {
    EXPECT_EQ(given_.status(), reference_.status());
    EXPECT_EQ(given_.objectiveValue(), reference_.objectiveValue());
    EXPECT_EQ(given_.numberIterations(), reference_.numberIterations());
    EXPECT_EQ(given_.getNumElements(), reference_.getNumElements());
    const int ncols = given_.numberColumns();
    const int nrows = given_.numberRows();
    EXPECT_EQ(
        std::vector<double>(given_.getColSolution(), given_.getColSolution() + ncols),
        std::vector<double>(reference_.getColSolution(), reference_.getColSolution() + ncols));
    EXPECT_EQ(std::vector<double>(given_.getRowPrice(), given_.getRowPrice() + nrows),
              std::vector<double>(reference_.getRowPrice(), reference_.getRowPrice() + nrows));
    EXPECT_EQ(
        std::vector<double>(given_.getRowActivity(), given_.getRowActivity() + nrows),
        std::vector<double>(reference_.getRowActivity(), reference_.getRowActivity() + nrows));
  }

  CoinMessageHandler quiet_;
  ClpSimplex reference_;
  ClpSimplex given_;
  CoinPackedMatrix source_;
  std::optional<MatrixAside> aside_;  // made once the model is loaded
  int builds_ = 0;
  bool asideWhileSolving_ = false;

  void SetUp() override {
    quiet_.setLogLevel(0);
    reference_.passInMessageHandler(&quiet_);
    given_.passInMessageHandler(&quiet_);
  }
};

ClpSolve withPresolve(ClpSolve::SolveType method) {
  ClpSolve options;
  options.setSolveType(method);
  options.setPresolveType(ClpSolve::presolveOn);
  options.setSpecialOption(2, 1);  // no signal handler of Clp's
  return options;
}

void solvePresolved(ClpSimplex& simplex, ClpSolve::SolveType method) {
  ClpSolve options = withPresolve(method);
  simplex.initialSolve(options);
}

struct Case {
  const char* model;
  ClpSolve::SolveType method;
};

class MatrixAsideSolveTest : public MatrixAsideTest, public ::testing::WithParamInterface<Case> {};

TEST_P(MatrixAsideSolveTest, APresolvedSolveIsAsWithTheMatrixInPlace) {
  load(sample(GetParam().model));
  aside();
  solvePresolved(reference_, GetParam().method);
  solvePresolved(given_, GetParam().method);
  EXPECT_TRUE(asideWhileSolving_);
  EXPECT_EQ(builds_, 1);
  expectSameAnswers();
  // Solved again from where the run ended.
  solvePresolved(reference_, GetParam().method);
  solvePresolved(given_, GetParam().method);
  expectSameAnswers();
}

INSTANTIATE_TEST_SUITE_P(Samples, MatrixAsideSolveTest,
                         ::testing::Values(Case{"brandy.mps", ClpSolve::useDual},
                                           Case{"e226.mps", ClpSolve::usePrimal},
                                           Case{"finnis.mps", ClpSolve::automatic},
                                           Case{"e226.mps", ClpSolve::useBarrier},
                                           Case{"finnis.mps", ClpSolve::useDual}));

// Runs that end otherwise than at an optimum: stopped ones map back through the same matrix;
// where the presolve finds the model infeasible or unbounded, Clp solves the given model itself
// and nothing is put aside.
struct EndCase {
  const char* name;
  void (*prepare)(ClpSimplex&);
  int status;  // Clp's: 1 infeasible, 2 unbounded, 3 stopped at a limit
  bool putAside;
};

class MatrixAsideEndTest : public MatrixAsideTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MatrixAsideEndTest, ARunThatEndsOtherwiseIsAsWithTheMatrixInPlace) {
  load(sample("brandy.mps"));
  aside();
  GetParam().prepare(reference_);
  GetParam().prepare(given_);
  solvePresolved(reference_, ClpSolve::useDual);
  solvePresolved(given_, ClpSolve::useDual);
  EXPECT_EQ(asideWhileSolving_, GetParam().putAside);
  EXPECT_EQ(given_.status(), GetParam().status);
  expectSameAnswers();
  // Where Clp did not read the matrix back, the engine's reading after the run builds it.
  aside().restore();
  EXPECT_EQ(builds_, GetParam().putAside ? 1 : 0);
  EXPECT_EQ(given_.matrix()->getNumElements(), reference_.matrix()->getNumElements());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MatrixAsideEndTest,
    ::testing::Values(
        EndCase{"iterationLimit", [](ClpSimplex& s) { s.setMaximumIterations(20); }, 3, true},
        EndCase{"timeLimitPassed", [](ClpSimplex& s) { s.setMaximumWallSeconds(0.0); }, 3, true},
        EndCase{"unbounded", [](ClpSimplex& s) { s.setOptimizationDirection(-1.0); }, 2, false},
        EndCase{"infeasible", [](ClpSimplex& s) { s.setRowUpper(0, s.getRowUpper()[0] - 1e6); }, 1,
                false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Clp solves the given model itself where the presolved copy's bounds turn out infeasible: every
// way the simplex reads the matrix then builds it first.
struct GivenSolve {
  const char* name;
  void (*solve)(ClpSimplex&);
};

class MatrixAsideGivenSolveTest : public MatrixAsideTest,
                                  public ::testing::WithParamInterface<GivenSolve> {};

TEST_P(MatrixAsideGivenSolveTest, TheGivenModelSolvedInTheCopysPlaceReadsTheWholeMatrix) {
  load(sample("brandy.mps"));
  ClpSimplex other;
  aside().seen(ClpEventHandler::presolveStart, &given_);
  aside().seen(ClpEventHandler::presolveBeforeSolve, &other);
  const ClpMatrixBase& aside = *given_.clpMatrix();
  ASSERT_NE(typeid(aside), typeid(ClpPackedMatrix));
  EXPECT_EQ(given_.getNumElements(), reference_.getNumElements());
  GetParam().solve(reference_);
  GetParam().solve(given_);
  EXPECT_EQ(builds_, 1);
  expectSameAnswers();
}

INSTANTIATE_TEST_SUITE_P(
    Solves, MatrixAsideGivenSolveTest,
    ::testing::Values(GivenSolve{"dual", [](ClpSimplex& s) { s.dual(); }},
                      GivenSolve{"primal", [](ClpSimplex& s) { s.primal(); }},
                      GivenSolve{"crashThenDual",
                                 [](ClpSimplex& s) {
                                   s.crash(1000.0, 1);
                                   s.dual();
                                 }},
                      GivenSolve{"initialSolveWithoutPresolve",
                                 [](ClpSimplex& s) {
                                   ClpSolve options = withPresolve(ClpSolve::useDual);
                                   options.setPresolveType(ClpSolve::presolveOff);
                                   s.initialSolve(options);
                                 }}),
    [](const ::testing::TestParamInfo<GivenSolve>& info) { return std::string(info.param.name); });

// The stored model keeps an explicit zero, which Clp's presolve drops from the given matrix: the
// matrix built again drops it too, and Clp's later solves find it as their own run leaves it.
TEST_F(MatrixAsideTest, EntriesThePresolveDroppedStayDropped) {
  load(sample("brandy.mps"));
  CoinPackedMatrix withZero(*given_.matrix());
  int col = 0;
  while (withZero.getCoefficient(0, col) != 0.0) {
    ++col;
  }
  withZero.modifyCoefficient(0, col, 0.0, true);
  const auto values = [](const double* from, int count) {
    return std::vector<double>(from, from + count);
  };
  const int ncols = given_.numberColumns();
  const int nrows = given_.numberRows();
  load(withZero, values(given_.columnLower(), ncols), values(given_.columnUpper(), ncols),
       values(given_.objective(), ncols), values(given_.rowLower(), nrows),
       values(given_.rowUpper(), nrows));
  // Loading drops zeros; the engine hands its matrix over as it is.
  for (ClpSimplex* simplex : {&reference_, &given_}) {
    simplex->replaceMatrix(new ClpPackedMatrix(new CoinPackedMatrix(withZero)), true);
  }
  ASSERT_EQ(given_.getNumElements(), withZero.getNumElements());
  aside();
  solvePresolved(reference_, ClpSolve::useDual);
  solvePresolved(given_, ClpSolve::useDual);
  EXPECT_EQ(builds_, 1);
  expectSameAnswers();
  // The run left the matrix as Clp's own run does, for the next solve too.
  given_.primal();
  reference_.primal();
  expectSameAnswers();
}

}  // namespace
}  // namespace engine_matrix_aside
