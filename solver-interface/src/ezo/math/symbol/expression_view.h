#pragma once

#include <vector>

#include "ezo/math/symbol/symbol.h"
#include "ezo/types.h"

namespace ezo::math {

template <typename T>
class ExpressionView;

// A run of count symbols of a postfix sequence starting at offset; symbol i of the view is
// element offset + i of the sequence. It does not own the sequence, which must outlive it.
template <>
class ExpressionView<double> {
 public:
  ExpressionView() noexcept = default;
  // Throws CheckException when offset and count reach beyond the sequence.
  ExpressionView(const std::vector<Symbol<double>>* sequence, Size offset, Size count);
  // The whole sequence.
  explicit ExpressionView(const ExpressionSymbol<double>& expression);
  // The run described by the payload of an ExpressionView symbol.
  explicit ExpressionView(const ViewTriple& triple);

  // How many operands a call may claim beyond its index, the number of symbols before it. A
  // well-formed call never claims more than its index; a malformed one still gets its starts
  // (the leading ones 0) up to this excess, so the starts never outgrow the sequence by more than
  // a fixed amount. A larger count could not be allocated and is refused.
  static constexpr Size kMalformedOperandAllowance = Size{1} << 20;

  // Throws CheckException unless offset + count is at most sequenceSize.
  static void checkBounds(Size sequenceSize, Size offset, Size count);

  const std::vector<Symbol<double>>* sequence() const noexcept { return sequence_; }
  Size offset() const noexcept { return offset_; }
  Size count() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  // Symbol i of the view; i must be below count().
  const Symbol<double>& operator[](Size i) const noexcept { return (*sequence_)[offset_ + i]; }

  // Start positions (counted from the view's first symbol) of the operands of the symbol at
  // index, followed by index itself; just {index} when it is no FunctionCall. With all false the
  // first operand is taken to begin the view. A walk back over an operand stops at position 0, so
  // a count larger than what stands before the call gives leading starts of 0. Throws
  // CheckException when index is not below count(), when the function of the call (or of a call
  // walked over) is null, or when a count cannot be represented or its starts not allocated.
  std::vector<unsigned long> argumentStarts(Size index, bool all) const;

 private:
  Size startOfOperandBefore(Size position) const;

  const std::vector<Symbol<double>>* sequence_ = nullptr;
  Size offset_ = 0;
  Size count_ = 0;
};

}  // namespace ezo::math
