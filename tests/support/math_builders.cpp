/*
 * Builds the host-side objects that tests hand to the math model. HostVector keeps its arrays
 * exactly as given and hands them out by reference, or converts them into owned dense or sparse
 * arrays, counting every request. Scalar functions are cached by name and argument count in a
 * static map, so a symbol pointing at one stays valid for the whole process. The remaining helpers
 * wrap Symbol factories so a test can write a postfix sequence as a brace list; linearCall gives
 * the four-symbol linear pattern.
 */
#include "support/math_builders.h"

#include <algorithm>
#include <map>

#include "batch_containers.h"
#include "ezo/idx/lib/list.h"
#include "ezo/math/linear_function.h"

namespace support {

namespace {

// One element is held in the storage itself and none gives empty storage; otherwise the vector's
// address is passed, so the data refers to this HostVector's members.
template <typename T>
ezo::math::ArrayStorage<T> borrow(const std::vector<T>& values) {
  if (values.size() == 1) {
    return ezo::math::ArrayStorage<T>::single(values[0]);
  }
  return values.empty() ? ezo::math::ArrayStorage<T>()
                        : ezo::math::ArrayStorage<T>::borrowed(&values);
}

}  // namespace

HostVector::HostVector(std::uint8_t form, std::int32_t size, std::vector<int> indices,
                       std::vector<double> values)
    : form_(form), size_(size), indices_(std::move(indices)), values_(std::move(values)) {}

ezo::math::VectorData<double> HostVector::data() const {
  // requests_ is mutable so this const accessor can count; data(form) falling back here counts
  // once, not twice.
  ++requests_;
  ezo::math::VectorData<double> data;
  data.form = form_;
  data.size = size_;
  data.indices = borrow(indices_);
  // The arrays are handed out without checking them against size_ or form_.
  data.values = borrow(values_);
  return data;
}

std::vector<double> HostVector::dense() const {
  // A negative size gives an empty result instead of a huge allocation.
  std::vector<double> out(static_cast<std::size_t>(std::max(size_, 0)), 0.0);
  switch (form_) {
    case ezo::math::kDenseVector:
      // Values beyond size are dropped, and missing ones stay 0.
      std::copy_n(values_.begin(), std::min(values_.size(), out.size()), out.begin());
      break;
    case ezo::math::kSparseVector:
      // Pairs are read up to the shorter array, and a later duplicate index overwrites an earlier
      // one; an index outside [0, size) throws std::out_of_range.
      for (std::size_t k = 0; k < indices_.size() && k < values_.size(); ++k) {
        out.at(static_cast<std::size_t>(indices_[k])) = values_[k];
      }
      break;
    case ezo::math::kConstantVector:
      // Every entry takes the first stored value, or 0 if none is stored.
      std::fill(out.begin(), out.end(), values_.empty() ? 0.0 : values_[0]);
      break;
    default:
      break;
  }
  return out;
}

ezo::math::VectorData<double> HostVector::data(std::uint8_t form) const {
  // Asking for the stored form, or for any form other than dense or sparse, returns the stored
  // arrays, so such a request keeps the vector's own form.
  if (form == form_ || (form != ezo::math::kDenseVector && form != ezo::math::kSparseVector)) {
    return data();
  }
  ++requests_;
  ezo::math::VectorData<double> data;
  data.form = form;
  data.size = size_;
  // Conversion always passes through dense: sparse size 4, indices {3, 1}, values {5, 0} becomes
  // (0, 0, 0, 5), then indices {3}, values {5}, dropping explicit zeros and sorting the indices.
  std::vector<double> values = dense();
  if (form == ezo::math::kSparseVector) {
    std::vector<int> indices;
    std::vector<double> nonzeros;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i] != 0.0) {
        indices.push_back(static_cast<int>(i));
        nonzeros.push_back(values[i]);
      }
    }
    data.indices = ezo::math::ArrayStorage<int>::owned(std::move(indices));
    values = std::move(nonzeros);
  }
  // Owned arrays keep the result independent of this object.
  data.values = ezo::math::ArrayStorage<double>::owned(std::move(values));
  return data;
}

ezo::math::Vector<double> rawVector(std::uint8_t form, std::int32_t size, std::vector<int> indices,
                                    std::vector<double> values) {
  return ezo::math::Vector<double>(
      std::make_shared<HostVector>(form, size, std::move(indices), std::move(values)));
}

ezo::math::Vector<double> denseVector(std::vector<double> values) {
  const auto size = static_cast<std::int32_t>(values.size());
  return rawVector(ezo::math::kDenseVector, size, {}, std::move(values));
}

ezo::math::Vector<double> sparseVector(std::int32_t size, std::vector<int> indices,
                                       std::vector<double> values) {
  return rawVector(ezo::math::kSparseVector, size, std::move(indices), std::move(values));
}

ezo::math::Vector<double> constantVector(std::int32_t size, double value) {
  return rawVector(ezo::math::kConstantVector, size, {}, {value});
}

ezo::math::Matrix<double> tripletMatrix(std::int32_t rows, std::int32_t cols,
                                        std::vector<int> rowIndices, std::vector<int> colIndices,
                                        std::vector<double> values) {
  return ezo::math::Matrix<double>(std::make_shared<tovi::batch::HostMatrix>(
      rows, cols, std::move(rowIndices), std::move(colIndices), std::move(values)));
}

namespace {

// Keyed as name/arguments, e.g. "test:binary/2", so repeated requests return the same object and
// callers can compare functions by address.
const TestFunction& scalarFunction(std::string name, std::size_t arguments) {
  // Functions outlive every symbol that points to them, as the host's do.
  static std::map<std::string, std::unique_ptr<TestFunction>> functions;
  // operator[] inserts an empty pointer on first use, which the check below fills in.
  auto& function = functions[name + "/" + std::to_string(arguments)];
  if (!function) {
    TestFunction::Signature signature;
    signature.name = std::move(name);
    signature.argumentKinds.assign(arguments, ezo::math::kScalarShape);
    function = std::make_unique<TestFunction>(std::move(signature));
  }
  return *function;
}

}  // namespace

const TestFunction& binaryFunction(std::string name) {
  return scalarFunction(std::move(name), 2);
}

const TestFunction& unaryFunction(std::string name) {
  return scalarFunction(std::move(name), 1);
}

const TestFunction& variadicSum() {
  // A single scalar argument kind and no parameter kinds, variadic and flattening; it is built
  // once, on first call.
  static const TestFunction sum(TestFunction::Signature{
      "test:sum", ezo::math::kScalarShape, {ezo::math::kScalarShape}, {}, true, true});
  return sum;
}

ezo::math::Symbol<double> var(std::uint64_t space, ezo::Index index) {
  return ezo::math::Symbol<double>::makeVariable(space, index);
}

ezo::math::Symbol<double> num(double value) {
  return ezo::math::Symbol<double>::makeNumeric(value);
}

ezo::math::Symbol<double> num(ezo::math::Vector<double> vector) {
  return ezo::math::Symbol<double>::makeNumeric(std::move(vector));
}

ezo::math::Symbol<double> num(ezo::math::Matrix<double> matrix) {
  return ezo::math::Symbol<double>::makeNumeric(std::move(matrix));
}

ezo::math::Symbol<double> variables(std::uint64_t space, std::vector<int> indices) {
  return ezo::math::Symbol<double>::makeVariables(
      space, ezo::idx::List(std::make_shared<ezo::idx::lib::List>(std::move(indices))));
}

ezo::math::Symbol<double> call(const ezo::math::fn::Abstract<double>& function,
                               std::uint64_t repeatCount) {
  // The symbol keeps the function's address, so the function must outlive it, as the static ones
  // here do.
  return ezo::math::Symbol<double>::makeCall(&function, repeatCount);
}

ezo::math::ExpressionSymbol<double> sequence(
    std::initializer_list<ezo::math::Symbol<double>> symbols) {
  return ezo::math::ExpressionSymbol<double>(std::vector<ezo::math::Symbol<double>>(symbols));
}

ezo::math::Symbol<double> expression(std::initializer_list<ezo::math::Symbol<double>> symbols) {
  // Wraps the whole sequence as one Expression symbol that can sit inside another sequence.
  return ezo::math::Symbol<double>::makeExpression(sequence(symbols));
}

std::vector<ezo::math::Symbol<double>> linearCall(std::uint64_t space, std::vector<int> columns,
                                                  ezo::math::Vector<double> coefficients,
                                                  double constant) {
  // The order is fixed: the variables, the coefficient vector, the constant, then the call with
  // the default repeat count.
  return {variables(space, std::move(columns)), num(std::move(coefficients)), num(constant),
          call(ezo::math::fn::Linear<double>::instance())};
}

}  // namespace support
