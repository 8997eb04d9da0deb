/*
 * Evaluates items of linear and quadratic function batches at a point by reading the batch's
 * attribute containers directly. linearValue uses the item's variable symbol to map coefficient
 * positions to columns. It starts from the constant term when the batch has one, then adds each
 * coefficient times x at its column. The quadratic evaluation reuses linearValue with the
 * quadratic batch's linear-coefficient id. It then adds each triplet term times the x values at
 * its row and column positions.
 */
#include "support/host_evaluation.h"

#include <cstddef>
#include <stdexcept>

#include "ezo/attr/container.h"
#include "ezo/math/array/matrix.h"
#include "ezo/math/array/vector.h"
#include "ezo/math/symbol/symbol.h"
#include "support/batch_builders.h"

namespace support {

namespace {

double linearValue(const ezo::opt::ConstraintContainer& batch, int coefficientsId, int item,
                   const std::vector<double>& x) {
  const auto symbols =
      ezo::attr::typedContainer<ezo::math::Symbol<double>>(batch.function, batch_id::kFnSymbols);
  const auto vectors =
      ezo::attr::typedContainer<ezo::math::Vector<double>>(batch.function, coefficientsId);
  const auto constants = ezo::attr::typedContainer<double>(batch.function, batch_id::kFnConstant);
  // Coefficient position p refers to x[columns[p]], not to x[p].
  const ezo::idx::List columns = symbols.get(item, 0).variableVector().indices;
  // A batch without a constant container contributes 0.
  double value = constants.valueCount() > 0 ? constants.get(item, 0) : 0.0;
  if (vectors.valueCount() < 1) {
    return value;
  }
  // Dense form makes position p the p-th variable; variables {4, 7}, coefficients (2, 3), constant
  // 1, x[4] = 1, x[7] = 2 give 1 + 2 + 6 = 9.
  const ezo::math::VectorData<double> dense = vectors.get(item, 0).data(ezo::math::kDenseVector);
  // Fewer coefficients than variables is accepted, with the trailing variables contributing
  // nothing; bad positions or columns throw std::out_of_range from at().
  if (dense.values.size() > static_cast<std::size_t>(columns.size())) {
    throw std::invalid_argument("more coefficients than variables");
  }
  for (std::size_t p = 0; p < dense.values.size(); ++p) {
    value += dense.values.elements()[p] *
             x.at(static_cast<std::size_t>(columns.at(static_cast<int>(p))));
  }
  return value;
}

}  // namespace

double hostLinearValue(const ezo::opt::ConstraintContainer& batch, int item,
                       const std::vector<double>& x) {
  return linearValue(batch, batch_id::kLinearCoefficients, item, x);
}

double hostQuadraticValue(const ezo::opt::ConstraintContainer& batch, int item,
                          const std::vector<double>& x) {
  double value = linearValue(batch, batch_id::kQuadraticLinear, item, x);
  const auto symbols =
      ezo::attr::typedContainer<ezo::math::Symbol<double>>(batch.function, batch_id::kFnSymbols);
  const auto matrices = ezo::attr::typedContainer<ezo::math::Matrix<double>>(
      batch.function, batch_id::kQuadraticTerms);
  if (matrices.valueCount() < 1) {
    return value;
  }
  const ezo::idx::List columns = symbols.get(item, 0).variableVector().indices;
  // Triplet indices are positions in the variable list, and each listed term adds v·x[r]·x[c]
  // once, without halving or mirroring.
  const ezo::math::MatrixData<double> terms = matrices.get(item, 0).data(ezo::math::kTripletMatrix);
  for (std::size_t k = 0; k < terms.entryCount(); ++k) {
    const auto column = [&](int position) {
      return x.at(static_cast<std::size_t>(columns.at(position)));
    };
    value += terms.values[k] * column(terms.rowIndices[k]) * column(terms.colIndices[k]);
  }
  return value;
}

}  // namespace support
