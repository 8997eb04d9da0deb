/*
 * Validates vector data held in dense, sparse or constant form, converts it to a dense array and
 * computes dot products for any pairing of forms. checkStored ties the stored arrays to the form
 * and size. toVector and dotProd call checkStored before any path that indexes one array through
 * another. A constant operand needs only the other operand's stored values summed.
 */
#include "ezo/math/array/vector.h"

#include <algorithm>

#include "ezo/exception.h"

namespace ezo::math {

namespace {

void checkSpanLength(std::string_view name, std::size_t length, std::size_t expected) {
  if (length != expected) {
    throw CheckException(compareCheckMessage(name, length, "equal to", expected, {}), kCheckEqual);
  }
}

template <typename Bound>
void checkCount(std::string_view name, std::size_t count, std::string_view boundName, Bound bound) {
  // The bound is cast to size_t; checkStored rejects a negative size before any call passes size
  // as the bound.
  if (count != static_cast<std::size_t>(bound)) {
    throw CheckException(compareCheckMessage(name, count, "equal to", bound, boundName),
                         kCheckEqual);
  }
}

void checkIndex(std::size_t k, int index, int size) {
  if (index < 0) {
    throw CheckException(compareCheckMessage("indices[" + std::to_string(k) + "]", index,
                                             "greater or equal to", 0, {}),
                         kCheckGreaterOrEqual);
  }
  // For size 5, index 5 fails here with a less-than message, while index 4 passes.
  if (index >= size) {
    throw CheckException(
        compareCheckMessage("indices[" + std::to_string(k) + "]", index, "less than", size, "size"),
        kCheckLess);
  }
}

bool isArrayForm(std::uint8_t form) {
  return form == kDenseVector || form == kSparseVector;
}

double sum(std::span<const double> values) {
  double total = 0.0;
  for (double value : values) {
    total += value;
  }
  return total;
}

// What a vector adds when every element of the other operand is one constant.
double constantPartner(const VectorData<double>& other) {
  switch (other.form) {
    case kConstantVector:
      // A constant of size 4 with value 2 adds 4 * 2 = 8; a constant with no stored value adds 0.
      return other.values.empty() ? 0.0 : other.size * other.values[0];
    case kDenseVector:
    case kSparseVector:
      // Every stored value meets the same constant, so their sum is enough; positions missing from
      // a sparse vector are zeros and add nothing.
      return sum(other.values.elements());
    default:
      return 0.0;
  }
}

double denseTimesSparse(const VectorData<double>& dense, const VectorData<double>& sparse) {
  double total = 0.0;
  for (std::size_t k = 0; k < sparse.values.size(); ++k) {
    // Each sparse entry picks the dense value at its index; checkStored has already kept every
    // index below size, which is the dense length.
    total += dense.values[static_cast<std::size_t>(sparse.indices[k])] * sparse.values[k];
  }
  return total;
}

double sparseTimesSparse(const VectorData<double>& left, const VectorData<double>& right) {
  double total = 0.0;
  std::size_t i = 0;
  std::size_t j = 0;
  // This is a merge over both index arrays, so it finds every shared index only when both arrays
  // ascend. For left indices 1, 4 and right indices 2, 4, only index 4 contributes.
  while (i < left.indices.size() && j < right.indices.size()) {
    if (left.indices[i] == right.indices[j]) {
      total += left.values[i++] * right.values[j++];
    } else if (left.indices[i] < right.indices[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  return total;
}

}  // namespace

void VectorData<double>::copyIndices(std::span<int> out) const {
  checkSpanLength("indices.size()", out.size(), indices.size());
  std::ranges::copy(indices.elements(), out.begin());
}

void VectorData<double>::copyValues(std::span<double> out) const {
  checkSpanLength("values.size()", out.size(), values.size());
  std::ranges::copy(values.elements(), out.begin());
}

void VectorData<double>::checkStored() const {
  if (size < 0) {
    throw CheckException(compareCheckMessage("size", size, "greater or equal to", 0, {}),
                         kCheckGreaterOrEqual);
  }
  switch (form) {
    case kDenseVector:
      checkCount("values.size()", values.size(), "size", size);
      break;
    case kSparseVector:
      checkCount("values.size()", values.size(), "indices.size()", indices.size());
      for (std::size_t k = 0; k < indices.size(); ++k) {
        checkIndex(k, indices[k], size);
      }
      break;
    default:
      break;
  }
}

void VectorData<double>::toVector(std::span<double> out) const {
  // A negative size throws here too, because no span length can equal it; the message reports the
  // span's length.
  if (size < 0 || out.size() != static_cast<std::size_t>(size)) {
    throw CheckException(compareCheckMessage("values.size()", out.size(), "equal to", size, {}),
                         kCheckEqual);
  }
  if (size == 0) {
    return;
  }
  // Only the sparse and dense copies index through the stored arrays, so only they check them.
  switch (form) {
    case kSparseVector:
      checkStored();
      // Positions without a stored index stay zero; when an index repeats, the value written last
      // is kept.
      std::ranges::fill(out, 0.0);
      for (std::size_t k = 0; k < indices.size(); ++k) {
        out[static_cast<std::size_t>(indices[k])] = values[k];
      }
      break;
    case kConstantVector:
      // A constant without a stored value counts as 0, as in dotProd.
      std::ranges::fill(out, values.empty() ? 0.0 : values[0]);
      break;
    case kDenseVector:
      checkStored();
      std::ranges::copy(values.elements(), out.begin());
      break;
    default:
      break;
  }
}

template <>
double dotProd<double>(const VectorData<double>& left, const VectorData<double>& right) {
  if (right.size != left.size) {
    throw CheckException(compareCheckMessage("right.size()", right.size, "equal to", left.size, {}),
                         kCheckEqual);
  }
  // Equal sizes of zero return 0 before any form is examined, so empty operands of any form never
  // throw.
  if (left.size == 0) {
    return 0.0;
  }
  // With a constant operand only the other's stored values are summed: nothing is indexed, so
  // nothing is checked.
  if (right.form == kConstantVector || left.form == kConstantVector) {
    const bool rightConstant = right.form == kConstantVector;
    const VectorData<double>& constant = rightConstant ? right : left;
    const VectorData<double>& other = rightConstant ? left : right;
    // Constant 3 against dense values 1, 2 gives (1 + 2) * 3 = 9. Two constants of size 4 with
    // values 2 and 3 give 4 * 2 * 3 = 24.
    return constant.values.empty() ? 0.0 : constantPartner(other) * constant.values[0];
  }
  // A form that is neither dense nor sparse contributes nothing.
  if (!isArrayForm(left.form) || !isArrayForm(right.form)) {
    return 0.0;
  }
  // The remaining paths index one operand's arrays through the other's indices or positions.
  left.checkStored();
  right.checkStored();
  if (left.form == kDenseVector) {
    if (right.form == kDenseVector) {
      double total = 0.0;
      // After checkStored, both dense arrays hold exactly size values, so walking left's values
      // stays inside right's array.
      for (std::size_t k = 0; k < left.values.size(); ++k) {
        total += left.values[k] * right.values[k];
      }
      return total;
    }
    return denseTimesSparse(left, right);
  }
  if (right.form == kDenseVector) {
    return denseTimesSparse(right, left);
  }
  return sparseTimesSparse(left, right);
}

AbstractVector<double>::~AbstractVector() = default;

VectorData<double> Vector<double>::data() const {
  return object_ ? object_->data() : VectorData<double>{};
}

VectorData<double> Vector<double>::data(std::uint8_t form) const {
  return object_ ? object_->data(form) : VectorData<double>{};
}

}  // namespace ezo::math
