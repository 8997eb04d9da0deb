// The built link library used from several threads as a host may use it: a solve interrupted from
// another thread, and links solving side by side. The ThreadSanitizer build runs these suites.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "e2e/link_library.h"
#include "kel_rec.h"
#include "support/host_rows.h"
#include "tovi/link.h"
#include "tovi/result_code.h"
#include "xprs_testapi.h"

namespace {

using e2e_test::LinkLibrary;

constexpr int kInterrupted = 14;  // ezo::opt::SolveStatus::kInterrupted
constexpr int kSolved = 0;        // ezo::opt::SolveStatus::kSolution

// Small pseudo-random integers in [0, bound), the same on every run.
class Numbers {
 public:
  explicit Numbers(std::uint64_t seed) : state_(seed) {}
  int next(int bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(bound));
  }

 private:
  std::uint64_t state_;
};

// A market split problem: m equations over 10 (m - 1) binaries, each row's right-hand side half
// its coefficients' sum. Branch and bound needs far more than a minute for m = 5 (cbc alone does
// not finish in 30 s), so an interrupt always finds it running.
kelRec marketSplit(int m, std::uint64_t seed) {
  Numbers numbers(seed);
  const int n = 10 * (m - 1);
  kelRec model;
  for (int j = 0; j < n; ++j) {
    model.columns.push_back({"x" + std::to_string(j), 0, 1, kelRec::ColumnType::kBinary});
  }
  for (int i = 0; i < m; ++i) {
    HostRow row{"split" + std::to_string(i), kelRec::RowSense::kEqual, 0, 0, {}, {}};
    int sum = 0;
    for (int j = 0; j < n; ++j) {
      const int a = numbers.next(100);
      row.columns.push_back(j);
      row.values.push_back(a);
      sum += a;
    }
    row.rhs = sum / 2;
    addRow(model, std::move(row));
  }
  return model;
}

// A 0-1 knapsack of its own per seed, with its optimum found by dynamic programming.
struct Knapsack {
  kelRec model;
  double optimum = 0.0;
};

Knapsack knapsack(std::uint64_t seed) {
  constexpr int kItems = 20;
  Numbers numbers(seed);
  Knapsack k;
  k.model.maximise = true;
  HostRow capacity{"capacity", kelRec::RowSense::kLessEqual, 0, 0, {}, {}};
  std::vector<int> weights, values;
  for (int j = 0; j < kItems; ++j) {
    weights.push_back(10 + numbers.next(90));
    values.push_back(10 + numbers.next(90));
    k.model.columns.push_back({"item" + std::to_string(j), 0, 1, kelRec::ColumnType::kBinary});
    k.model.objective.push_back(values.back());
    capacity.columns.push_back(j);
    capacity.values.push_back(weights.back());
  }
  const int limit = 300 + numbers.next(300);
  capacity.rhs = limit;
  addRow(k.model, std::move(capacity));
  std::vector<int> best(static_cast<std::size_t>(limit) + 1, 0);
  for (int j = 0; j < kItems; ++j) {
    const auto w = static_cast<std::size_t>(weights[static_cast<std::size_t>(j)]);
    for (std::size_t c = best.size() - 1; c >= w; --c) {
      best[c] = std::max(best[c], best[c - w] + values[static_cast<std::size_t>(j)]);
    }
  }
  k.optimum = best.back();
  return k;
}

class LinkLibraryThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.complete()) << dlerror();
    // The links print their solve logs; they are not what these tests look at.
    ::testing::internal::CaptureStdout();
  }
  void TearDown() override { ::testing::internal::GetCapturedStdout(); }

  LinkLibrary library;
};

TEST_F(LinkLibraryThreadsTest, AnInterruptFromAnotherThreadStopsARealSolveAndTheLinkSolvesOn) {
  tovi::Link* link = nullptr;
  ASSERT_EQ(library.create(&link, nullptr, 0), 0);
  kelRec hard = marketSplit(5, 1);
  hard.limits.timeLimit = 300.0;  // a lost interrupt ends as a time limit, not as a hang
  ASSERT_EQ(library.readyAPI(link, &hard), tovi::kOk);
  std::thread host([&] {
    ASSERT_TRUE(xprs_test::waitUntilRunning(std::chrono::seconds(60)));
    link->solver()->interrupt();
  });
  const int result = library.callSolver(link);
  host.join();
  EXPECT_EQ(result, tovi::kOk) << hard.results.message;
  EXPECT_EQ(hard.results.solveStatus, kInterrupted);
  ASSERT_FALSE(xprs_test::runs().empty());
  EXPECT_TRUE(xprs_test::runs().back().interrupted);
  EXPECT_EQ(xprs_test::runs().back().stopStatus, XPRS_INTERRUPT_USER);

  // The interrupt was spent on that solve: the next one runs to its optimum.
  Knapsack next = knapsack(7);
  ASSERT_EQ(library.readyAPI(link, &next.model), tovi::kOk);
  ASSERT_EQ(library.callSolver(link), tovi::kOk) << next.model.results.message;
  EXPECT_EQ(next.model.results.solveStatus, kSolved);
  ASSERT_TRUE(next.model.results.objectiveValue);
  EXPECT_NEAR(*next.model.results.objectiveValue, next.optimum, 1e-6);
  library.free(&link);
}

// Every thread creates, loads, solves and frees links of its own, all at the same time, and each
// solve ends at its own model's optimum.
TEST_F(LinkLibraryThreadsTest, LinksOnSeveralThreadsSolveAtTheSameTime) {
  constexpr int kThreads = 4;
  constexpr int kCyclesPerThread = 3;
  const std::size_t runsBefore = xprs_test::runs().size();
  std::vector<std::vector<std::string>> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &failures] {
      auto& failed = failures[static_cast<std::size_t>(t)];
      for (int cycle = 0; cycle < kCyclesPerThread; ++cycle) {
        Knapsack k = knapsack(static_cast<std::uint64_t>(100 * t + cycle));
        tovi::Link* link = nullptr;
        if (library.create(&link, nullptr, 0) != 0) {
          failed.push_back("create");
          return;
        }
        if (library.readyAPI(link, &k.model) != tovi::kOk ||
            library.callSolver(link) != tovi::kOk) {
          failed.push_back(k.model.results.message);
        } else if (k.model.results.solveStatus != kSolved || !k.model.results.objectiveValue ||
                   std::abs(*k.model.results.objectiveValue - k.optimum) > 1e-6) {
          failed.push_back("cycle " + std::to_string(cycle) + ": optimum " +
                           std::to_string(k.optimum) + " not reached");
        }
        library.free(&link);
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(failures[static_cast<std::size_t>(t)].empty())
        << "thread " << t << ": "
        << ::testing::PrintToString(failures[static_cast<std::size_t>(t)]);
  }
  EXPECT_EQ(xprs_test::runs().size() - runsBefore, std::size_t{kThreads * kCyclesPerThread});
}

}  // namespace
