#include "ezo/math/symbol/expression_view.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "ezo/exception.h"

namespace ezo::math {

// --- ExpressionView ------------------------------------------------------------------------------

namespace {

// The decimal text of a + b, also when the sum does not fit into Size.
std::string sumText(Size a, Size b) {
  const Size sum = a + b;
  if (sum >= a) {
    return std::to_string(sum);
  }
  // The sum wrapped: add the two decimal texts digit by digit.
  const std::string left = std::to_string(a);
  const std::string right = std::to_string(b);
  std::string digits;
  int carry = 0;
  for (std::size_t k = 0; k < std::max(left.size(), right.size()) || carry != 0; ++k) {
    int digit = carry;
    if (k < left.size()) {
      digit += left[left.size() - 1 - k] - '0';
    }
    if (k < right.size()) {
      digit += right[right.size() - 1 - k] - '0';
    }
    digits.push_back(static_cast<char>('0' + digit % 10));
    carry = digit / 10;
  }
  return {digits.rbegin(), digits.rend()};
}

}  // namespace

void ExpressionView<double>::checkBounds(Size sequenceSize, Size offset, Size count) {
  if (offset > sequenceSize) {
    throw CheckException(
        compareCheckMessage("offset", offset, "less or equal to", sequenceSize, "size"),
        kCheckLessOrEqual);
  }
  if (count > sequenceSize - offset) {
    // The message names the true sum, which may not fit into Size.
    std::string message = "'offset + count' (which is " + sumText(offset, count) +
                          ") must be less or equal to 'size' (which is " +
                          std::to_string(sequenceSize) + ").";
    throw CheckException(std::move(message), kCheckLessOrEqual);
  }
}

ExpressionView<double>::ExpressionView(const std::vector<Symbol<double>>* sequence, Size offset,
                                       Size count)
    : sequence_(sequence), offset_(offset), count_(count) {
  checkBounds(sequence == nullptr ? 0 : sequence->size(), offset, count);
}

ExpressionView<double>::ExpressionView(const ExpressionSymbol<double>& expression)
    : sequence_(&expression.symbols()), offset_(0), count_(expression.size()) {}

ExpressionView<double>::ExpressionView(const ViewTriple& triple)
    : ExpressionView(&std::get<0>(triple).symbols(), std::get<1>(triple), std::get<2>(triple)) {}

Size ExpressionView<double>::startOfOperandBefore(Size position) const {
  Size need = 1;
  while (need > 0 && position > 0) {
    --position;
    --need;
    const Symbol<double>& symbol = (*this)[position];
    if (symbol.kind() == kFunctionCall) {
      const Size operands = callOperandCount(symbol);
      // Saturate: a malformed count only makes the walk stop at the start of the view.
      need = operands > std::numeric_limits<Size>::max() - need ? std::numeric_limits<Size>::max()
                                                                : need + operands;
    }
  }
  return position;
}

std::vector<unsigned long> ExpressionView<double>::argumentStarts(Size index, bool all) const {
  if (index >= count_) {
    throw CheckException(compareCheckMessage("index", index, "less than", count_, {}), kCheckLess);
  }
  const Symbol<double>& symbol = (*this)[index];
  if (symbol.kind() != kFunctionCall) {
    return {index};
  }
  // A count beyond what stands before the call is malformed but not reported: the walks stop at
  // position 0 and the leading starts stay 0. Only a count whose starts could not be allocated
  // is refused (this also keeps operands + 1 from wrapping).
  const Size operands = callOperandCount(symbol);
  const Size limit = index + kMalformedOperandAllowance;
  if (operands > limit) {
    throw CheckException(
        compareCheckMessage("operandCount", operands, "less or equal to", limit, {}),
        kCheckLessOrEqual);
  }
  std::vector<unsigned long> starts(operands + 1, 0);
  starts[operands] = index;
  const Size firstComputed = all ? 0 : 1;
  for (Size k = operands; k > firstComputed; --k) {
    starts[k - 1] = startOfOperandBefore(starts[k]);
  }
  return starts;
}

// --- ExpressionSymbol::arguments -----------------------------------------------------------------

namespace {

// A call at position index of a view over a shared sequence.
struct CallSite {
  ExpressionSymbol<double> sequence;
  ExpressionView<double> view;
  Size index;
};

std::list<Symbol<double>> operandsAt(const CallSite& site, bool all) {
  const std::vector<unsigned long> starts = site.view.argumentStarts(site.index, all);
  std::list<Symbol<double>> operands;
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    const Size length = starts[k + 1] - starts[k];
    if (length == 1) {
      operands.push_back(site.view[starts[k]]);
    } else {
      operands.push_back(Symbol<double>::makeExpressionView(
          site.sequence, site.view.offset() + starts[k], length));
    }
  }
  return operands;
}

// The call that ends an Expression or ExpressionView symbol, when it calls a function of this
// name.
std::optional<CallSite> endingCallOf(const Symbol<double>& symbol, std::string_view name) {
  std::optional<CallSite> site;
  if (symbol.kind() == kExpression) {
    const ExpressionSymbol<double>& sequence = symbol.expression();
    site = CallSite{sequence, ExpressionView<double>(sequence), 0};
  } else if (symbol.kind() == kExpressionView) {
    const ViewTriple& triple = symbol.viewTriple();
    site = CallSite{std::get<0>(triple), ExpressionView<double>(triple), 0};
  } else {
    return std::nullopt;
  }
  if (site->view.empty()) {
    return std::nullopt;
  }
  site->index = site->view.count() - 1;
  const Symbol<double>& last = site->view[site->index];
  if (last.kind() != kFunctionCall || last.function() == nullptr ||
      last.function()->name() != name) {
    return std::nullopt;
  }
  return site;
}

// Splices the operands of nested calls of the same flattening function into operands.
void flatten(const fn::Abstract<double>& function, std::list<Symbol<double>>& operands, bool all) {
  const Size arguments = function.argumentKinds().size();
  const Size fixedArguments = function.isVariadic() && arguments > 0 ? arguments - 1 : arguments;
  if (fixedArguments > 1) {
    return;
  }
  auto it = operands.begin();
  while (it != operands.end()) {
    if (std::optional<CallSite> inner = endingCallOf(*it, function.name())) {
      std::list<Symbol<double>> innerOperands = operandsAt(*inner, all);
      it = operands.erase(it);
      const bool anyInserted = !innerOperands.empty();
      const auto firstInserted = innerOperands.begin();
      operands.splice(it, innerOperands);
      if (anyInserted) {
        it = firstInserted;
      }
      continue;
    }
    if (fixedArguments == 1) {
      return;
    }
    ++it;
  }
}

}  // namespace

std::list<Symbol<double>> ExpressionSymbol<double>::arguments(Size index, bool all) const {
  const CallSite site{*this, ExpressionView<double>(*this), index};
  std::list<Symbol<double>> operands = operandsAt(site, all);
  const Symbol<double>& call = site.view[index];
  if (call.kind() == kFunctionCall && call.function()->isFlattening()) {
    flatten(*call.function(), operands, all);
  }
  return operands;
}

}  // namespace ezo::math
