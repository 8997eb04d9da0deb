#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dvn/solver/data.h"
#include "dvn/xpress/xpress_exception.h"
#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/idx/lib/range.h"
#include "xprs_fixture.h"
#include "xprs_testapi.h"

namespace dvn_test {

// A problem state as the solver's start leaves it (problem and solution pool), with a small model
// loaded straight through the problem wrapper and recorded in the index sets the way the adders
// record it.
class ResultTest : public XprsWrapperTest {
 protected:
  void SetUp() override {
    XprsWrapperTest::SetUp();
    data = std::make_shared<dvn::Data>();
    data->xprob = std::make_shared<dvn::XpressProb>();
    data->xprob->start();
    data->solPool = std::make_shared<dvn::XpressSolPool>();
  }
  void TearDown() override { data.reset(); }

  XPRSprob prob() const { return data->xprob->handle(); }
  XPRSsolpool pool() const { return data->solPool->handle(); }

  // n continuous columns in [0, 10] without coefficients.
  void addColumns(int n) {
    data->reserveColumns(n);
    const std::vector<double> zeros(static_cast<std::size_t>(n), 0.0);
    const std::vector<double> tens(static_cast<std::size_t>(n), 10.0);
    const std::vector<long> starts(static_cast<std::size_t>(n), 0);
    data->xprob->addCols(n, 0, zeros.data(), starts.data(), nullptr, nullptr, zeros.data(),
                         tens.data());
  }
  // One empty linear row per type character.
  void addLinearRows(std::string_view types) {
    const int n = static_cast<int>(types.size());
    data->reserveRows(n);
    addOptimiserRows(types);
  }
  // Rows of another kind (quadratic or nonlinear constraints): they take row positions and
  // per-row items but are no linear rows.
  void addOtherRows(int n) {
    const ezo::idx::lib::Range taken = dvn::reservePositions(*data->rows, n);
    data->quadRows->add(taken);
    data->rowBasis->itemAdd(n, 0);
    data->rowInfeasible->itemAdd(n, 0);
    addOptimiserRows(std::string(static_cast<std::size_t>(n), 'E'));
  }

  // Runs one optimisation of the problem that leaves run behind.
  void optimise(xprs_test::Run run) {
    xprs_test::scriptRun(prob(), std::move(run));
    int solveStatus = 0;
    int solStatus = 0;
    XPRSoptimize(prob(), "", &solveStatus, &solStatus);
  }

  std::shared_ptr<dvn::Data> data;

 private:
  void addOptimiserRows(std::string_view types) {
    const std::size_t n = types.size();
    const std::vector<double> rhs(n, 1.0);
    const std::vector<long> starts(n, 0);
    data->xprob->addRows(static_cast<int>(n), 0, std::string(types).c_str(), rhs.data(), nullptr,
                         starts.data(), nullptr, nullptr);
  }
};

// The n-th next call of function fails with code 32 and a text naming it.
inline void injectFailure(std::string_view function, int nth = 1) {
  xprs_test::injectFailure(function, nth, 32, std::string(function) + " refused");
}

// call raises the XpressException that injectFailure set up for function.
inline void expectInjectedFailure(const std::function<void()>& call, std::string_view function) {
  try {
    call();
    ADD_FAILURE() << function << ": no exception";
  } catch (const dvn::XpressException& e) {
    EXPECT_EQ(e.code(), 32) << function;
    EXPECT_EQ(e.message(), std::string(function) + " refused");
    ASSERT_FALSE(e.traces().empty()) << function;
    EXPECT_EQ(e.traces().front(), function);
  }
}

}  // namespace dvn_test
