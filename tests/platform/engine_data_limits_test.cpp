// Numbers the engine hands to Clp and Cbc: a coefficient they cannot take is refused before the
// solve, bounds and right-hand sides of 1e20 and beyond stay infinite, and no run reports an
// optimum whose objective value reads as infinite. Clp ends the process on some of these
// numbers, so the sweep runs in a child process.

#include <gmock/gmock.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"

// A namespace of its own: the suite is built in unity batches.
namespace engine_data_limits {
namespace {

using ::testing::HasSubstr;

// The solution status of an optimum.
constexpr int kOptimal = 1;

enum class Kind { Lp, Qp, Mip };
enum class Position { Objective, Matrix, Quadratic, Lower, Upper, Rhs, Range };

struct LimitCase {
  Kind kind;
  Position position;
  double value;
  bool presolve;
};

std::string describe(const LimitCase& c) {
  static const char* const kinds[] = {"LP", "QP", "MIP"};
  static const char* const positions[] = {"objective",   "matrix", "quadratic", "lower bound",
                                          "upper bound", "rhs",    "range"};
  return std::string(kinds[static_cast<int>(c.kind)]) + " " +
         positions[static_cast<int>(c.position)] + " " + std::to_string(c.value) +
         (c.presolve ? " presolve" : " no presolve");
}

// min x + 2y (+ 0.5 (x^2 + y^2)) with c1: x + y >= 1, c2: -5 <= x - y <= 5, 0 <= x, y <= 10; x
// integer in the MIP, loaded in the order the link loads a model: columns, their names, rows, the
// objective. value takes the place of one number that mentions x or c1. Returns the last error of
// the first call that refused its data, empty when every call took them; the child runs this,
// where a failed expectation would go unseen.
std::string loadCase(XPRSprob prob, const LimitCase& c) {
  std::string refusal;
  auto took = [&](int returnCode) {
    if (returnCode != 0 && refusal.empty()) {
      char text[XPRS_LASTERROR_SIZE] = {};
      XPRSgetlasterror(prob, text);
      refusal = *text != '\0' ? text : "refused without a text";
    }
    return returnCode == 0;
  };
  auto at = [&](Position position, double base) { return c.position == position ? c.value : base; };
  const double lb[] = {at(Position::Lower, 0.0), 0.0};
  const double ub[] = {at(Position::Upper, 10.0), 10.0};
  took(XPRSaddcols64(prob, 2, 0, nullptr, nullptr, nullptr, nullptr, lb, ub));
  took(XPRSaddnames(prob, XPRS_NAMES_COLUMN, "x\0y", 0, 1));
  const char types[] = {'G', 'R'};
  const double rhs[] = {at(Position::Rhs, 1.0), 5.0};
  const double range[] = {0.0, at(Position::Range, 10.0)};
  const xprs_int64_t starts[] = {0, 2};
  const int cols[] = {0, 1, 0, 1};
  const double coefs[] = {at(Position::Matrix, 1.0), 1.0, 1.0, -1.0};
  // A refused call leaves the model as it was; what was loaded is solved all the same.
  if (took(XPRSaddrows64(prob, 2, 4, types, rhs, range, starts, cols, coefs))) {
    took(XPRSaddnames(prob, XPRS_NAMES_ROW, "c1\0c2", 0, 1));
  }
  const double obj[] = {at(Position::Objective, 1.0), 2.0};
  took(XPRSchgobjn(prob, 0, 2, cols, obj));
  if (c.kind == Kind::Qp) {
    const int diagonal[] = {0, 1};
    const double q[] = {at(Position::Quadratic, 1.0), 1.0};
    took(XPRSchgmqobj64(prob, 2, diagonal, diagonal, q));
  }
  if (c.kind == Kind::Mip) {
    const int x = 0;
    took(XPRSchgcoltype(prob, 1, &x, "I"));
  }
  took(XPRSsetintcontrol(prob, XPRS_PRESOLVE, c.presolve ? 1 : 0));
  return refusal;
}

// What one optimisation left, as the child hands it over.
struct Verdict {
  char loadRefusal[XPRS_LASTERROR_SIZE] = {};
  int returnCode = 0;
  int solStatus = -1;
  double objective = 0.0;
  char error[XPRS_LASTERROR_SIZE] = {};
};

Verdict runCase(const LimitCase& c) {
  XPRSprob prob = engine_test::freshProblem();
  Verdict verdict;
  const std::string loadRefusal = loadCase(prob, c);
  loadRefusal.copy(verdict.loadRefusal, sizeof verdict.loadRefusal - 1);
  int stop = 0;
  verdict.returnCode = XPRSoptimize(prob, "", &stop, &verdict.solStatus);
  XPRSgetdblattrib(prob, XPRS_ATTR_OBJECTIVE, &verdict.objective);
  XPRSgetlasterror(prob, verdict.error);
  XPRSdestroyprob(prob);
  return verdict;
}

void writeAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written <= 0) {
      ::_exit(2);
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// A child that runs every kChildren-th case of the sweep and sends each verdict as it comes: a
// case that ends the child is its first one without a verdict.
struct Share {
  pid_t pid = -1;
  int fd = -1;
  std::vector<std::size_t> cases;
  std::string received;
  int waitStatus = 0;
};

// The children run at once, which keeps the sweep's time within seconds in the sanitizer build.
constexpr std::size_t kChildren = 4;

Share startShare(const std::vector<LimitCase>& cases, std::size_t first) {
  Share share;
  for (std::size_t k = first; k < cases.size(); k += kChildren) {
    share.cases.push_back(k);
  }
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return share;
  }
  share.pid = ::fork();
  if (share.pid == 0) {
    ::close(pipeEnds[0]);
    for (const std::size_t k : share.cases) {
      const Verdict verdict = runCase(cases[k]);
      writeAll(pipeEnds[1], &verdict, sizeof verdict);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  share.fd = pipeEnds[0];
  return share;
}

// Reads what the children send until each has closed its end, then waits for them.
void collect(std::vector<Share>& shares) {
  std::vector<pollfd> open;
  for (const Share& share : shares) {
    open.push_back({share.fd, POLLIN, 0});
  }
  for (std::size_t left = shares.size(); left > 0;) {
    if (::poll(open.data(), open.size(), -1) < 0 && errno != EINTR) {
      ADD_FAILURE() << "poll: " << std::strerror(errno);
      break;
    }
    for (std::size_t c = 0; c < shares.size(); ++c) {
      if (open[c].fd < 0 || open[c].revents == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::read(open[c].fd, buffer, sizeof buffer);
      if (got > 0) {
        shares[c].received.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      ::close(open[c].fd);
      open[c].fd = -1;
      --left;
    }
  }
  for (Share& share : shares) {
    ::waitpid(share.pid, &share.waitStatus, 0);
  }
}

Verdict verdictAt(const Share& share, std::size_t n) {
  Verdict verdict;
  std::memcpy(&verdict, share.received.data() + n * sizeof verdict, sizeof verdict);
  return verdict;
}

std::vector<LimitCase> sweepCases() {
  const std::vector<double> magnitudes = {1e19, 1e20, 1e25, 1e100, 1e300};
  const std::vector<Position> linear = {Position::Objective, Position::Matrix, Position::Lower,
                                        Position::Upper,     Position::Rhs,    Position::Range};
  std::vector<LimitCase> cases;
  for (const Kind kind : {Kind::Lp, Kind::Qp, Kind::Mip}) {
    std::vector<Position> positions = linear;
    if (kind == Kind::Qp) {
      positions.push_back(Position::Quadratic);
    }
    for (const Position position : positions) {
      for (const double magnitude : magnitudes) {
        for (const double sign : {1.0, -1.0}) {
          for (const bool presolve : {true, false}) {
            cases.push_back({kind, position, sign * magnitude, presolve});
          }
        }
      }
    }
  }
  return cases;
}

bool isCoefficient(Position position) {
  return position == Position::Objective || position == Position::Matrix ||
         position == Position::Quadratic;
}

bool beyondInfinity(double value) {
  return !(std::abs(value) < 1e20);
}

// No optimum whose objective value reads as infinite; a coefficient of 1e20 or more is refused as
// it is loaded, with its column and value, and what was loaded still solves.
void expectSound(const LimitCase& c, const Verdict& verdict) {
  SCOPED_TRACE(describe(c) + ": " + verdict.loadRefusal + " / " + verdict.error);
  const std::string loadRefusal = verdict.loadRefusal;
  if (isCoefficient(c.position) && beyondInfinity(c.value)) {
    EXPECT_THAT(loadRefusal, HasSubstr(" x"));
    EXPECT_THAT(loadRefusal, HasSubstr(c.value > 0 ? " 1e+" : " -1e+"));
  } else if (c.position == Position::Range && c.value < 0) {
    EXPECT_EQ(loadRefusal, "Negative range.");
  } else {
    EXPECT_EQ(loadRefusal, "");
  }
  if (verdict.solStatus == kOptimal) {
    EXPECT_TRUE(std::isfinite(verdict.objective) && !beyondInfinity(verdict.objective))
        << verdict.objective;
  }
}

// Every position, magnitudes from 1e19 to 1e300, both signs, with presolve and without, in LP, QP
// and MIP: no case ends the process, none reports an optimum with an objective value that reads
// as infinite, and a coefficient of 1e20 or more is refused as it is loaded.
TEST(EngineDataLimits, NoNumberEndsTheProcessOrMakesAnInfiniteOptimum) {
  const std::vector<LimitCase> cases = sweepCases();
  std::vector<Share> shares;
  for (std::size_t first = 0; first < kChildren; ++first) {
    shares.push_back(startShare(cases, first));
  }
  collect(shares);
  for (const Share& share : shares) {
    const std::size_t done = share.received.size() / sizeof(Verdict);
    ASSERT_TRUE(WIFEXITED(share.waitStatus) && WEXITSTATUS(share.waitStatus) == 0)
        << "a child ended (signal "
        << (WIFSIGNALED(share.waitStatus) ? WTERMSIG(share.waitStatus) : 0) << ") in the case "
        << (done < share.cases.size() ? describe(cases[share.cases[done]]) : "none");
    ASSERT_EQ(done, share.cases.size());
    for (std::size_t n = 0; n < done; ++n) {
      expectSound(cases[share.cases[n]], verdictAt(share, n));
    }
  }
}

constexpr int kWarningMessage = 3;
constexpr int kErrorStop = 7;

const std::string kLimit = "; coefficients must be smaller than 1e20 in magnitude.";

struct RefusalCase {
  std::string what;
  LimitCase model;
  std::function<void(XPRSprob)> change;  // after the model is loaded; may be empty
  std::string reason;
};

// c2 holds while binary z is 1: -5 <= x - y + 2w <= 5 with w in [-9e19, 0] needs -1.8e20 z in
// the big-M form of its lower side, the row that follows the stored ones.
void addIndicatorOfHugeBigM(XPRSprob prob) {
  const double obj[] = {0.0, 0.0}, lb[] = {0.0, -9e19}, ub[] = {1.0, 0.0}, coef = 2.0;
  const xprs_int64_t starts[] = {0, 0};
  const int c2 = 1, z = 2, activeAtOne = 1;
  ASSERT_EQ(XPRSaddcols64(prob, 2, 1, obj, starts, &c2, &coef, lb, ub), 0);
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &z, "B"), 0);
  ASSERT_EQ(XPRSsetindicators(prob, 1, &c2, &z, &activeAtOne), 0);
}

std::vector<RefusalCase> refusalCases() {
  const int y = 1;
  const std::string bigMReason =
      "The big-M form of indicator row c2 needs the coefficient -1.8e+20 for column C2" + kLimit;
  return {
      {"objectives blended by their weights",
       {Kind::Lp, Position::Objective, 1.0, true},
       [y](XPRSprob prob) {
         const double coef = 1e15;
         ASSERT_EQ(XPRSchgobjn(prob, 1, 1, &y, &coef), 0);
         ASSERT_EQ(XPRSsetobjdblcontrol(prob, 1, XPRS_OBJECTIVE_WEIGHT, 1e10), 0);
       },
       "The weighted objectives give column y the coefficient 1e+25" + kLimit},
      {"big-M form of an indicator row",
       {Kind::Lp, Position::Objective, 1.0, true},
       addIndicatorOfHugeBigM,
       bigMReason},
      // Two rows x in [-1, 1] after the stored ones, one ranged row for the solver: the translated
      // rows after them are one fewer than the stored ones.
      {"big-M form of an indicator row after a range pair",
       {Kind::Lp, Position::Objective, 1.0, true},
       [](XPRSprob prob) {
         addIndicatorOfHugeBigM(prob);
         const xprs_int64_t starts[] = {0, 1};
         const int cols[] = {0, 0};
         const double coefs[] = {1.0, 1.0}, rhs[] = {-1.0, 1.0};
         ASSERT_EQ(XPRSaddrows64(prob, 2, 2, "GL", rhs, nullptr, starts, cols, coefs), 0);
       },
       bigMReason},
      // A new column's two entries in c1, each within the limit, sum beyond it.
      {"entries of one row summed",
       {Kind::Lp, Position::Objective, 1.0, true},
       [](XPRSprob prob) {
         const double lb = 0.0, ub = 1.0, coefs[] = {6e19, 6e19};
         const xprs_int64_t start = 0;
         const int c1[] = {0, 0};
         ASSERT_EQ(XPRSaddcols64(prob, 1, 2, nullptr, &start, c1, coefs, &lb, &ub), 0);
       },
       "Row c1 has the coefficient 1.2e+20 for column C2" + kLimit},
      // x = 10 at the optimum: -1e19 * 10 reads as minus infinity.
      {"objective value at the infinity",
       {Kind::Lp, Position::Objective, -1e19, true},
       nullptr,
       "The objective value -1e+20 of the solution found is beyond 1e20, the optimiser's "
       "infinity; the solution is not reported."},
      {"objective value at the infinity, MIP",
       {Kind::Mip, Position::Objective, -1e19, false},
       nullptr,
       "The objective value -1e+20 of the solution found is beyond 1e20, the optimiser's "
       "infinity; the solution is not reported."},
  };
}

// What the model-building calls cannot see: the optimisation fails with the reason as the error
// and as the last message, a warning, and ends in the error stop without a solution.
TEST(EngineDataLimits, RefusesANumberItCannotTakeNamingItsColumnOrRowAndItsValue) {
  for (const RefusalCase& c : refusalCases()) {
    SCOPED_TRACE(c.what);
    XPRSprob prob = engine_test::freshProblem();
    ASSERT_EQ(loadCase(prob, c.model), "");
    if (c.change) {
      c.change(prob);
    }
    engine_test::Messages messages;
    engine_test::recordMessages(prob, messages);
    const engine_test::Outcome refused = engine_test::optimise(prob);
    EXPECT_NE(refused.returnCode, 0);
    EXPECT_EQ(engine_test::lastErrorOf(prob), c.reason);
    // A coefficient is refused before the solver starts; a solution after the solver's log.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), std::make_pair(c.reason, kWarningMessage));
    EXPECT_EQ(messages.size() == 1, !c.reason.starts_with("The objective value"));
    EXPECT_EQ(refused.stop, kErrorStop);
    EXPECT_EQ(refused.sol, 0);
  }
  xprs_test::reset();
}

}  // namespace
}  // namespace engine_data_limits
