// Converts generated host expressions into formula tokens and compares the formula's meaning with
// the host's. The input is a program of one-byte operations (and their argument bytes) that builds
// a postfix sequence with nested expressions, embedded linear functions and calls; see Decoder.
//
// What must hold: a sequence the host could not evaluate, or one the conversion does not take by
// design (a variable of another space, a vector outside the linear pattern, an expression view),
// raises; any other converts into one formula that evaluates, at every test point, to the host's
// value. Operations are compared in the same order (a sum of n operands against n - 1 sums of two)
// so that rounding cannot tell them apart; non-finite values are not compared.

#include <xprs_testapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dvn/adder/function_tokens.h"
#include "dvn/adder/nonlin_convert.h"
#include "ezo/exception.h"
#include "ezo/math/linear_function.h"
#include "ezo/math/symbol/expression_view.h"
#include "ezo/math/symbol/symbol.h"
#include "support/expression_evaluation.h"
#include "support/math_builders.h"

namespace {

using ezo::math::ExpressionSymbol;
using ezo::math::ExpressionView;
using ezo::math::Symbol;
using Sequence = std::vector<Symbol<double>>;
namespace tag = support::tag;

constexpr std::uint64_t kSpace = 7;
constexpr std::uint64_t kOtherSpace = 8;
constexpr int kColumns = 6;
constexpr std::size_t kMaxSymbols = 256;
constexpr std::size_t kMaxDepth = 12;

constexpr std::string_view kTags[] = {
    tag::kAdd,
    tag::kSubtract,
    tag::kMultiply,
    tag::kDivide,
    tag::kNegate,
    tag::kPower,
    tag::kPowerConst,
    tag::kPower0,
    tag::kSquare,
    tag::kAbs,
    tag::kSin,
    tag::kCos,
    tag::kTan,
    tag::kArcSin,
    tag::kArcCos,
    tag::kArcTan,
    tag::kExp,
    tag::kErrf,
    tag::kErrfCompl,
    tag::kLog,
    tag::kLog10,
    tag::kSquareRoot,
    tag::kMin,
    tag::kMax,
    tag::kSign,
    "ezo:function:basic:Floor",  // not in the token table
};

// Reads the input byte by byte; zeros once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return position_ >= size_; }
  std::uint8_t next() { return done() ? 0 : data_[position_++]; }
  // Dyadic values, exact in binary, so that sums and products of them do not round.
  double small() { return static_cast<std::int8_t>(next()) / 8.0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Builds the symbol sequence: one frame per open nested expression. Operations (byte modulo 16):
// 0, 12 variable; 1, 13 constant; 2 linear pattern v, a, c, call; 3, 14, 15 call of a host
// function; 4 open and 5 close a nested expression; 6 vector of variables, 7 numeric vector and
// 8 linear call on their own; 9 numeric matrix; 10 a symbol of another kind; 11 expression view.
class Decoder {
 public:
  explicit Decoder(Bytes& bytes) : bytes_(bytes), frames_(1) {}

  Sequence decode() {
    while (!bytes_.done() && symbols_ < kMaxSymbols) {
      operation(bytes_.next());
    }
    while (frames_.size() > 1) {
      closeNested();
    }
    return std::move(frames_.front());
  }

 private:
  void push(Symbol<double> symbol) {
    frames_.back().push_back(std::move(symbol));
    ++symbols_;
  }

  void operation(std::uint8_t op) {
    switch (op % 16) {
      case 0:
      case 12:
        variable();
        return;
      case 1:
      case 13:
        push(support::num(bytes_.small()));
        return;
      case 2:
        linearPattern();
        return;
      case 3:
      case 14:
      case 15:
        call();
        return;
      case 4:
        if (frames_.size() < kMaxDepth) {
          frames_.emplace_back();
        }
        return;
      case 5:
        if (frames_.size() > 1) {
          closeNested();
        }
        return;
      case 6:
        push(support::variables(kSpace, columns(bytes_.next() % 4)));
        return;
      case 7:
        standaloneVector();
        return;
      case 8:
        push(support::call(ezo::math::fn::Linear<double>::instance()));
        return;
      case 9:
        push(support::num(support::tripletMatrix(1, 1, {0}, {0}, {bytes_.small()})));
        return;
      case 10:
        oddSymbol(bytes_.next());
        return;
      default:
        // A view over the nested sequence so far.
        push(Symbol<double>::makeExpressionView(ExpressionSymbol<double>(frames_.back()), 0,
                                                frames_.back().size()));
        return;
    }
  }

  void variable() {
    const std::uint8_t b = bytes_.next();
    const int index = b % 8;
    if (index < kColumns) {
      push(support::var(kSpace, index));
    } else if (index == kColumns) {
      push(support::var(kOtherSpace, b / 8 % kColumns));
    } else {
      push(support::var(kSpace, -1 - b / 8));
    }
  }

  // Longer than any vector of variables, and without zeros: were it to complete a linear pattern,
  // the conversion, which reads only stored entries, would accept a zero tail that the host's
  // evaluator refuses; that difference is by design.
  void standaloneVector() {
    const double value = bytes_.small();
    push(support::num(support::constantVector(7, value != 0.0 ? value : 1.0)));
  }

  std::vector<int> columns(int count) {
    std::vector<int> result;
    for (int k = 0; k < count; ++k) {
      result.push_back(bytes_.next() % kColumns);
    }
    return result;
  }

  // v, a, c and the linear call, a as long as v in dense, sparse or constant form.
  void linearPattern() {
    const std::uint8_t b = bytes_.next();
    const int count = b % 4;
    const std::vector<int> vars = columns(count);
    ezo::math::Vector<double> a;
    switch (b / 4 % 3) {
      case 0: {
        std::vector<double> dense;
        for (int k = 0; k < count; ++k) {
          dense.push_back(bytes_.small());
        }
        a = support::denseVector(std::move(dense));
        break;
      }
      case 1: {
        std::vector<int> at;
        std::vector<double> values;
        for (int k = 0; k < count; ++k) {
          if (bytes_.next() % 2 == 0) {
            at.push_back(k);
            values.push_back(bytes_.small());
          }
        }
        a = support::sparseVector(count, std::move(at), std::move(values));
        break;
      }
      default:
        a = support::constantVector(count, bytes_.small());
        break;
    }
    for (Symbol<double>& symbol : support::linearCall(kSpace, vars, std::move(a), bytes_.small())) {
      push(std::move(symbol));
    }
  }

  void call() {
    const std::string_view t = kTags[bytes_.next() % std::size(kTags)];
    push(support::hostCall(t, bytes_.next() % 5));
  }

  void oddSymbol(std::uint8_t b) {
    switch (b % 5) {
      case 0:
        push(Symbol<double>::makePlain(ezo::math::kVectorVariable, 0, 0));
        return;
      case 1:
        push(Symbol<double>::makePlain(ezo::math::kMatrixVariable, 0, 0));
        return;
      case 2:
        push(Symbol<double>::makeFunction(&support::hostFunction(tag::kExp)));
        return;
      case 3:
        push(Symbol<double>::makeCall(nullptr, 0));
        return;
      default:
        push(Symbol<double>::makePlain(static_cast<std::uint8_t>(11 + b / 5), 0, 0));
        return;
    }
  }

  void closeNested() {
    Sequence nested = std::move(frames_.back());
    frames_.pop_back();
    frames_.back().push_back(Symbol<double>::makeExpression(ExpressionSymbol<double>(nested)));
  }

  Bytes& bytes_;
  std::vector<Sequence> frames_;
  std::size_t symbols_ = 0;
};

bool isLinearCall(const Symbol<double>& symbol) {
  return symbol.kind() == ezo::math::kFunctionCall && symbol.function() != nullptr &&
         symbol.function()->name() == ezo::math::fn::Linear<double>::kName;
}

bool startsLinearPattern(const Sequence& frame, std::size_t i) {
  return i + 3 < frame.size() && frame[i + 1].kind() == ezo::math::kVectorNumeric &&
         frame[i + 2].kind() == ezo::math::kScalarNumeric && isLinearCall(frame[i + 3]);
}

// Whether a frame, or one nested in it, holds what the conversion refuses by design though the
// host's evaluator may take it.
bool refusedByDesign(const Sequence& frame) {
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const Symbol<double>& symbol = frame[i];
    switch (symbol.kind()) {
      case ezo::math::kScalarVariable:
        if (symbol.space() != kSpace) {
          return true;
        }
        break;
      case ezo::math::kVectorOfVariables:
        if (!startsLinearPattern(frame, i)) {
          return true;
        }
        i += 3;
        break;
      case ezo::math::kVectorNumeric:
      case ezo::math::kExpressionView:
        return true;
      case ezo::math::kFunctionCall:
        if (symbol.function() == nullptr || isLinearCall(symbol)) {
          return true;
        }
        break;
      case ezo::math::kExpression:
        if (refusedByDesign(symbol.expression().symbols())) {
          return true;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

bool splitsIntoPairs(const Symbol<double>& symbol) {
  if (symbol.kind() != ezo::math::kFunctionCall || symbol.function() == nullptr) {
    return false;
  }
  const std::string_view name = symbol.function()->name();
  return (name == tag::kAdd || name == tag::kMultiply) && symbol.repeatCount() > 2;
}

// The host's meaning in the conversion's order: nested expressions written in place, as the
// conversion writes them, and a sum or product of n operands as n - 1 calls of two.
void appendInPlace(const Sequence& frame, Sequence& out) {
  for (const Symbol<double>& symbol : frame) {
    if (symbol.kind() == ezo::math::kExpression) {
      appendInPlace(symbol.expression().symbols(), out);
    } else if (splitsIntoPairs(symbol)) {
      const std::string_view name = symbol.function()->name();
      for (std::uint64_t k = 1; k < symbol.repeatCount(); ++k) {
        out.push_back(support::hostCall(name, 2));
      }
    } else {
      out.push_back(symbol);
    }
  }
}

std::string describe(const Sequence& frame) {
  std::ostringstream out;
  for (const Symbol<double>& symbol : frame) {
    switch (symbol.kind()) {
      case ezo::math::kScalarVariable:
        out << "x" << symbol.index() << (symbol.space() == kSpace ? "" : "'") << ' ';
        break;
      case ezo::math::kScalarNumeric:
        out << symbol.value() << ' ';
        break;
      case ezo::math::kFunctionCall:
        out << (symbol.function() != nullptr ? symbol.function()->name() : "<null>") << '/'
            << symbol.repeatCount() << ' ';
        break;
      case ezo::math::kExpression:
        out << "( " << describe(symbol.expression().symbols()) << ") ";
        break;
      default:
        out << Symbol<double>::typeName(symbol.kind()) << ' ';
        break;
    }
  }
  return out.str();
}

[[noreturn]] void fail(const std::string& what, const Sequence& sequence) {
  std::fprintf(stderr, "nonlinear_conversion_fuzz: %s\nsequence: %s\n", what.c_str(),
               describe(sequence).c_str());
  std::abort();
}

std::vector<std::vector<double>> testPoints() {
  // Dyadic values within [-2, 2], so that linear parts evaluate without rounding.
  return {{0.5, -1.25, 1.75, -0.375, 2.0, 0.0625},
          {-2.0, 0.75, -0.5, 1.5, -1.0, 0.25},
          {1.0, 1.0, -1.0, 0.125, -0.625, 1.875}};
}

// x extended by the value of each auxiliary column, whose placeholder becomes its column.
std::vector<xprs_test::Token> formulaAt(const dvn::FormulaTokens& tokens, std::vector<double>& x) {
  for (const dvn::AuxiliaryLinear& linear : tokens.auxiliaries) {
    double value = linear.constant;
    for (std::size_t k = 0; k < linear.columns.size(); ++k) {
      value += linear.coefficients[k] * x.at(static_cast<std::size_t>(linear.columns[k]));
    }
    x.push_back(value);
  }
  std::vector<xprs_test::Token> formula;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    double value = tokens.values[t];
    if (tokens.types[t] == dvn::kTokenColumn && value < 0.0) {
      value = kColumns + (-value - 1.0);
    }
    formula.push_back({tokens.types[t], value});
  }
  return formula;
}

bool close(double converted, double host) {
  return std::fabs(converted - host) <=
         1e-9 * std::max({1.0, std::fabs(converted), std::fabs(host)});
}

void compareMeaning(const dvn::FormulaTokens& tokens, const Sequence& host,
                    const Sequence& sequence) {
  for (std::vector<double> x : testPoints()) {
    const double expected =
        support::evaluateExpression(ExpressionView<double>(&host, 0, host.size()), x);
    std::vector<double> extended = x;
    double converted = 0.0;
    try {
      converted = xprs_test::formulaValue(formulaAt(tokens, extended), extended);
    } catch (const std::invalid_argument& e) {
      fail(std::string("the converted formula does not evaluate: ") + e.what(), sequence);
    }
    // NaN: a point outside the functions' domains, where the two evaluators need not agree.
    if (std::isnan(expected) || std::isnan(converted)) {
      continue;
    }
    const bool infinite = std::isinf(expected) || std::isinf(converted);
    if (infinite ? converted != expected : !close(converted, expected)) {
      fail("the formula is " + std::to_string(converted) + " where the host's value is " +
               std::to_string(expected),
           sequence);
    }
  }
}

}  // namespace

// The stand-in journals every call for the tests; a long run would keep every record.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xprs_test::setJournalling(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  const Sequence sequence = Decoder(bytes).decode();
  const ExpressionSymbol<double> expression(sequence);

  dvn::FormulaTokens tokens;
  std::size_t values = 0;
  bool raised = false;
  try {
    values = dvn::nonlinConvert(kSpace, &tokens, ExpressionView<double>(expression));
  } catch (const ezo::Exception&) {
    raised = true;
  }
  const bool converted = !raised && values == 1;

  Sequence host;
  appendInPlace(sequence, host);
  bool hostMeaningful = !refusedByDesign(sequence);
  if (hostMeaningful) {
    try {
      support::evaluateExpression(ExpressionView<double>(&host, 0, host.size()),
                                  testPoints().front());
    } catch (const std::invalid_argument&) {
      hostMeaningful = false;
    }
  }
  if (converted && !hostMeaningful) {
    fail("a malformed sequence converts into a formula", sequence);
  }
  if (!converted && hostMeaningful) {
    fail(raised ? "a well-formed sequence raises"
                : "a well-formed sequence leaves " + std::to_string(values) + " values",
         sequence);
  }
  if (converted) {
    compareMeaning(tokens, host, sequence);
  }
  return 0;
}
