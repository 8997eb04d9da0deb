/*
 * Evaluates postfix symbol sequences at a point x and supplies the host functions those sequences
 * call. evaluateExpression walks the symbols left to right, pushing values onto a stack. Each
 * function call pops its operands through callValue, which computes the linear function as a dot
 * product plus a constant and hands every other function to applyHostFunction. Every malformed
 * input ends in std::invalid_argument via invalid. hostFunction keeps one TestFunction per tag for
 * the whole run, so hostCall can hand out calls to the same function object.
 */
#include "support/expression_evaluation.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>

#include "ezo/math/array/vector.h"
#include "ezo/math/linear_function.h"

namespace support {

namespace {

bool isAnyOf(std::string_view tag, std::initializer_list<std::string_view> tags) {
  for (const std::string_view t : tags) {
    if (t == tag) {
      return true;
    }
  }
  return false;
}

bool isVariadicTag(std::string_view t) {
  return isAnyOf(t,
                 {tag::kAdd, tag::kSubtract, tag::kMultiply, tag::kDivide, tag::kMin, tag::kMax});
}

// Every signature has a scalar result. Variadic tags take a repeated scalar argument, the two
// plain power tags take two scalars, the constant power takes one scalar plus a numeric-scalar
// parameter, and every other tag takes one scalar.
TestFunction::Signature signatureOf(std::string_view t) {
  TestFunction::Signature signature;
  signature.name = std::string(t);
  signature.resultShape = ezo::math::kScalarShape;
  if (isVariadicTag(t)) {
    signature.argumentKinds = {ezo::math::kScalarShape};
    signature.variadic = true;
  } else if (isAnyOf(t, {tag::kPower, tag::kPower0})) {
    signature.argumentKinds = {ezo::math::kScalarShape, ezo::math::kScalarShape};
  } else if (t == tag::kPowerConst) {
    signature.argumentKinds = {ezo::math::kScalarShape};
    signature.parameterKinds = {ezo::math::fn::kNumericScalar};
  } else {
    signature.argumentKinds = {ezo::math::kScalarShape};
  }
  return signature;
}

[[noreturn]] void invalid(const std::string& why) {
  throw std::invalid_argument("cannot evaluate: " + why);
}

// Requires a non-empty vector because it reads front(); applyHostFunction rejects empty input
// before calling it. For example, subtracting over {10, 3, 2} gives (10 - 3) - 2 = 5.
double leftFold(const std::vector<double>& operands, double (*op)(double, double)) {
  return std::accumulate(operands.begin() + 1, operands.end(), operands.front(), op);
}

// For the sign tag, both 0 and NaN give 0, since neither comparison holds for them. An unmatched
// tag throws.
double unary(std::string_view t, double a) {
  if (t == tag::kNegate)
    return -a;
  if (t == tag::kSquare)
    return a * a;
  if (t == tag::kAbs)
    return std::fabs(a);
  if (t == tag::kSin)
    return std::sin(a);
  if (t == tag::kCos)
    return std::cos(a);
  if (t == tag::kTan)
    return std::tan(a);
  if (t == tag::kArcSin)
    return std::asin(a);
  if (t == tag::kArcCos)
    return std::acos(a);
  if (t == tag::kArcTan)
    return std::atan(a);
  if (t == tag::kExp)
    return std::exp(a);
  if (t == tag::kErrf)
    return std::erf(a);
  if (t == tag::kErrfCompl)
    return std::erfc(a);
  if (t == tag::kLog)
    return std::log(a);
  if (t == tag::kLog10)
    return std::log10(a);
  if (t == tag::kSquareRoot)
    return std::sqrt(a);
  if (t == tag::kSign)
    return a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0);
  invalid("unknown function " + std::string(t));
}

// One value of the evaluation stack: a scalar, or the vector of a vector of variables or of a
// numeric vector (operands of the linear function).
struct Value {
  // Selects which member is meaningful: scalar when false, vector when true.
  bool isVector = false;
  double scalar = 0.0;
  std::vector<double> vector;
};

double scalarOf(const Value& value) {
  if (value.isVector) {
    invalid("a vector where a scalar is needed");
  }
  return value.scalar;
}

std::vector<double> denseValues(const ezo::math::Vector<double>& vector) {
  const ezo::math::VectorData<double> data = vector.data(ezo::math::kDenseVector);
  // A negative reported size is clamped to zero.
  std::vector<double> values(static_cast<std::size_t>(std::max(data.size, 0)));
  data.toVector(values);
  return values;
}

// The column is taken as long long, so a negative index is reported as outside the point rather
// than wrapping.
double at(const std::vector<double>& x, long long column) {
  if (column < 0 || column >= static_cast<long long>(x.size())) {
    invalid("column " + std::to_string(column) + " outside the point");
  }
  return x[static_cast<std::size_t>(column)];
}

// Pops the top n values while keeping their order, so operand 0 is the deepest. A linear call
// needs two vectors of equal length followed by a scalar constant. For example, the vectors {1, 2}
// and {3, 4} with constant 5 give 5 + 3 + 8 = 16.
Value callValue(const ezo::math::Symbol<double>& call, std::vector<Value>& stack) {
  const std::size_t n = ezo::math::callOperandCount(call);
  if (stack.size() < n) {
    invalid("missing operands");
  }
  std::vector<Value> operands(stack.end() - static_cast<std::ptrdiff_t>(n), stack.end());
  stack.resize(stack.size() - n);
  const std::string_view name = call.function()->name();
  if (name == ezo::math::fn::Linear<double>::kName) {
    if (n != 3 || !operands[0].isVector || !operands[1].isVector ||
        operands[0].vector.size() != operands[1].vector.size()) {
      invalid("malformed linear call");
    }
    double sum = scalarOf(operands[2]);
    for (std::size_t k = 0; k < operands[0].vector.size(); ++k) {
      sum += operands[0].vector[k] * operands[1].vector[k];
    }
    return {false, sum, {}};
  }
  std::vector<double> scalars;
  for (const Value& operand : operands) {
    scalars.push_back(scalarOf(operand));
  }
  return {false, applyHostFunction(name, scalars), {}};
}

}  // namespace

// The std::less<> comparator lets a string_view find an entry without building a string first.
// Because each function sits behind a unique_ptr, returned references stay valid as the map grows,
// and the mutex serialises first-time insertion across threads.
const TestFunction& hostFunction(std::string_view t) {
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<TestFunction>, std::less<>> functions;
  const std::lock_guard lock(guard);
  auto found = functions.find(t);
  if (found == functions.end()) {
    found = functions.emplace(std::string(t), std::make_unique<TestFunction>(signatureOf(t))).first;
  }
  return *found->second;
}

// Only variadic tags pass their operand count; fixed-arity tags pass 0.
ezo::math::Symbol<double> hostCall(std::string_view t, std::uint64_t operands) {
  return call(hostFunction(t), isVariadicTag(t) ? operands : 0);
}

double applyHostFunction(std::string_view t, const std::vector<double>& operands) {
  if (operands.empty()) {
    invalid("no operands");
  }
  if (isVariadicTag(t)) {
    if (t == tag::kAdd)
      return leftFold(operands, [](double a, double b) { return a + b; });
    if (t == tag::kSubtract)
      return leftFold(operands, [](double a, double b) { return a - b; });
    if (t == tag::kMultiply)
      return leftFold(operands, [](double a, double b) { return a * b; });
    if (t == tag::kDivide)
      return leftFold(operands, [](double a, double b) { return a / b; });
    if (t == tag::kMin)
      return leftFold(operands, [](double a, double b) { return std::min(a, b); });
    // Any variadic tag not matched above is max.
    return leftFold(operands, [](double a, double b) { return std::max(a, b); });
  }
  // All three power tags take exactly two operands here, including the one whose signature
  // declares a single argument plus a parameter.
  if (isAnyOf(t, {tag::kPower, tag::kPower0, tag::kPowerConst})) {
    if (operands.size() != 2) {
      invalid("a power takes two operands");
    }
    return std::pow(operands[0], operands[1]);
  }
  if (operands.size() != 1) {
    invalid(std::string(t) + " takes one operand");
  }
  return unary(t, operands[0]);
}

// Nested expressions and expression views are evaluated recursively and pushed as a single scalar.
// At the end exactly one value must remain, and it must be a scalar.
double evaluateExpression(const ezo::math::ExpressionView<double>& view,
                          const std::vector<double>& x) {
  std::vector<Value> stack;
  for (ezo::Size i = 0; i < view.count(); ++i) {
    const ezo::math::Symbol<double>& symbol = view[i];
    switch (symbol.kind()) {
      case ezo::math::kScalarVariable:
        stack.push_back({false, at(x, symbol.index()), {}});
        break;
      case ezo::math::kScalarNumeric:
        stack.push_back({false, symbol.value(), {}});
        break;
      case ezo::math::kVectorNumeric:
        stack.push_back({true, 0.0, denseValues(symbol.vector())});
        break;
      case ezo::math::kVectorOfVariables: {
        Value value{true, 0.0, {}};
        const ezo::idx::List& columns = symbol.variableVector().indices;
        for (int k = 0; k < columns.size(); ++k) {
          value.vector.push_back(at(x, columns.at(k)));
        }
        stack.push_back(std::move(value));
        break;
      }
      case ezo::math::kFunctionCall:
        stack.push_back(callValue(symbol, stack));
        break;
      case ezo::math::kExpression:
        stack.push_back({false, evaluateExpression(symbol.expression(), x), {}});
        break;
      case ezo::math::kExpressionView:
        stack.push_back(
            {false,
             evaluateExpression(ezo::math::ExpressionView<double>(symbol.viewTriple()), x),
             {}});
        break;
      default:
        invalid("symbol of kind " + std::to_string(symbol.kind()));
    }
  }
  if (stack.size() != 1) {
    invalid("the sequence leaves " + std::to_string(stack.size()) + " values");
  }
  return scalarOf(stack.front());
}

double evaluateExpression(const ezo::math::ExpressionSymbol<double>& expression,
                          const std::vector<double>& x) {
  return evaluateExpression(ezo::math::ExpressionView<double>(expression), x);
}

// Expects a symbol that holds an expression; evaluation then goes through the view overload above.
double evaluateExpression(const ezo::math::Symbol<double>& expression,
                          const std::vector<double>& x) {
  return evaluateExpression(expression.expression(), x);
}

}  // namespace support
