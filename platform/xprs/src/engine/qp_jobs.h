#pragma once

// Clp's methods for a convex quadratic objective as jobs of a method worker (method_job.h): the
// barrier, whose point is then polished, and the simplex from the bounds. The input is Clp's
// copy of the model with the run's limits; the job sends its log, the predicted size of the
// barrier's factorisation and each point it reaches as records, which the engine judges.

#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>

#include <optional>
#include <string>
#include <vector>

#include "method_job.h"
#include "qp_check.h"

namespace xprs_engine {

// Records of a quadratic method.
constexpr char kQpLogRecord = 'L';     // the severity, then Clp's message
constexpr char kQpPointRecord = 'P';   // a MethodPoint
constexpr char kQpFactorRecord = 'F';  // a FactorSize, before the barrier orders its system
// The barrier's question after its factor's size, answered once the engine has judged the size:
// a size beyond the budget ends the job before it is answered.
constexpr char kQpGoAhead = 'G';

// A point a method reached, with Clp's status for it.
struct MethodPoint {
  int status = 0;
  int secondaryStatus = 0;
  int iterations = 0;
  std::vector<double> x, y, reducedCosts;
  std::vector<unsigned char> colStatus, rowStatus;
};

std::string encodePoint(const MethodPoint& point);
// The point, where the payload holds one of ncols columns and nrows rows.
std::optional<MethodPoint> decodePoint(const std::string& payload, int ncols, int nrows);

// What bounds a quadratic method beyond the model, as the job reads it.
struct QpJobLimits {
  double clpSeconds = 0.0;       // Clp's own time limit, from the job's start; 0 for none
  double runSeconds = 0.0;       // the run's time limit, from the job's start; 0 for none
  int iterations = 0;            // Clp's iteration limit
  int logLevel = 0;              // Clp's
  double mostFactorEntries = 0;  // the barrier's factor the job counts to before it stops
  bool presolve = false;         // the LP barrier's
  // A test's way to make the LP barrier end its process as Clp can: 1 an abort, 2 a crash, 3
  // memory running out; 0 for none.
  int fault = 0;
};

// Clp's own limits as simplex holds them: its time limit as seconds from now, its iteration limit
// and its log level.
QpJobLimits clpLimitsOf(const ClpSimplex& simplex);

// The model as a job takes it: Clp's copy of it and the upper triangle of Q.
std::string encodeQpModel(const ClpSimplex& simplex, const CoinPackedMatrix& quadraticUpper);
// A job's input: its limits, then the encoded model.
std::string qpJobInput(const QpJobLimits& limits, const std::string& model);

// Clp's barrier reads the lower triangle of Q and stops the process on the upper one.
void loadQuadratic(ClpSimplex& simplex, const CoinPackedMatrix& upper);

QpData qpDataOf(const ClpSimplex& simplex, const CoinPackedMatrix& quadraticUpper);

// Clp's barrier, without the crossover (for a quadratic objective its simplex), then the polish.
void runQpBarrierJob(const std::string& input, JobChannel& channel);
// Clp's simplex for a quadratic objective from the bounds, which may stop short of the optimum.
void runQpSimplexJob(const std::string& input, JobChannel& channel);
// Clp's barrier for a linear objective (the model's Q is empty) with its crossover, as the clp
// program runs it: Clp's assertions in the crossover can end the process. Sends its log and the
// point it reached, which the engine proves.
void runLpBarrierJob(const std::string& input, JobChannel& channel);

}  // namespace xprs_engine
