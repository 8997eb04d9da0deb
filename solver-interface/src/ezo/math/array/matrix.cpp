/*
 * Checks that the three entry arrays of matrix data have the same length. An empty handle returns
 * default data (form kEmptyMatrix, no entries) without calling any host object.
 */
#include "ezo/math/array/matrix.h"

#include "ezo/exception.h"

namespace ezo::math {

namespace {

void checkSameCount(std::string_view name, std::size_t count, std::size_t rowCount) {
  if (count != rowCount) {
    throw CheckException(compareCheckMessage(name, count, "equal to", rowCount, "rows.size()"),
                         kCheckEqual);
  }
}

}  // namespace

std::size_t MatrixData<double>::entryCount() const {
  // Both checks compare against the row-index count, so a length mismatch in either array throws
  // and the message names that array.
  checkSameCount("cols.size()", colIndices.size(), rowIndices.size());
  checkSameCount("values.size()", values.size(), rowIndices.size());
  return rowIndices.size();
}

AbstractMatrix<double>::~AbstractMatrix() = default;

MatrixData<double> Matrix<double>::data() const {
  return object_ ? object_->data() : MatrixData<double>{};
}

MatrixData<double> Matrix<double>::data(std::uint8_t form) const {
  return object_ ? object_->data(form) : MatrixData<double>{};
}

}  // namespace ezo::math
