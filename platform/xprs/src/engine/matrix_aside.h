#pragma once

// Clp keeps the model it was given beside the presolved copy it solves, and reads the given
// model's matrix again only when it maps the solution back. Until then that matrix is a second
// copy of the stored model beside the solver's work, at the run's peak of memory: it is put aside
// once the presolved copy is being solved, and built again from the stored model where Clp first
// reads it.

#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>

#include <functional>

namespace xprs_engine {

// Builds the given model's matrix again, in the matrix it is handed.
using MatrixBuilder = std::function<void(CoinPackedMatrix&)>;

class MatrixAside {
 public:
  // given holds the matrix that build makes; it must outlive this. Without build nothing is put
  // aside.
  MatrixAside(ClpSimplex& given, MatrixBuilder build) : given_(&given), build_(std::move(build)) {}
  // Each of Clp's events, with the model it concerns.
  void seen(ClpEventHandler::Event event, const ClpSimplex* model);
  // The matrix back in place, built if it was put aside; for the engine's own reading after a run.
  void restore();

 private:
  void putAside();

  ClpSimplex* given_;
  MatrixBuilder build_;
  // Between the start and the end of a presolve of the given model.
  bool presolving_ = false;
};

}  // namespace xprs_engine
