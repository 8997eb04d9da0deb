// Clp's quadratic methods as jobs of a method worker (qp_jobs.h).

#include "qp_jobs.h"

#include <ClpEventHandler.hpp>
#include <ClpLinearObjective.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinTime.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>

#include "clp_status.h"
#include "deadline.h"
#include "factor_size.h"
#include "job_wire.h"
#include "lp_run.h"
#include "qp_polish.h"
#include "solvers.h"

namespace xprs_engine {
namespace {

void putMatrix(PayloadWriter& out, const CoinPackedMatrix& columnOrdered) {
  CoinPackedMatrix gapless(columnOrdered);
  gapless.removeGaps();
  const int ncols = gapless.getNumCols();
  out.put(gapless.getNumRows());
  out.put(ncols);
  const CoinBigIndex* starts = gapless.getVectorStarts();
  const CoinBigIndex size = ncols > 0 ? starts[ncols] : 0;
  out.put(std::vector<CoinBigIndex>(starts, starts + ncols + 1));
  out.put(std::vector<int>(gapless.getIndices(), gapless.getIndices() + size));
  out.put(std::vector<double>(gapless.getElements(), gapless.getElements() + size));
}

bool getMatrix(PayloadReader& in, CoinPackedMatrix& matrix) {
  int nrows = 0;
  int ncols = 0;
  std::vector<CoinBigIndex> starts;
  std::vector<int> indices;
  std::vector<double> elements;
  if (!in.get(nrows) || !in.get(ncols) || !in.get(starts) || !in.get(indices) ||
      !in.get(elements) || nrows < 0 || ncols < 0 ||
      starts.size() != static_cast<std::size_t>(ncols) + 1 || indices.size() != elements.size() ||
      starts.back() != static_cast<CoinBigIndex>(indices.size())) {
    return false;
  }
  std::vector<int> lengths(static_cast<std::size_t>(ncols));
  for (std::size_t j = 0; j < lengths.size(); ++j) {
    lengths[j] = starts[j + 1] - starts[j];
  }
  matrix = CoinPackedMatrix(true, nrows, ncols, static_cast<CoinBigIndex>(elements.size()),
                            elements.data(), indices.data(), starts.data(), lengths.data());
  return true;
}

template <typename T>
std::vector<T> arrayOf(const T* values, int count) {
  return std::vector<T>(values, values + count);
}

// A job's model and limits, read back from its input.
struct QpJob {
  QpJobLimits limits;
  ClpSimplex simplex;
  CoinPackedMatrix quadraticUpper;
};

void readJob(const std::string& input, QpJob& job) {
  PayloadReader in(input);
  CoinPackedMatrix matrix;
  std::vector<double> colLower, colUpper, objective, rowLower, rowUpper;
  const bool read = in.get(job.limits) && getMatrix(in, matrix) && in.get(colLower) &&
                    in.get(colUpper) && in.get(objective) && in.get(rowLower) && in.get(rowUpper) &&
                    getMatrix(in, job.quadraticUpper);
  const auto ncols = static_cast<std::size_t>(matrix.getNumCols());
  const auto nrows = static_cast<std::size_t>(matrix.getNumRows());
  if (!read || colLower.size() != ncols || colUpper.size() != ncols || objective.size() != ncols ||
      rowLower.size() != nrows || rowUpper.size() != nrows) {
    throw std::invalid_argument("a quadratic job's input is malformed");
  }
  job.simplex.loadProblem(matrix, colLower.data(), colUpper.data(), objective.data(),
                          rowLower.data(), rowUpper.data());
  if (job.quadraticUpper.getNumElements() > 0) {
    loadQuadratic(job.simplex, job.quadraticUpper);
  }
  if (job.limits.clpSeconds > 0) {
    job.simplex.setMaximumWallSeconds(job.limits.clpSeconds);
  }
  job.simplex.setMaximumIterations(job.limits.iterations);
}

// What Clp left after a method. Clp's simplex for a quadratic objective does not tell a stop on
// time from one on iterations: one at the run's deadline is on time.
MethodPoint pointOf(ClpSimplex& simplex, const Deadline& runEnd) {
  const int ncols = simplex.numberColumns();
  const int nrows = simplex.numberRows();
  MethodPoint point;
  point.status = simplex.status();
  point.secondaryStatus = simplex.secondaryStatus();
  if (point.status == kClpLimitReached && runEnd.passed()) {
    point.secondaryStatus = kClpStoppedOnTime;
  }
  point.iterations = simplex.numberIterations();
  point.x = arrayOf(simplex.getColSolution(), ncols);
  point.y = arrayOf(simplex.getRowPrice(), nrows);
  point.reducedCosts = arrayOf(simplex.getReducedCost(), ncols);
  for (int j = 0; j < ncols; ++j) {
    point.colStatus.push_back(static_cast<unsigned char>(simplex.getColumnStatus(j)));
  }
  for (int i = 0; i < nrows; ++i) {
    point.rowStatus.push_back(static_cast<unsigned char>(simplex.getRowStatus(i)));
  }
  return point;
}

// The polished point with the basis it implies: columns exactly at a bound are at it, the others
// basic; rows with a dual are at the bound its sign says, the others basic.
MethodPoint polishedPoint(const PolishedPoint& polished, const QpData& data) {
  MethodPoint point;
  point.x = polished.point.x;
  point.y = polished.point.y;
  point.reducedCosts = polished.reducedGradient;
  for (std::size_t j = 0; j < point.x.size(); ++j) {
    ClpSimplex::Status status = ClpSimplex::basic;
    if (point.x[j] == data.colLower[j]) {
      status = ClpSimplex::atLowerBound;
    } else if (point.x[j] == data.colUpper[j]) {
      status = ClpSimplex::atUpperBound;
    }
    point.colStatus.push_back(static_cast<unsigned char>(status));
  }
  for (const double dual : point.y) {
    ClpSimplex::Status status = ClpSimplex::basic;
    if (dual > 0.0) {
      status = ClpSimplex::atLowerBound;
    } else if (dual < 0.0) {
      status = ClpSimplex::atUpperBound;
    }
    point.rowStatus.push_back(static_cast<unsigned char>(status));
  }
  return point;
}

// Clp's log lines, sent to the engine as records.
class JobLog : public CoinMessageHandler {
 public:
  explicit JobLog(JobChannel& channel) : channel_(&channel) {}
  int print() override {
    std::string text(1, currentMessage().severity());
    text += messageBuffer();
    channel_->send(kQpLogRecord, text);
    return 0;
  }
  CoinMessageHandler* clone() const override { return new JobLog(*this); }

 private:
  JobChannel* channel_;
};

// The job's Clp logs to the engine and hears no events: the caller's callbacks run in the engine.
void prepare(ClpSimplex& simplex, JobLog& log, int logLevel) {
  // Clp tells the size of the barrier's factorisation only where it logs.
  log.setLogLevel(std::max(1, logLevel));
  simplex.passInMessageHandler(&log);
  const ClpEventHandler none;
  simplex.passInEventHandler(&none);
}

// The point a method reached, then its polish, each sent as it is reached; past the run's time
// limit there is no time for the polish. The polish carries the method's status, for how the
// method ended, and no iterations of its own.
void sendPolished(QpJob& job, const Deadline& runEnd, JobChannel& channel) {
  const MethodPoint reached = pointOf(job.simplex, runEnd);
  channel.send(kQpPointRecord, encodePoint(reached));
  if (reached.status == kClpInfeasible || reached.status == kClpUnbounded || runEnd.passed()) {
    return;
  }
  const QpData data = qpDataOf(job.simplex, job.quadraticUpper);
  if (auto polished = polish(data, {reached.x, reached.y})) {
    MethodPoint point = polishedPoint(*polished, data);
    point.status = reached.status;
    point.secondaryStatus = reached.secondaryStatus;
    channel.send(kQpPointRecord, encodePoint(point));
  }
}

void sendFactorSize(const QpJob& job, JobChannel& channel) {
  const FactorSize size =
      predictFactorSize(*job.simplex.matrix(), job.quadraticUpper, job.limits.mostFactorEntries);
  PayloadWriter out;
  out.put(size);
  channel.send(kQpFactorRecord, out.bytes());
}

// Clp's barrier stops on absolute tolerances: on an objective whose terms are all far below 1 it
// stops at a poor point, which the polish then takes hundreds of passes to mend. It is handed c
// and Q divided by a power of two near their largest magnitude, which leaves x exact in binary and
// divides the duals and reduced costs by the same power, so that every scale of a model reaches
// the point its copy at scale 1 reaches.
class ObjectiveScaled {
 public:
  ObjectiveScaled(ClpSimplex& simplex, const CoinPackedMatrix& quadraticUpper)
      : simplex_(simplex), quadraticUpper_(quadraticUpper) {
    const double largest = largestTerm();
    if (largest == 0.0 || !std::isfinite(largest)) {
      return;
    }
    factor_ = std::exp2(std::round(std::log2(largest)));
    if (factor_ == 1.0) {
      return;
    }
    const int ncols = simplex.numberColumns();
    const double* cost = simplex.getObjCoefficients();
    cost_.assign(cost, cost + ncols);
    std::vector<double> scaled(cost_);
    for (double& value : scaled) {
      value /= factor_;
    }
    CoinPackedMatrix quadratic(quadraticUpper);
    double* elements = quadratic.getMutableElements();
    for (CoinBigIndex k = 0; k < quadratic.getNumElements(); ++k) {
      elements[k] /= factor_;
    }
    setObjective(scaled, quadratic);
  }
  ObjectiveScaled(const ObjectiveScaled&) = delete;
  ObjectiveScaled& operator=(const ObjectiveScaled&) = delete;

  // The objective as given back in Clp's model, and the duals and reduced costs of Clp's point
  // those of it.
  void restore() {
    if (factor_ == 1.0) {
      return;
    }
    setObjective(cost_, quadraticUpper_);
    for (double* prices : {simplex_.dualRowSolution(), simplex_.dualColumnSolution()}) {
      const int count =
          prices == simplex_.dualRowSolution() ? simplex_.numberRows() : simplex_.numberColumns();
      for (int k = 0; k < count; ++k) {
        prices[k] *= factor_;
      }
    }
    factor_ = 1.0;
  }

 private:
  // Clp takes a quadratic objective only in place of a linear one.
  void setObjective(const std::vector<double>& cost, const CoinPackedMatrix& quadraticUpper) {
    ClpLinearObjective linear(cost.data(), simplex_.numberColumns());
    simplex_.setObjective(&linear);
    if (quadraticUpper.getNumElements() > 0) {
      loadQuadratic(simplex_, quadraticUpper);
    }
  }

  double largestTerm() const {
    double largest = 0.0;
    const double* cost = simplex_.getObjCoefficients();
    for (int j = 0; j < simplex_.numberColumns(); ++j) {
      largest = std::max(largest, std::abs(cost[j]));
    }
    const double* elements = quadraticUpper_.getElements();
    // A matrix with gaps holds stale entries among its elements: only the columns' own count.
    for (int j = 0; j < quadraticUpper_.getNumCols(); ++j) {
      const CoinBigIndex start = quadraticUpper_.getVectorStarts()[j];
      for (CoinBigIndex k = start; k < start + quadraticUpper_.getVectorLengths()[j]; ++k) {
        largest = std::max(largest, std::abs(elements[k]));
      }
    }
    return largest;
  }

  ClpSimplex& simplex_;
  const CoinPackedMatrix& quadraticUpper_;
  std::vector<double> cost_;
  double factor_ = 1.0;
};

// The ways Clp ends a process, for tests that the LP barrier's end is its job's alone.
void meetFault(int fault) {
  constexpr int kAbort = 1;
  constexpr int kCrash = 2;
  constexpr int kOutOfMemory = 3;
  switch (fault) {
    case kAbort:
      std::abort();
    case kCrash:
      std::raise(SIGSEGV);
      std::abort();
    case kOutOfMemory:
      throw std::bad_alloc();
    default:
      break;
  }
}

}  // namespace

std::string encodePoint(const MethodPoint& point) {
  PayloadWriter out;
  out.put(point.status);
  out.put(point.secondaryStatus);
  out.put(point.iterations);
  out.put(point.x);
  out.put(point.y);
  out.put(point.reducedCosts);
  out.put(point.colStatus);
  out.put(point.rowStatus);
  return out.take();
}

std::optional<MethodPoint> decodePoint(const std::string& payload, int ncols, int nrows) {
  PayloadReader in(payload);
  MethodPoint point;
  const bool read = in.get(point.status) && in.get(point.secondaryStatus) &&
                    in.get(point.iterations) && in.get(point.x) && in.get(point.y) &&
                    in.get(point.reducedCosts) && in.get(point.colStatus) &&
                    in.get(point.rowStatus);
  const auto columns = static_cast<std::size_t>(ncols);
  const auto rows = static_cast<std::size_t>(nrows);
  if (!read || point.x.size() != columns || point.reducedCosts.size() != columns ||
      point.colStatus.size() != columns || point.y.size() != rows ||
      point.rowStatus.size() != rows) {
    return std::nullopt;
  }
  return point;
}

std::string encodeQpModel(const ClpSimplex& simplex, const CoinPackedMatrix& quadraticUpper) {
  const int ncols = simplex.numberColumns();
  const int nrows = simplex.numberRows();
  PayloadWriter out;
  putMatrix(out, *simplex.matrix());
  out.put(arrayOf(simplex.getColLower(), ncols));
  out.put(arrayOf(simplex.getColUpper(), ncols));
  out.put(arrayOf(simplex.getObjCoefficients(), ncols));
  out.put(arrayOf(simplex.getRowLower(), nrows));
  out.put(arrayOf(simplex.getRowUpper(), nrows));
  putMatrix(out, quadraticUpper);
  return out.take();
}

QpJobLimits clpLimitsOf(const ClpSimplex& simplex) {
  QpJobLimits limits;
  double clpEnd = -1.0;
  simplex.getDblParam(ClpMaxWallSeconds, clpEnd);
  if (clpEnd >= 0.0) {
    // Clp keeps its limit as the moment it ends, counted in this process.
    constexpr double kLeast = 1e-9;
    limits.clpSeconds = std::max(clpEnd - CoinWallclockTime(), kLeast);
  }
  limits.iterations = simplex.maximumIterations();
  limits.logLevel = simplex.logLevel();
  return limits;
}

std::string qpJobInput(const QpJobLimits& limits, const std::string& model) {
  PayloadWriter out;
  out.put(limits);
  return out.take() + model;
}

void loadQuadratic(ClpSimplex& simplex, const CoinPackedMatrix& upper) {
  CoinPackedMatrix lower;
  lower.reverseOrderedCopyOf(upper);
  lower.transpose();
  lower.removeGaps();
  simplex.loadQuadraticObjective(lower);
}

QpData qpDataOf(const ClpSimplex& simplex, const CoinPackedMatrix& quadraticUpper) {
  return {*simplex.matrix(),     quadraticUpper,        simplex.getObjCoefficients(),
          simplex.getColLower(), simplex.getColUpper(), simplex.getRowLower(),
          simplex.getRowUpper()};
}

void runQpBarrierJob(const std::string& input, JobChannel& channel) {
  auto job = std::make_unique<QpJob>();
  readJob(input, *job);
  const Deadline runEnd(Deadline::Clock::now(), job->limits.runSeconds);
  sendFactorSize(*job, channel);
  (void)channel.ask(kQpGoAhead, {});
  JobLog log(channel);
  prepare(job->simplex, log, job->limits.logLevel);
  ClpSolve options = withoutSignalHandler(ClpSolve());
  options.setSolveType(ClpSolve::useBarrierNoCross);
  options.setPresolveType(ClpSolve::presolveOff);
  ObjectiveScaled scaled(job->simplex, job->quadraticUpper);
  job->simplex.initialSolve(options);
  scaled.restore();
  sendPolished(*job, runEnd, channel);
}

void runQpSimplexJob(const std::string& input, JobChannel& channel) {
  auto job = std::make_unique<QpJob>();
  readJob(input, *job);
  const Deadline runEnd(Deadline::Clock::now(), job->limits.runSeconds);
  JobLog log(channel);
  prepare(job->simplex, log, job->limits.logLevel);
  job->simplex.allSlackBasis(true);
  job->simplex.primal();
  sendPolished(*job, runEnd, channel);
}

void runLpBarrierJob(const std::string& input, JobChannel& channel) {
  auto job = std::make_unique<QpJob>();
  readJob(input, *job);
  const Deadline runEnd(Deadline::Clock::now(), job->limits.runSeconds);
  meetFault(job->limits.fault);
  JobLog log(channel);
  prepare(job->simplex, log, job->limits.logLevel);
  setAsClpProgram(job->simplex, ClpSolve::useBarrier);
  ClpSolve options =
      withoutSignalHandler(clpProgramOptions(ClpSolve::useBarrier, job->limits.presolve));
  job->simplex.initialSolve(options);
  channel.send(kQpPointRecord, encodePoint(pointOf(job->simplex, runEnd)));
}

}  // namespace xprs_engine
