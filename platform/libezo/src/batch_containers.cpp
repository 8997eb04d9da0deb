/*
 * Implements the out-of-line parts of the batch containers: id lists, host vectors, a per-length
 * cache of position arrays, and a triplet matrix. Each data method fills a VectorData or
 * MatrixData whose arrays are borrowed from the object's own members, so the object must outlive
 * any reader of that data. Vectors hand out dense values, or sparse values whose positions are 0
 * .. n - 1; the matrix always hands out its entries in triplet form.
 */
#include "batch_containers.h"

#include <numeric>

#include "ezo/idx/lib/list.h"

namespace tovi::batch {

ezo::idx::List idList(const std::vector<int>& ids) {
  return ezo::idx::List(std::make_shared<ezo::idx::lib::List>(ids));
}

// Builds its own positions 0 .. n - 1, so three values get {0, 1, 2}; row batches use the
// two-argument form so that vectors of one length share a single array from DensePositions.
HostVector::HostVector(std::vector<double> values) : values_(std::move(values)) {
  auto positions = std::make_shared<std::vector<int>>(values_.size());
  std::iota(positions->begin(), positions->end(), 0);
  positions_ = std::move(positions);
}

HostVector::HostVector(std::vector<double> values,
                       std::shared_ptr<const std::vector<int>> positions)
    : values_(std::move(values)), positions_(std::move(positions)) {}

// With no form asked, the values go out dense.
ezo::math::VectorData<double> HostVector::data() const {
  return data(ezo::math::kDenseVector);
}

namespace {

// Dense, or sparse with every position stored. The arrays are borrowed: they live as long as the
// vector that hands them out, which the batch keeps alive while the solver reads it.
ezo::math::VectorData<double> explicitData(std::uint8_t form, const std::vector<double>& values,
                                           const std::vector<int>& positions) {
  ezo::math::VectorData<double> data;
  // Any form other than sparse is answered dense, so an unknown form code still yields valid data.
  data.form = form == ezo::math::kSparseVector ? ezo::math::kSparseVector : ezo::math::kDenseVector;
  data.size = static_cast<std::int32_t>(values.size());
  if (data.form == ezo::math::kSparseVector) {
    data.indices = ezo::math::ArrayStorage<int>::borrowed(&positions);
  }
  data.values = ezo::math::ArrayStorage<double>::borrowed(&values);
  return data;
}

}  // namespace

ezo::math::VectorData<double> HostVector::data(std::uint8_t form) const {
  return explicitData(form, values_, *positions_);
}

ezo::math::Vector<double> hostVector(std::vector<double> values) {
  return ezo::math::Vector<double>(std::make_shared<HostVector>(std::move(values)));
}

std::shared_ptr<const std::vector<int>> DensePositions::of(std::size_t length) {
  // operator[] inserts an empty pointer for a length not seen before, which is then filled once;
  // of(4) called twice returns the same {0, 1, 2, 3}.
  auto& positions = byLength_[length];
  if (!positions) {
    auto made = std::make_shared<std::vector<int>>(length);
    std::iota(made->begin(), made->end(), 0);
    positions = std::move(made);
  }
  return positions;
}

HostMatrix::HostMatrix(std::int32_t rowCount, std::int32_t columnCount, std::vector<int> rows,
                       std::vector<int> columns, std::vector<double> values)
    : rowCount_(rowCount),
      columnCount_(columnCount),
      rows_(std::move(rows)),
      columns_(std::move(columns)),
      values_(std::move(values)) {}

ezo::math::MatrixData<double> HostMatrix::data() const {
  return data(ezo::math::kTripletMatrix);
}

// The form asked is ignored: the entries go out as triplets in the order they were given.
ezo::math::MatrixData<double> HostMatrix::data(std::uint8_t) const {
  ezo::math::MatrixData<double> data;
  data.form = ezo::math::kTripletMatrix;
  data.rows = rowCount_;
  data.cols = columnCount_;
  data.rowIndices = ezo::math::ArrayStorage<int>::borrowed(&rows_);
  data.colIndices = ezo::math::ArrayStorage<int>::borrowed(&columns_);
  data.values = ezo::math::ArrayStorage<double>::borrowed(&values_);
  return data;
}

}  // namespace tovi::batch
