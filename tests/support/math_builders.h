#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ezo/math/array/matrix.h"
#include "ezo/math/array/vector.h"
#include "ezo/math/function.h"
#include "ezo/math/symbol/symbol.h"
#include "ezo/types.h"

// Builders that play the host for the math model: vector and matrix objects in the forms the
// host hands out, functions with a chosen signature, and postfix expression sequences.
namespace support {

// A host vector object. data() hands out its arrays borrowed (a single element is held in the
// storage word); data(form) converts into dense or sparse form as owned arrays. The stored
// arrays are taken as given, so malformed vectors can be built on purpose.
class HostVector : public ezo::math::AbstractVector<double> {
 public:
  HostVector(std::uint8_t form, std::int32_t size, std::vector<int> indices,
             std::vector<double> values);

  ezo::math::VectorData<double> data() const override;
  ezo::math::VectorData<double> data(std::uint8_t form) const override;

  // How many times data() or data(form) was asked.
  int requests() const { return requests_; }

 private:
  std::vector<double> dense() const;

  std::uint8_t form_;
  std::int32_t size_;
  std::vector<int> indices_;
  std::vector<double> values_;
  mutable int requests_ = 0;
};

ezo::math::Vector<double> denseVector(std::vector<double> values);
ezo::math::Vector<double> sparseVector(std::int32_t size, std::vector<int> indices,
                                       std::vector<double> values);
ezo::math::Vector<double> constantVector(std::int32_t size, double value);
// Any form and arrays, also inconsistent ones.
ezo::math::Vector<double> rawVector(std::uint8_t form, std::int32_t size, std::vector<int> indices,
                                    std::vector<double> values);

ezo::math::Matrix<double> tripletMatrix(std::int32_t rows, std::int32_t cols,
                                        std::vector<int> rowIndices, std::vector<int> colIndices,
                                        std::vector<double> values);

// A host function with a chosen signature; evaluate, simplifyCall and matchCall do nothing.
class TestFunction : public ezo::math::fn::Abstract<double> {
 public:
  struct Signature {
    std::string name = "test:function";
    std::int32_t resultShape = 0;
    std::vector<std::int32_t> argumentKinds;
    std::vector<std::uint8_t> parameterKinds;
    bool variadic = false;
    bool flattening = false;
  };

  explicit TestFunction(Signature signature) : signature_(std::move(signature)) {}

  std::string_view name() const override { return signature_.name; }
  std::int32_t resultShape() const override { return signature_.resultShape; }
  std::span<const std::int32_t> argumentKinds() const override { return signature_.argumentKinds; }
  std::span<const std::uint8_t> parameterKinds() const override {
    return signature_.parameterKinds;
  }
  bool isVariadic() const override { return signature_.variadic; }
  std::int64_t reservedFirst() const override { return 0; }
  std::int64_t reservedSecond() const override { return 0; }
  bool isFlattening() const override { return signature_.flattening; }
  ezo::math::Symbol<double> evaluate(std::span<const ezo::math::Symbol<double>>) const override {
    return {};
  }
  bool simplifyCall(std::vector<ezo::math::Symbol<double>>*, ezo::Size) const override {
    return false;
  }
  std::optional<std::vector<ezo::math::Symbol<double>>> matchCall(
      const ezo::math::Symbol<double>&) const override {
    return std::nullopt;
  }

 private:
  Signature signature_;
};

// Common host functions: scalar operations of a fixed number of scalar arguments, and a
// variadic, flattening sum.
const TestFunction& binaryFunction(std::string name = "test:binary");
const TestFunction& unaryFunction(std::string name = "test:unary");
const TestFunction& variadicSum();

// Symbols of a postfix sequence.
ezo::math::Symbol<double> var(std::uint64_t space, ezo::Index index);
ezo::math::Symbol<double> num(double value);
ezo::math::Symbol<double> num(ezo::math::Vector<double> vector);
ezo::math::Symbol<double> num(ezo::math::Matrix<double> matrix);
ezo::math::Symbol<double> variables(std::uint64_t space, std::vector<int> indices);
ezo::math::Symbol<double> call(const ezo::math::fn::Abstract<double>& function,
                               std::uint64_t repeatCount = 0);
ezo::math::ExpressionSymbol<double> sequence(
    std::initializer_list<ezo::math::Symbol<double>> symbols);
ezo::math::Symbol<double> expression(std::initializer_list<ezo::math::Symbol<double>> symbols);
// The linear pattern v, a, c, call of the linear function.
std::vector<ezo::math::Symbol<double>> linearCall(std::uint64_t space, std::vector<int> columns,
                                                  ezo::math::Vector<double> coefficients,
                                                  double constant);

}  // namespace support
