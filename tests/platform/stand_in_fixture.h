#pragma once

#include <gtest/gtest.h>
#include <xprs.h>
#include <xprs_testapi.h>

#include <string>
#include <vector>

// A fresh library with one problem per test.
class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    ASSERT_EQ(XPRScreateprob(&prob), 0);
  }

  void TearDown() override { xprs_test::reset(); }

  std::string lastError(XPRSprob handle) const {
    char buffer[XPRS_LASTERROR_SIZE] = {};
    XPRSgetlasterror(handle, buffer);
    return buffer;
  }

  std::string lastError() const { return lastError(prob); }

  // An integer attribute of the problem, or -99 when the call failed (which the test reports).
  static int intAttrib(XPRSprob handle, int attrib) {
    int value = -99;
    EXPECT_EQ(XPRSgetintattrib(handle, attrib, &value), 0);
    return value;
  }

  int intAttrib(int attrib) const { return intAttrib(prob, attrib); }

  // n free continuous columns.
  void addColumns(int n) {
    std::vector<double> lb(n, -1e20), ub(n, 1e20);
    ASSERT_EQ(XPRSaddcols64(prob, n, 0, nullptr, nullptr, nullptr, nullptr, lb.data(), ub.data()),
              0);
  }

  // One row: sum of coefs[k] * x[cols[k]], compared with rhs by type.
  void addRow(char type, double rhs, std::vector<int> cols, std::vector<double> coefs) {
    xprs_int64_t start = 0;
    ASSERT_EQ(XPRSaddrows64(prob, 1, static_cast<xprs_int64_t>(cols.size()), &type, &rhs, nullptr,
                            &start, cols.data(), coefs.data()),
              0);
  }

  XPRSprob prob = nullptr;
};
