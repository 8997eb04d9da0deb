// The method worker as a process: what reaches the engine from it and nothing from the caller, how
// a job that dies ends, that a worker is reused and that it dies with the process that started it.
// The worker's probe job does what its input names (engine/method_job.h).

#include <gtest/gtest.h>
#include <xprs.h>
#include <xprs_testapi.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/factor_size.h"
#include "engine/method_child.h"
#include "engine/qp_jobs.h"
#include "engine_fixture.h"
#include "worker/jobs.h"

// A namespace of its own: the suite is built in unity batches.
namespace method_worker {
namespace {

using xprs_engine::ChildEnd;
using xprs_engine::ChildLimits;
using xprs_engine::ChildOutcome;
using xprs_engine::JobKind;
using xprs_engine::JobReceiver;

struct Received {
  std::vector<std::pair<char, std::string>> records;

  std::vector<std::string> of(char type) const {
    std::vector<std::string> payloads;
    for (const auto& [t, payload] : records) {
      if (t == type) {
        payloads.push_back(payload);
      }
    }
    return payloads;
  }
};

class MethodWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override { xprs_engine::useMethodWorkerAt(DVN_METHOD_WORKER); }
  // A test of this process that follows may want no child of its own left.
  void TearDown() override { xprs_engine::endIdleWorkers(); }

  ChildOutcome probe(const std::string& steps, ChildLimits limits = {}) {
    JobReceiver receiver;
    receiver.record = [this](char type, std::string payload) -> std::optional<std::string> {
      received_.records.emplace_back(type, std::move(payload));
      return std::nullopt;
    };
    receiver.answer = [](char, std::string question) { return "answer to " + question; };
    return xprs_engine::runJob(JobKind::Probe, steps, limits, receiver);
  }

  // The worker's process id, from a job that tells it.
  std::string workerPid() {
    received_ = {};
    EXPECT_EQ(probe("pid").end, ChildEnd::Finished);
    const std::vector<std::string> pids = received_.of('p');
    return pids.empty() ? std::string() : pids.front();
  }

  Received received_;
};

// Records, a question and its answer, and lines the job printed all arrive; the worker is the
// same for the jobs that follow.
TEST_F(MethodWorkerTest, RecordsAnswersAndPrintedLinesArriveAndTheWorkerIsReused) {
  const std::string first = workerPid();
  ASSERT_FALSE(first.empty());
  received_ = {};
  const ChildOutcome outcome = probe("print;ask");
  EXPECT_EQ(outcome.end, ChildEnd::Finished) << outcome.reason;
  EXPECT_EQ(received_.of(xprs_engine::kPrintedLine),
            (std::vector<std::string>{"printed by the job", "written by the job"}));
  EXPECT_EQ(received_.of('a'), std::vector<std::string>{"answer to question"});
  for (int job = 0; job < 5; ++job) {
    EXPECT_EQ(workerPid(), first);
  }
}

// A job run in the test's own process talks to the receiver as it would from a worker; a refused
// record ends it as refused.
TEST(MethodJobInProcessTest, AJobInThisProcessReachesTheReceiverAndCanBeRefused) {
  Received received;
  JobReceiver receiver;
  receiver.record = [&received](char type, std::string payload) -> std::optional<std::string> {
    received.records.emplace_back(type, payload);
    return type == 'a' ? std::optional<std::string>("no answers") : std::nullopt;
  };
  receiver.answer = [](char, std::string question) { return "answer to " + question; };
  EXPECT_EQ(xprs_engine::runJobInProcess(JobKind::Probe, "pid", receiver).end, ChildEnd::Finished);
  EXPECT_EQ(received.of('p'), std::vector<std::string>{std::to_string(::getpid())});
  const ChildOutcome refused = xprs_engine::runJobInProcess(JobKind::Probe, "ask", receiver);
  EXPECT_EQ(refused.end, ChildEnd::Refused);
  EXPECT_EQ(refused.reason, "no answers");
  EXPECT_EQ(received.of('a'), std::vector<std::string>{"answer to question"});
}

struct DeathCase {
  std::string steps;
  std::size_t memoryBytes;
  ChildEnd end;
  std::string reason;
};

// A job that aborts, crashes, throws or grows past its memory ends only its worker, with its
// reason, also where the caller ignores SIGCHLD and no exit status is to be had; the next job
// gets a new worker.
TEST_F(MethodWorkerTest, AJobThatDiesEndsOnlyItsWorkerWithItsReason) {
  const DeathCase cases[] = {
      {"abort", 0, ChildEnd::Crashed, "stopped on signal 6 (SIGABRT)"},
      {"crash", 0, ChildEnd::Crashed, "stopped on signal 11 (SIGSEGV)"},
      {"throw", 0, ChildEnd::Crashed, "failed (the probe threw)"},
      {"grow", std::size_t{64} << 20, ChildEnd::OutOfMemory,
       "went past its memory budget of 64 MiB"},
  };
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGCHLD ignored" : "SIGCHLD default");
    struct sigaction previous {};
    struct sigaction ignore {};
    ignore.sa_handler = ignored ? SIG_IGN : SIG_DFL;
    ::sigaction(SIGCHLD, &ignore, &previous);
    for (const DeathCase& c : cases) {
      SCOPED_TRACE(c.steps);
      const std::string before = workerPid();
      ChildLimits limits;
      limits.memoryBytes = c.memoryBytes;
      const ChildOutcome outcome = probe(c.steps, limits);
      EXPECT_EQ(outcome.end, c.end);
      EXPECT_EQ(outcome.reason, c.reason);
      const std::string after = workerPid();
      EXPECT_FALSE(after.empty());
      EXPECT_NE(after, before);
    }
    ::sigaction(SIGCHLD, &previous, nullptr);
  }
}

// A stop asked of a job lets it end with what it has, and its worker stays; an interrupt or the
// deadline ends the worker at once.
TEST_F(MethodWorkerTest, AnAskedStopLetsTheJobEndAndAnInterruptOrTheDeadlineEndsIt) {
  const std::string worker = workerPid();
  ChildLimits asking;
  asking.askStop = [] { return true; };
  received_ = {};
  EXPECT_EQ(probe("wait", asking).end, ChildEnd::Finished);
  EXPECT_EQ(received_.of('s'), std::vector<std::string>{"stopped"});
  EXPECT_EQ(workerPid(), worker);

  ChildLimits interrupting;
  interrupting.stop = [] { return true; };
  EXPECT_EQ(probe("wait", interrupting).end, ChildEnd::Interrupted);
  ChildLimits timed;
  timed.deadline = xprs_engine::Deadline(xprs_engine::Deadline::Clock::now(), 0.05);
  EXPECT_EQ(probe("wait", timed).end, ChildEnd::TimeLimit);
  EXPECT_NE(workerPid(), worker);
}

// The descriptors this process holds open.
std::size_t openFds() {
  std::size_t count = 0;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (::readdir(fds) != nullptr) {
      ++count;
    }
    ::closedir(fds);
  }
  return count;
}

bool gone(pid_t pid);

// A host callback that throws, on a record or on a question: the exception reaches the caller as
// it was thrown, the worker is ended and not reused, and none of its links stays open.
TEST_F(MethodWorkerTest, AReceiverThatThrowsEndsTheWorkerAndPropagates) {
  for (const bool onQuestion : {false, true}) {
    SCOPED_TRACE(onQuestion ? "on a question" : "on a record");
    const std::string before = workerPid();
    const std::size_t fds = openFds();
    pid_t worker = 0;
    JobReceiver receiver;
    receiver.record = [&](char type, std::string payload) -> std::optional<std::string> {
      if (type == 'p') {
        worker = static_cast<pid_t>(std::stol(payload));
        if (!onQuestion) {
          throw std::runtime_error("the host's callback threw");
        }
      }
      return std::nullopt;
    };
    receiver.answer = [](char, std::string) -> std::string {
      throw std::runtime_error("the host's callback threw");
    };
    // Without the exception the job would wait for ever.
    EXPECT_THROW(
        {
          try {
            xprs_engine::runJob(JobKind::Probe, "pid;ask;wait", {}, receiver);
          } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "the host's callback threw");
            throw;
          }
        },
        std::runtime_error);
    EXPECT_EQ(std::to_string(worker), before);
    EXPECT_TRUE(gone(worker));
    EXPECT_EQ(openFds(), fds - 3);  // the ended worker's three links
    EXPECT_NE(workerPid(), before);
  }
}

bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string skip;
  std::string state;
  // A worker whose new parent does not reap it is a zombie: it runs no more.
  return !(stat >> skip >> skip >> state) || state == "Z";
}

// A process that plays the host starts a job that never ends and is killed: the worker is gone
// soon after, whichever signal ended its host (it went on until killed by hand before).
TEST_F(MethodWorkerTest, TheWorkerDiesWithTheProcessThatStartedIt) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal);
    int link[2];
    ASSERT_EQ(::pipe(link), 0);
    const pid_t host = ::fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
      ::close(link[0]);
      JobReceiver receiver;
      receiver.record = [&](char type, std::string payload) -> std::optional<std::string> {
        if (type == 'p') {
          (void)!::write(link[1], payload.data(), payload.size());
          ::close(link[1]);
        }
        return std::nullopt;
      };
      xprs_engine::runJob(JobKind::Probe, "pid;wait", {}, receiver);
      ::_exit(1);
    }
    ::close(link[1]);
    char text[32] = {};
    const ssize_t got = ::read(link[0], text, sizeof text - 1);
    ::close(link[0]);
    ASSERT_GT(got, 0);
    const pid_t worker = static_cast<pid_t>(std::atol(text));
    ::kill(host, signal);
    ::waitpid(host, nullptr, 0);
    // Generous: ThreadSanitizer alone holds a process a second at its exit.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!gone(worker) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone(worker));
  }
}

// min x0^2 + x1^2 + x2^2 - x0 - x1 - x2 subject to x0 + x1 + x2 <= 1, x >= 0.
struct SmallQp {
  ClpSimplex simplex;
  CoinPackedMatrix upper;
  SmallQp() {
    const int starts[] = {0, 1, 2, 3};
    const int rows[] = {0, 0, 0};
    const double ones[] = {1.0, 1.0, 1.0};
    CoinPackedMatrix matrix(true, 1, 3, 3, ones, rows, starts, nullptr);
    const double lower[] = {0.0, 0.0, 0.0};
    const double upperBounds[] = {10.0, 10.0, 10.0};
    const double cost[] = {-1.0, -1.0, -1.0};
    const double rowLower[] = {-COIN_DBL_MAX};
    const double rowUpper[] = {1.0};
    simplex.loadProblem(matrix, lower, upperBounds, cost, rowLower, rowUpper);
    const int diagonal[] = {0, 1, 2};
    const double twos[] = {2.0, 2.0, 2.0};
    upper = CoinPackedMatrix(true, 3, 3, 3, twos, diagonal, starts, nullptr);
  }
};

// The barrier's job tells the predicted size of its factorisation before Clp orders the system: a
// receiver that refuses it ends the job before Clp prints its own count or reaches a point.
TEST_F(MethodWorkerTest, TheBarriersFactorSizeRecordComesBeforeItsWorkAndCanRefuseIt) {
  SmallQp qp;
  xprs_engine::QpJobLimits limits;
  limits.logLevel = 1;
  limits.iterations = 1000;
  limits.mostFactorEntries = 1e6;
  const std::string input =
      xprs_engine::qpJobInput(limits, xprs_engine::encodeQpModel(qp.simplex, qp.upper));
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "allowed");
    received_ = {};
    JobReceiver receiver;
    receiver.record = [&](char type, std::string payload) -> std::optional<std::string> {
      received_.records.emplace_back(type, payload);
      if (refuse && type == xprs_engine::kQpFactorRecord) {
        return "too large";
      }
      return std::nullopt;
    };
    receiver.answer = [](char, std::string) { return std::string(); };
    const ChildOutcome outcome = xprs_engine::runJob(JobKind::QpBarrier, input, {}, receiver);
    ASSERT_FALSE(received_.records.empty());
    EXPECT_EQ(received_.records.front().first, xprs_engine::kQpFactorRecord);
    xprs_engine::FactorSize size;
    xprs_engine::PayloadReader(received_.records.front().second).get(size);
    // The KKT system of 3 columns and a row: the row's entries below the diagonal, or Q's.
    EXPECT_EQ(size.entries, 7.0);
    EXPECT_TRUE(size.complete);
    const bool clpCounted = [&] {
      for (const std::string& line : received_.of(xprs_engine::kPrintedLine)) {
        if (line.find("elements in sparse Cholesky") != std::string::npos) {
          return true;
        }
      }
      return false;
    }();
    EXPECT_EQ(outcome.end, refuse ? ChildEnd::Refused : ChildEnd::Finished) << outcome.reason;
    EXPECT_EQ(clpCounted, !refuse);
    EXPECT_EQ(received_.of(xprs_engine::kQpPointRecord).empty(), refuse);
  }
}

// An arrow: one dense row over n columns of a diagonal Q. Ordered last, the row fills nothing; the
// count stops past the entries it was given.
TEST(FactorSizeTest, ADenseRowIsOrderedLastAndTheCountStopsAtItsBound) {
  constexpr int n = 2000;
  std::vector<int> starts(n + 1);
  std::vector<int> indices(n, 0);
  std::vector<int> diagonal(n);
  const std::vector<double> ones(n, 1.0);
  for (int j = 0; j <= n; ++j) {
    starts[static_cast<std::size_t>(j)] = j;
  }
  for (int j = 0; j < n; ++j) {
    diagonal[static_cast<std::size_t>(j)] = j;
  }
  const CoinPackedMatrix row(true, 1, n, n, ones.data(), indices.data(), starts.data(), nullptr);
  const CoinPackedMatrix q(true, n, n, n, ones.data(), diagonal.data(), starts.data(), nullptr);
  const xprs_engine::FactorSize whole = xprs_engine::predictFactorSize(row, q, 1e9);
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.entries, 2.0 * n + 1.0);
  const xprs_engine::FactorSize cut = xprs_engine::predictFactorSize(row, q, 3000.0);
  EXPECT_FALSE(cut.complete);
  EXPECT_GT(cut.entries, 3000.0);
}

// The worker processes this process has started.
std::set<std::string> workers() {
  std::set<std::string> pids;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) {
    return pids;
  }
  while (const dirent* task = ::readdir(tasks)) {
    std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
    std::string pid;
    while (children >> pid) {
      std::ifstream comm("/proc/" + pid + "/comm");
      std::string name;
      if (comm >> name && name.rfind("xprs_method", 0) == 0 && !gone(std::stoi(pid))) {
        pids.insert(pid);
      }
    }
  }
  ::closedir(tasks);
  return pids;
}

// Small QPs solved one after another through the library take one worker between them; the test
// interface's reset ends it.
TEST(MethodWorkerReuseTest, SmallQpsInARowShareOneWorker) {
  xprs_test::reset();
  ASSERT_EQ(XPRSinit(nullptr), 0);
  std::set<std::string> seen;
  for (int solve = 0; solve < 20; ++solve) {
    XPRSprob prob = nullptr;
    ASSERT_EQ(XPRScreateprob(&prob), 0);
    engine_test::loadMps(prob, std::string(DVN_TEST_DATA_DIR) + "/quadratic.mps");
    EXPECT_EQ(engine_test::optimise(prob).sol, 1);
    const std::set<std::string> now = workers();
    seen.insert(now.begin(), now.end());
    EXPECT_EQ(XPRSdestroyprob(prob), 0);
  }
  EXPECT_EQ(seen.size(), 1U);
  xprs_test::reset();
  EXPECT_TRUE(workers().empty());
}

// A host whose std::cout is unsynchronised and holds a partial line, whose stdio buffer holds
// another, and whose thread prints all along: none of its bytes reaches the optimiser's log, and
// the barrier's factorisation line reaches it every time. Run in a process of its own, whose
// streams the test may spoil.
TEST(MethodWorkerHostTest, NoByteOfTheHostsReachesTheLog) {
  const pid_t host = ::fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    std::FILE* sink = std::freopen("/dev/null", "w", stdout);
    (void)sink;
    std::ios::sync_with_stdio(false);
    std::cout << "HOST partial line in cout";
    std::printf("HOST partial line in stdio");
    std::atomic<bool> done{false};
    std::thread printer([&done] {
      while (!done) {
        std::printf("HOST line from a thread\n");
      }
    });
    int failures = 0;
    for (int solve = 0; solve < 20; ++solve) {
      XPRSprob prob = engine_test::freshProblem();
      engine_test::loadMps(prob, std::string(DVN_TEST_DATA_DIR) + "/quadratic.mps");
      engine_test::Messages messages;
      engine_test::recordMessages(prob, messages);
      failures += engine_test::optimise(prob).sol == 1 ? 0 : 1;
      bool counted = false;
      for (const auto& message : messages) {
        failures += message.first.find("HOST") != std::string::npos ? 1 : 0;
        counted = counted || message.first.find("elements in sparse Cholesky") != std::string::npos;
      }
      failures += counted ? 0 : 1;
      xprs_test::reset();
    }
    done = true;
    printer.join();
    ::_exit(failures == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(host, &status, 0), host);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace method_worker
