// The given model's matrix put aside while Clp solves the presolved copy.

#include "matrix_aside.h"

#include <ClpPackedMatrix.hpp>

#include <memory>

namespace xprs_engine {
namespace {

// The given matrix's shape and flags without its entries, which are built at the first reading.
// Clp reads them first through transposeTimes when it maps a solution back; every other way of
// reading them builds them too, so that no path of Clp's works on the empty shape.
class BuiltOnUse : public ClpPackedMatrix {
 public:
  BuiltOnUse(ClpSimplex& given, const ClpPackedMatrix& matrix, MatrixBuilder build)
      : ClpPackedMatrix(emptyShapeOf(matrix)),
        given_(&given),
        build_(std::move(build)),
        entries_(matrix.getNumElements()) {
    flags_ = matrix.flags();
  }
  BuiltOnUse(const BuiltOnUse&) = delete;
  BuiltOnUse& operator=(const BuiltOnUse&) = delete;
  ~BuiltOnUse() override = default;

  void build() const;

  CoinBigIndex getNumElements() const override {
    return build_ ? entries_ : ClpPackedMatrix::getNumElements();
  }
  CoinPackedMatrix* getPackedMatrix() const override {
    build();
    return ClpPackedMatrix::getPackedMatrix();
  }
  const double* getElements() const override {
    build();
    return ClpPackedMatrix::getElements();
  }
  const int* getIndices() const override {
    build();
    return ClpPackedMatrix::getIndices();
  }
  const CoinBigIndex* getVectorStarts() const override {
    build();
    return ClpPackedMatrix::getVectorStarts();
  }
  const int* getVectorLengths() const override {
    build();
    return ClpPackedMatrix::getVectorLengths();
  }
  ClpMatrixBase* reverseOrderedCopy() const override {
    build();
    return ClpPackedMatrix::reverseOrderedCopy();
  }
  ClpMatrixBase* clone() const override {
    build();
    return new ClpPackedMatrix(*this);
  }
  int scale(ClpModel* model, ClpSimplex* simplex) const override {
    build();
    return ClpPackedMatrix::scale(model, simplex);
  }
  ClpMatrixBase* scaledColumnCopy(ClpModel* model) const override {
    build();
    return ClpPackedMatrix::scaledColumnCopy(model);
  }
  bool allElementsInRange(ClpModel* model, double smallest, double largest, int check) override {
    build();
    return ClpPackedMatrix::allElementsInRange(model, smallest, largest, check);
  }
  void rangeOfElements(double& smallestNegative, double& largestNegative, double& smallestPositive,
                       double& largestPositive) override {
    build();
    ClpPackedMatrix::rangeOfElements(smallestNegative, largestNegative, smallestPositive,
                                     largestPositive);
  }
  void times(double scalar, const double* x, double* y) const override {
    build();
    ClpPackedMatrix::times(scalar, x, y);
  }
  void times(double scalar, const double* x, double* y, const double* rowScale,
             const double* columnScale) const override {
    build();
    ClpPackedMatrix::times(scalar, x, y, rowScale, columnScale);
  }
  void transposeTimes(double scalar, const double* x, double* y) const override {
    build();
    ClpPackedMatrix::transposeTimes(scalar, x, y);
  }
  void transposeTimes(double scalar, const double* x, double* y, const double* rowScale,
                      const double* columnScale, double* spare) const override {
    build();
    ClpPackedMatrix::transposeTimes(scalar, x, y, rowScale, columnScale, spare);
  }

 private:
  static CoinPackedMatrix* emptyShapeOf(const ClpPackedMatrix& matrix) {
    auto shape = std::make_unique<CoinPackedMatrix>(true, 0, 0);
    shape->setDimensions(matrix.getNumRows(), matrix.getNumCols());
    return shape.release();
  }

  ClpSimplex* given_;
  mutable MatrixBuilder build_;  // empty once built
  CoinBigIndex entries_;         // the given matrix's, while they are aside
};

void BuiltOnUse::build() const {
  if (!build_) {
    return;
  }
  const MatrixBuilder build = std::move(build_);
  build_ = nullptr;
  build(*matrix_);
  // Clp's presolve drops the given matrix's entries below its small element value (explicit zeros
  // among them) before it copies it; the stored model keeps them, and they go the same way here.
  if (matrix_->getNumElements() != entries_) {
    matrix_->compress(given_->getSmallElementValue());
    const_cast<BuiltOnUse*>(this)->checkGaps();
  }
}

}  // namespace

void MatrixAside::seen(ClpEventHandler::Event event, const ClpSimplex* model) {
  switch (event) {
    case ClpEventHandler::presolveStart:
      presolving_ = model == given_;
      break;
    case ClpEventHandler::presolveInfeasible:
    case ClpEventHandler::presolveEnd:
      presolving_ = false;
      break;
    case ClpEventHandler::presolveBeforeSolve:
      // Before the solver's work takes its room: the matrix's pages serve the work instead.
      if (presolving_ && model != given_) {
        putAside();
      }
      break;
    default:
      break;
  }
}

void MatrixAside::putAside() {
  auto* matrix = dynamic_cast<ClpPackedMatrix*>(given_->clpMatrix());
  if (!build_ || matrix == nullptr || dynamic_cast<BuiltOnUse*>(matrix) != nullptr) {
    return;
  }
  given_->replaceMatrix(new BuiltOnUse(*given_, *matrix, build_), true);
}

void MatrixAside::restore() {
  if (const auto* matrix = dynamic_cast<const BuiltOnUse*>(given_->clpMatrix())) {
    matrix->build();
  }
  presolving_ = false;
}

}  // namespace xprs_engine
