#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "ezo/math/array/array_storage.h"
#include "ezo/types.h"

namespace ezo::math {

// How a vector hands out its contents.
enum VectorForm : std::uint8_t {
  kDenseVector = 1,     // one stored value per position, in position order
  kSparseVector = 2,    // ascending stored indices with one stored value each
  kConstantVector = 3,  // every position has the one stored value
};

template <typename T>
struct VectorData;

// Contents of a host vector, valid while the vector object lives (borrowed arrays).
template <>
struct VectorData<double> {
  std::uint8_t form = kConstantVector;
  std::int32_t size = 0;
  ArrayStorage<int> indices;
  ArrayStorage<double> values;

  // Copy the stored indices or values; the span must hold exactly as many elements
  // (CheckException code 4 otherwise).
  void copyIndices(std::span<int> out) const;
  void copyValues(std::span<double> out) const;
  // Writes the dense form into out, which must hold exactly size elements. A constant without a
  // stored value writes 0; sparse and dense arrays are checked (checkStored) before they are used.
  void toVector(std::span<double> out) const;

  // Throws CheckException unless the stored arrays fit the form and the size: a dense vector
  // stores size values, a sparse one as many values as indices, each index in [0, size).
  void checkStored() const;
};

// Dot product of two vectors of equal size in any mix of forms. With a constant operand only the
// other's stored values are summed; the paths that index through sparse or dense arrays check
// them first (checkStored).
template <typename T>
T dotProd(const VectorData<T>& left, const VectorData<T>& right);
template <>
double dotProd<double>(const VectorData<double>& left, const VectorData<double>& right);

template <typename T>
class AbstractVector;

// A vector object made by the host. Only these two operations are used by the link.
template <>
class AbstractVector<double> {
 public:
  virtual ~AbstractVector();
  // The contents in the object's own form.
  virtual VectorData<double> data() const = 0;
  // The contents in the requested form (kDenseVector or kSparseVector).
  virtual VectorData<double> data(std::uint8_t form) const = 0;
};

template <typename T>
class Vector;

// Shared handle of a host vector object; an empty handle stands for the empty vector.
template <>
class Vector<double> {
 public:
  Vector() noexcept = default;
  explicit Vector(std::shared_ptr<const AbstractVector<double>> object) noexcept
      : object_(std::move(object)) {}

  bool empty() const noexcept { return object_ == nullptr; }
  const std::shared_ptr<const AbstractVector<double>>& object() const noexcept { return object_; }

  // Constant form of size 0 without arrays when the handle is empty.
  VectorData<double> data() const;
  VectorData<double> data(std::uint8_t form) const;

 private:
  std::shared_ptr<const AbstractVector<double>> object_;
};

}  // namespace ezo::math
