#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "ezo/idx/list.h"
#include "ezo/math/array/matrix.h"
#include "ezo/math/array/vector.h"
#include "ezo/math/function.h"
#include "ezo/types.h"

namespace ezo::math {

// Kinds of expression symbols.
enum SymbolKind : std::uint8_t {
  kScalarVariable = 0,  // space id and index of one variable
  kVectorVariable = 1,
  kMatrixVariable = 2,
  kScalarNumeric = 3,  // one double
  kVectorNumeric = 4,  // a Vector<double> handle
  kMatrixNumeric = 5,  // a Matrix<double> handle
  kVectorOfVariables = 6,
  kFunction = 7,
  kFunctionCall = 8,
  kExpression = 9,
  kExpressionView = 10,
};

// Shape codes of symbols and function results.
enum Shape : std::int32_t { kScalarShape = 0, kVectorShape = 1, kMatrixShape = 2 };

template <typename T>
class Symbol;

// The variables of a VectorOfVariables symbol: their space id and their indices in that space.
struct VariableVector {
  std::uint64_t space = 0;
  idx::List indices;
};

template <typename T>
class ExpressionSymbol;

// Shared handle of one postfix sequence; copies share it, nobody changes it.
template <>
class ExpressionSymbol<double> {
 public:
  // The empty sequence.
  ExpressionSymbol() noexcept = default;
  explicit ExpressionSymbol(std::vector<Symbol<double>> symbols);

  const std::vector<Symbol<double>>& symbols() const noexcept;
  Size size() const noexcept;
  bool empty() const noexcept { return size() == 0; }
  const std::shared_ptr<const std::vector<Symbol<double>>>& sequence() const noexcept {
    return sequence_;
  }

  // The operands of the call at position index: one-symbol operands as copies, longer ones as
  // ExpressionView symbols over this sequence. With all false the first operand is taken to
  // begin the sequence. Nested calls of a flattening function are spliced in.
  std::list<Symbol<double>> arguments(Size index, bool all) const;

 private:
  friend class Symbol<double>;  // takes the handle over when it releases a nested sequence

  std::shared_ptr<const std::vector<Symbol<double>>> sequence_;
};

// Payload of an ExpressionView symbol: the sequence, the offset and the count in view.
using ViewTriple = std::tuple<ExpressionSymbol<double>, unsigned long, unsigned long>;

// One tagged expression symbol: a kind and a payload of two words, which for kinds 4, 5, 6, 9
// and 10 is a shared handle. Typed accessors of another kind throw std::runtime_error
// "Invalid variant option".
template <>
class Symbol<double> {
 public:
  // The numeric scalar 0.
  Symbol() noexcept;
  Symbol(const Symbol& other);
  Symbol(Symbol&& other) noexcept;
  Symbol& operator=(const Symbol& other);
  Symbol& operator=(Symbol&& other) noexcept;
  ~Symbol();

  static Symbol makeVariable(std::uint64_t space, Index index);
  static Symbol makeNumeric(double value);
  static Symbol makeNumeric(Vector<double> vector);
  static Symbol makeNumeric(Matrix<double> matrix);
  static Symbol makeVariables(std::uint64_t space, idx::List indices);
  static Symbol makeFunction(const fn::Abstract<double>* function);
  static Symbol makeCall(const fn::Abstract<double>* function, std::uint64_t repeatCount);
  static Symbol makeExpression(ExpressionSymbol<double> sequence);
  // Throws CheckException when offset and count reach beyond the sequence.
  static Symbol makeExpressionView(ExpressionSymbol<double> sequence, Size offset, Size count);
  // A symbol of a kind whose payload is plain words (every kind but 4, 5, 6, 9 and 10).
  static Symbol makePlain(std::uint8_t kind, std::uint64_t first, std::uint64_t second);

  std::uint8_t kind() const noexcept { return kind_; }
  // "Variable", "Numeric", "VectorOfVariables", "Function", "FunctionCall", "Expression",
  // "ExpressionView"; empty for kinds above 10.
  std::string_view typeName() const noexcept { return typeName(kind_); }
  static std::string_view typeName(std::uint8_t kind) noexcept;
  static bool isShared(std::uint8_t kind) noexcept;

  std::uint64_t space() const;  // kind 0
  Index index() const;          // kind 0
  double value() const;         // kind 3
  const Vector<double>& vector() const;
  const Matrix<double>& matrix() const;
  // Kind 6; throws CheckException when the handle was moved out.
  const VariableVector& variableVector() const;
  // Kind 6; null when the handle was moved out.
  const VariableVector* variables() const;
  // Kinds 7 and 8; may be null.
  const fn::Abstract<double>* function() const;
  std::uint64_t repeatCount() const;  // kind 8
  const ExpressionSymbol<double>& expression() const;
  // Kind 10; throws CheckException when the handle was moved out.
  const ViewTriple& viewTriple() const;
  // The raw words of a plain kind.
  std::uint64_t firstWord() const;
  std::uint64_t secondWord() const;

 private:
  union Payload {
    Payload() noexcept : words{0, 0} {}
    ~Payload() {}

    std::uint64_t words[2];
    double number;
    Vector<double> vector;
    Matrix<double> matrix;
    std::shared_ptr<const VariableVector> variables;
    ExpressionSymbol<double> expression;
    std::shared_ptr<const ViewTriple> view;
  };

  explicit Symbol(std::uint8_t kind) noexcept : kind_(kind) {}
  void copyFrom(const Symbol& other);
  void moveFrom(Symbol& other) noexcept;
  void destroy() noexcept;
  void expectKind(std::uint8_t kind) const;

  std::uint8_t kind_;
  Payload payload_;
};

// Shape of a symbol: Function and FunctionCall symbols answer their function's result shape,
// Expression and ExpressionView symbols the shape of their last symbol (0 when empty).
std::int32_t symbolShape(const Symbol<double>& symbol);

// Operands of a FunctionCall symbol. Throws CheckException for a null function and for counts
// that do not fit (see fn::operandCount).
Size callOperandCount(const Symbol<double>& call);

}  // namespace ezo::math
