#include "ezo/math/linear_function.h"

#include "ezo/exception.h"
#include "ezo/math/symbol/expression_view.h"

namespace ezo::math::fn {

namespace {

constexpr Size kLinearOperands = 3;

VectorData<double> vectorDataOf(const Symbol<double>& symbol) {
  if (symbol.kind() == kVectorNumeric && !symbol.vector().empty()) {
    return symbol.vector().data();
  }
  return {};
}

// Whether a is a sparse vector with exactly one stored entry (one index and one value) of value
// 1; its index goes to unit. The index is not compared with a's size: only its position in the
// variable list matters, and the caller bounds it by that list.
bool isUnitVector(const Symbol<double>& a, int& unit) {
  if (a.vector().empty()) {
    return false;
  }
  const VectorData<double> data = a.vector().data();
  if (data.form != kSparseVector || data.indices.size() != 1 || data.values.size() != 1 ||
      data.values[0] != 1.0) {
    return false;
  }
  unit = data.indices[0];
  return true;
}

// The sequence and the whole-sequence position of the call that ends symbol, if any.
struct EndingCall {
  const ExpressionSymbol<double>* sequence;
  Size position;
};

std::optional<EndingCall> endingCall(const Symbol<double>& symbol) {
  if (symbol.kind() == kExpression) {
    const ExpressionSymbol<double>& sequence = symbol.expression();
    if (sequence.empty()) {
      return std::nullopt;
    }
    return EndingCall{&sequence, sequence.size() - 1};
  }
  if (symbol.kind() == kExpressionView) {
    const ViewTriple& triple = symbol.viewTriple();
    const ExpressionView<double> view(triple);
    if (view.empty()) {
      return std::nullopt;
    }
    return EndingCall{&std::get<0>(triple), view.offset() + view.count() - 1};
  }
  return std::nullopt;
}

}  // namespace

const Linear<double>& Linear<double>::instance() {
  static const Linear<double> linear;
  return linear;
}

Symbol<double> Linear<double>::evaluate(std::span<const Symbol<double>> operands) const {
  if (operands.size() != kLinearOperands) {
    throw CheckException(
        compareCheckMessage("operands.size()", operands.size(), "equal to", kLinearOperands, {}),
        kCheckEqual);
  }
  const double product = dotProd(vectorDataOf(operands[0]), vectorDataOf(operands[1]));
  return Symbol<double>::makeNumeric(product + operands[2].value());
}

bool Linear<double>::simplifyCall(std::vector<Symbol<double>>* expression, Size count) const {
  if (expression == nullptr || count != 0 || expression->size() < kLinearOperands) {
    return false;
  }
  const auto tail = expression->end() - kLinearOperands;
  const Symbol<double>& v = tail[0];
  const Symbol<double>& a = tail[1];
  const Symbol<double>& c = tail[2];
  if (v.kind() != kVectorOfVariables || a.kind() != kVectorNumeric || c.kind() != kScalarNumeric ||
      c.value() != 0.0) {
    return false;
  }
  int unit = 0;
  if (!isUnitVector(a, unit)) {
    return false;
  }
  // The bound against the variable list keeps the read of position unit inside the list.
  const VariableVector* variables = v.variables();
  if (variables == nullptr || unit < 0 || unit >= variables->indices.size()) {
    return false;
  }
  Symbol<double> variable =
      Symbol<double>::makeVariable(variables->space, variables->indices.at(unit));
  expression->erase(tail, expression->end());
  expression->push_back(std::move(variable));
  return true;
}

std::optional<std::vector<Symbol<double>>> Linear<double>::matchCall(
    const Symbol<double>& symbol) const {
  const std::optional<EndingCall> call = endingCall(symbol);
  if (!call) {
    return std::nullopt;
  }
  const Symbol<double>& last = call->sequence->symbols()[call->position];
  if (last.kind() != kFunctionCall || last.function() == nullptr ||
      last.function()->name() != name()) {
    return std::nullopt;
  }
  const auto arguments = argumentKinds();
  const auto parameters = parameterKinds();
  // A call without room for its operands before it cannot match.
  if (call->position < arguments.size() + parameters.size()) {
    return std::nullopt;
  }
  std::list<Symbol<double>> operands = call->sequence->arguments(call->position, true);
  if (operands.size() != arguments.size() + parameters.size()) {
    return std::nullopt;
  }
  auto operand = operands.begin();
  for (std::int32_t shape : arguments) {
    if (symbolShape(*operand++) != shape) {
      return std::nullopt;
    }
  }
  for (std::uint8_t parameter : parameters) {
    if (!parameterFits(parameter, *operand++)) {
      return std::nullopt;
    }
  }
  return std::vector<Symbol<double>>(std::make_move_iterator(operands.begin()),
                                     std::make_move_iterator(operands.end()));
}

}  // namespace ezo::math::fn
