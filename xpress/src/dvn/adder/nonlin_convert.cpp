#include "dvn/adder/nonlin_convert.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dvn/adder/function_tokens.h"
#include "dvn/solver/data.h"
#include "dvn/xpress/xpress_prob.h"
#include "ezo/math/linear_function.h"
#include "ezo/math/symbol/symbol.h"
#include "ezo/opt/exception.h"

namespace dvn {

namespace {

using ezo::Size;
using ezo::math::ExpressionView;
using ezo::math::Symbol;

// The optimiser's infinity (XPRS_PLUSINFINITY).
constexpr double kInfinity = 1e20;

// Operator and built-in function codes the conversion treats specially.
constexpr int kExponent = 2;
constexpr int kMultiply = 3;
constexpr int kDivide = 4;
constexpr int kPlus = 5;
constexpr int kMinus = 6;
constexpr int kSquare = -1;
constexpr int kMin = 33;
constexpr int kMax = 34;

[[noreturn]] void throwUnsupportedVariable() {
  throw ezo::opt::SupportException("Input expression contains unsupported variable.");
}

[[noreturn]] void throwUnsupportedSymbol(std::string_view kindName) {
  throw ezo::opt::SupportException("Expression contains unsupported symbol: " +
                                   std::string(kindName));
}

[[noreturn]] void throwVectorOutsideLinear() {
  throwUnsupportedSymbol(std::string(Symbol<double>::typeName(ezo::math::kVectorOfVariables)) +
                         " (only as argument of linear function)");
}

bool isMinOrMax(const FunctionToken& token) {
  return token.type == kTokenFunction && (token.code == kMin || token.code == kMax);
}

// Whether the token can take a call of n operands: the sums, products, differences, quotients,
// minima and maxima any positive number, the exponent two, everything else one.
bool takesOperands(const FunctionToken& token, Size n) {
  if (isMinOrMax(token)) {
    return n >= 1;
  }
  if (token.type == kTokenOperator) {
    switch (token.code) {
      case kPlus:
      case kMultiply:
      case kMinus:
      case kDivide:
        return n >= 1;
      case kExponent:
        return n == 2;
      default:
        return n == 1;
    }
  }
  return n == 1;
}

// Tokens that go in front of tokens already written: the brackets that open the argument lists of
// built-in functions and the operators between the operands of a difference or a quotient. They
// are collected while the formula is written and put in place in one pass at its end, since
// inserting each at once would move every later token again and make long or deeply nested
// formulas cost quadratic time.
class Insertions {
 public:
  explicit Insertions(std::size_t origin) : origin_(origin) {}

  // count tokens (type, value) in front of the token at position, and in front of what was
  // inserted there before.
  void add(std::size_t position, Size count, int type, double value) {
    const std::size_t slot = position - origin_;
    if (slot >= newestAt_.size()) {
      newestAt_.resize(std::max(slot + 1, 2 * newestAt_.size()), kNone);
    }
    entries_.push_back(Entry{count, type, value, newestAt_[slot]});
    newestAt_[slot] = entries_.size() - 1;
    tokenCount_ += count;
  }

  // Writes the collected tokens into the lists from origin on.
  void apply(FormulaTokens& tokens) {
    if (entries_.empty()) {
      return;
    }
    std::vector<int> types;
    std::vector<double> values;
    types.reserve(tokens.size() - origin_ + tokenCount_);
    values.reserve(types.capacity());
    for (std::size_t position = origin_; position < tokens.size(); ++position) {
      const std::size_t slot = position - origin_;
      for (std::size_t e = slot < newestAt_.size() ? newestAt_[slot] : kNone; e != kNone;
           e = entries_[e].older) {
        types.insert(types.end(), entries_[e].count, entries_[e].type);
        values.insert(values.end(), entries_[e].count, entries_[e].value);
      }
      types.push_back(tokens.types[position]);
      values.push_back(tokens.values[position]);
    }
    tokens.types.resize(origin_);
    tokens.values.resize(origin_);
    tokens.types.insert(tokens.types.end(), types.begin(), types.end());
    tokens.values.insert(tokens.values.end(), values.begin(), values.end());
    entries_.clear();
    newestAt_.clear();
    tokenCount_ = 0;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Entry {
    Size count;
    int type;
    double value;
    std::size_t older;  // the entry inserted at the same position before this one
  };

  std::size_t origin_;
  std::vector<Entry> entries_;
  std::vector<std::size_t> newestAt_;  // per position from origin: its newest entry
  std::size_t tokenCount_ = 0;
};

// One conversion: the frame stack over the expression and the token position at which each
// complete operand written so far begins.
class Converter {
 public:
  Converter(std::uint64_t variableSpace, FormulaTokens& tokens)
      : variableSpace_(variableSpace), tokens_(tokens), insertions_(tokens.size()) {}

  std::size_t run(ExpressionView<double> expression) {
    try {
      // Nested expressions go through this stack, not through recursion.
      std::vector<ExpressionView<double>> frames{expression};
      while (!frames.empty()) {
        const ExpressionView<double> frame = frames.back();
        frames.pop_back();
        walk(frame, frames);
      }
    } catch (...) {
      // What was written before the failure stays, complete with its brackets.
      insertions_.apply(tokens_);
      throw;
    }
    insertions_.apply(tokens_);
    append(kTokenEnd, 0.0);
    return operandStarts_.size();
  }

 private:
  void walk(const ExpressionView<double>& frame, std::vector<ExpressionView<double>>& frames) {
    for (Size i = 0; i < frame.count(); ++i) {
      const Symbol<double>& symbol = frame[i];
      switch (symbol.kind()) {
        case ezo::math::kScalarVariable:
          writeVariable(symbol);
          break;
        case ezo::math::kScalarNumeric:
          startOperand();
          append(kTokenConstant, symbol.value());
          break;
        case ezo::math::kVectorOfVariables:
          writeLinear(frame, i);
          i += 3;
          break;
        case ezo::math::kFunctionCall:
          writeCall(symbol);
          break;
        case ezo::math::kExpression: {
          // The rest of this frame resumes once the nested sequence is written in place.
          if (i + 1 < frame.count()) {
            frames.emplace_back(frame.sequence(), frame.offset() + i + 1, frame.count() - i - 1);
          }
          frames.emplace_back(symbol.expression());
          return;
        }
        default:
          throwUnsupportedSymbol(symbol.typeName());
      }
    }
  }

  void writeVariable(const Symbol<double>& symbol) {
    if (symbol.space() != variableSpace_ || symbol.index() < 0) {
      throwUnsupportedVariable();
    }
    noteColumn(symbol.index());
    startOperand();
    append(kTokenColumn, symbol.index());
  }

  // v, a (numeric vector), c (numeric scalar) and a call of the linear function: one auxiliary
  // column y = a.v + c.
  void writeLinear(const ExpressionView<double>& frame, Size i) {
    if (i + 3 >= frame.count()) {
      throwVectorOutsideLinear();
    }
    const Symbol<double>& a = frame[i + 1];
    const Symbol<double>& c = frame[i + 2];
    const Symbol<double>& call = frame[i + 3];
    if (a.kind() != ezo::math::kVectorNumeric || c.kind() != ezo::math::kScalarNumeric ||
        call.kind() != ezo::math::kFunctionCall || call.function() == nullptr ||
        call.function()->name() != ezo::math::fn::Linear<double>::kName) {
      throwVectorOutsideLinear();
    }
    const ezo::math::VariableVector& variables = frame[i].variableVector();
    if (variables.space != variableSpace_) {
      throwUnsupportedVariable();
    }
    AuxiliaryLinear linear;
    const ezo::math::VectorData<double> stored = a.vector().data(ezo::math::kSparseVector);
    linear.columns.resize(stored.indices.size());
    linear.coefficients.resize(stored.indices.size());
    stored.copyIndices(linear.columns);
    stored.copyValues(linear.coefficients);
    for (const int position : linear.columns) {
      if (position < 0 || position >= variables.indices.size()) {
        throw ezo::opt::SupportException("Input not supported");
      }
    }
    variables.indices.mapInPlace(linear.columns);
    for (const int column : linear.columns) {
      if (column < 0) {
        throwUnsupportedVariable();
      }
      noteColumn(column);
    }
    linear.constant = c.value();
    tokens_.auxiliaries.push_back(std::move(linear));
    startOperand();
    append(kTokenColumn, -static_cast<double>(tokens_.auxiliaries.size()));
  }

  void writeCall(const Symbol<double>& call) {
    const Size n = ezo::math::callOperandCount(call);
    const std::string_view name = call.function()->name();
    const FunctionToken* token = findFunctionToken(name);
    if (token == nullptr) {
      throw ezo::opt::SupportException("Function not supported: " + std::string(name));
    }
    if (!takesOperands(*token, n)) {
      throw ezo::opt::SupportException("Function not supported with " + std::to_string(n) +
                                       " operands: " + std::string(name));
    }
    // Only operands of this formula count: the walk never reaches an earlier one.
    if (operandStarts_.size() < n) {
      throw ezo::opt::SupportException("Expression lacks operands of function: " +
                                       std::string(name));
    }
    const std::vector<std::size_t> starts(operandStarts_.end() - static_cast<std::ptrdiff_t>(n),
                                          operandStarts_.end());
    operandStarts_.resize(operandStarts_.size() - n);
    if (token->type == kTokenFunction) {
      // A right bracket before the operands opens the argument list; a run of Min or Max calls
      // takes n - 1 of them, as it writes n - 1 function tokens.
      insertions_.add(starts.front(), isMinOrMax(*token) ? n - 1 : 1, kTokenRightBracket, 0.0);
    }
    writeCallTokens(*token, starts);
    operandStarts_.push_back(starts.front());
  }

  void writeCallTokens(const FunctionToken& token, const std::vector<std::size_t>& starts) {
    const Size n = starts.size();
    const double code = token.code;
    if (isMinOrMax(token) ||
        (token.type == kTokenOperator && (token.code == kPlus || token.code == kMultiply))) {
      append(token.type, code, n - 1);
      return;
    }
    if (token.type == kTokenOperator && (token.code == kMinus || token.code == kDivide)) {
      // Left to right: a b - c -, not a b c - -.
      for (Size k = 2; k < n; ++k) {
        insertions_.add(starts[k], 1, token.type, code);
      }
      append(token.type, code, n > 1 ? 1 : 0);
      return;
    }
    if (token.type == kTokenOperator && token.code == kSquare) {
      append(kTokenConstant, 2.0);
      append(kTokenOperator, kExponent);
      return;
    }
    append(token.type, code);
  }

  void noteColumn(int column) { tokens_.maxColumn = std::max(tokens_.maxColumn, column); }
  void startOperand() { operandStarts_.push_back(tokens_.size()); }

  void append(int type, double value, Size count = 1) {
    tokens_.types.insert(tokens_.types.end(), count, type);
    tokens_.values.insert(tokens_.values.end(), count, value);
  }

  std::uint64_t variableSpace_;
  FormulaTokens& tokens_;
  Insertions insertions_;
  std::vector<std::size_t> operandStarts_;
};

}  // namespace

void FormulaTokens::reserve(std::size_t tokens) {
  types.reserve(tokens);
  values.reserve(tokens);
}

std::size_t nonlinConvert(std::uint64_t variableSpace, FormulaTokens* tokens,
                          ExpressionView<double> expression) {
  return Converter(variableSpace, *tokens).run(expression);
}

void requireFormulaColumns(const Data& data, const FormulaTokens& tokens) {
  if (tokens.maxColumn >= data.columns->count) {
    throwUnsupportedVariable();
  }
}

void addAuxiliaryColumns(Data& data, FormulaTokens* tokens) {
  const auto count = static_cast<int>(tokens->auxiliaries.size());
  if (count < 1) {
    return;
  }
  const std::vector<double> lower(static_cast<std::size_t>(count), -kInfinity);
  const std::vector<double> upper(static_cast<std::size_t>(count), kInfinity);
  data.xprob->addCols(count, 0, nullptr, nullptr, nullptr, nullptr, lower.data(), upper.data());
  const int first = data.reserveColumns(count).start;

  // Row k: a.x - y_k = -c, that is y_k = a.x + c.
  std::vector<char> types(static_cast<std::size_t>(count), 'E');
  std::vector<double> rhs;
  std::vector<long> starts{0};
  std::vector<int> columns;
  std::vector<double> coefficients;
  for (int k = 0; k < count; ++k) {
    const AuxiliaryLinear& linear = tokens->auxiliaries[static_cast<std::size_t>(k)];
    columns.insert(columns.end(), linear.columns.begin(), linear.columns.end());
    coefficients.insert(coefficients.end(), linear.coefficients.begin(), linear.coefficients.end());
    columns.push_back(first + k);
    coefficients.push_back(-1.0);
    rhs.push_back(-linear.constant);
    starts.push_back(static_cast<long>(columns.size()));
  }
  data.xprob->addRows(count, starts.back(), types.data(), rhs.data(), nullptr, starts.data(),
                      columns.data(), coefficients.data());
  data.reserveRows(count);

  for (std::size_t t = 0; t < tokens->size(); ++t) {
    if (tokens->types[t] == kTokenColumn && tokens->values[t] < 0.0) {
      tokens->values[t] = first + (-static_cast<int>(tokens->values[t]) - 1);
    }
  }
}

}  // namespace dvn
