#pragma once

#include <cstdint>
#include <memory>

#include "ezo/math/array/array_storage.h"

namespace ezo::math {

// How a matrix hands out its contents.
enum MatrixForm : std::uint8_t {
  kTripletMatrix = 1,  // row index, column index and value of every entry
  kEmptyMatrix = 2,    // the form of the data of an empty handle
};

template <typename T>
struct MatrixData;

// Contents of a host matrix: entry k is (rowIndices[k], colIndices[k], values[k]). Members are
// destroyed in reverse order, so the values go first.
template <>
struct MatrixData<double> {
  std::uint8_t form = kEmptyMatrix;
  std::int32_t rows = 0;  // informative only; the link reads the entries
  std::int32_t cols = 0;
  ArrayStorage<int> rowIndices;
  ArrayStorage<int> colIndices;
  ArrayStorage<double> values;

  // Number of entries; throws CheckException (code 4) unless the three arrays agree.
  std::size_t entryCount() const;
};

template <typename T>
class AbstractMatrix;

// A matrix object made by the host.
template <>
class AbstractMatrix<double> {
 public:
  virtual ~AbstractMatrix();
  virtual MatrixData<double> data() const = 0;
  virtual MatrixData<double> data(std::uint8_t form) const = 0;
};

template <typename T>
class Matrix;

// Shared handle of a host matrix object; an empty handle stands for a matrix without entries.
template <>
class Matrix<double> {
 public:
  Matrix() noexcept = default;
  explicit Matrix(std::shared_ptr<const AbstractMatrix<double>> object) noexcept
      : object_(std::move(object)) {}

  bool empty() const noexcept { return object_ == nullptr; }
  const std::shared_ptr<const AbstractMatrix<double>>& object() const noexcept { return object_; }

  MatrixData<double> data() const;
  MatrixData<double> data(std::uint8_t form) const;

 private:
  std::shared_ptr<const AbstractMatrix<double>> object_;
};

}  // namespace ezo::math
