// Postfix formula evaluation and the values of stored rows and objectives at a point.

#include <cmath>
#include <optional>
#include <stdexcept>

#include "objects.h"

namespace xprs_impl {
namespace {

// A stack slot: a value, or the right bracket that opens a built-in function's arguments.
using Slot = std::optional<double>;

// Evaluates a token list in postfix order on a stack of slots; with a null x it checks structure
// only, so validation and evaluation share one machine. A function takes its arguments back to the
// nearest bracket marker: tokens bracket, 3, 5, MAX, END leave the stack as bracket, 3, 5, then
// MAX pops 5, 3 and the bracket and pushes 5.
class FormulaMachine {
 public:
  FormulaMachine(const double* x, int ncols) : x_(x), ncols_(ncols) {}

  double run(const std::vector<xprs_impl::Token>& tokens) {
    // The end token is never stepped; an end token met earlier reaches step's default and is
    // rejected.
    if (tokens.empty() || tokens.back().type != XPRS_TOKEN_END) {
      invalid("missing end token");
    }
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      step(tokens[i]);
    }
    // Exactly one value must remain; a leftover operand or unmatched bracket marker makes the
    // formula invalid.
    if (stack_.size() != 1 || !stack_.back()) {
      invalid("operands do not add up");
    }
    return *stack_.back();
  }

 private:
  [[noreturn]] static void invalid(const std::string& why) {
    throw std::invalid_argument("Invalid formula: " + why + ".");
  }

  static int code(double value) {
    // Codes travel as doubles: 2.0 becomes 2, while 2.5 is rejected.
    if (value != std::floor(value)) {
      invalid("non-integral code");
    }
    return static_cast<int>(value);
  }

  void step(const xprs_impl::Token& token) {
    switch (token.type) {
      case XPRS_TOKEN_CONSTANT:
        if (std::isnan(token.value)) {
          invalid("constant is not a number");
        }
        stack_.push_back(token.value);
        break;
      case XPRS_TOKEN_COLUMN:
        stack_.push_back(column(code(token.value)));
        break;
      case XPRS_TOKEN_RIGHTBRACKET:
        // A marker, not a value: pop() refuses it, and only arguments() removes it.
        stack_.push_back(std::nullopt);
        break;
      case XPRS_TOKEN_OPERATOR:
        applyOperator(code(token.value));
        break;
      case XPRS_TOKEN_FUNCTION:
        applyFunction(code(token.value));
        break;
      default:
        invalid("unknown token type " + std::to_string(token.type));
    }
  }

  double column(int col) const {
    if (col < 0 || col >= ncols_) {
      invalid("column " + std::to_string(col) + " out of range");
    }
    // The range is checked even when validating, where no point is given and a column reads 0.
    return x_ != nullptr ? x_[col] : 0.0;
  }

  double pop() {
    if (stack_.empty() || !stack_.back()) {
      invalid("missing operand");
    }
    double value = *stack_.back();
    stack_.pop_back();
    return value;
  }

  void applyOperator(int op) {
    if (op == XPRS_OP_UNARYMINUS) {
      stack_.push_back(-pop());
      return;
    }
    // Binary codes lie from exponent to minus; minus is the switch's default branch.
    if (op < XPRS_OP_EXPONENT || op > XPRS_OP_MINUS) {
      invalid("unknown operator");
    }
    // b is popped first, so a - b keeps the written order: 7, 2, MINUS gives 5.
    double b = pop();
    double a = pop();
    stack_.push_back(binary(op, a, b));
  }

  double binary(int op, double a, double b) const {
    // Without a point only structure matters, so no arithmetic is done.
    if (x_ == nullptr) {
      return 0.0;
    }
    switch (op) {
      case XPRS_OP_EXPONENT:
        return std::pow(a, b);
      case XPRS_OP_MULTIPLY:
        return a * b;
      case XPRS_OP_DIVIDE:
        return a / b;
      case XPRS_OP_PLUS:
        return a + b;
      default:
        return a - b;
    }
  }

  std::vector<double> arguments() {
    std::vector<double> args;
    while (!stack_.empty() && stack_.back()) {
      // Inserting at the front restores the written order of the arguments.
      args.insert(args.begin(), *stack_.back());
      stack_.pop_back();
    }
    if (stack_.empty()) {
      invalid("function without its right bracket");
    }
    // Drops the bracket marker itself.
    stack_.pop_back();
    if (args.empty()) {
      invalid("function without arguments");
    }
    return args;
  }

  void applyFunction(int function) {
    auto args = arguments();
    // MIN and MAX take any number of arguments; every other function takes exactly one.
    if (function == XPRS_FUNC_MIN || function == XPRS_FUNC_MAX) {
      double result = args[0];
      for (double arg : args) {
        result = function == XPRS_FUNC_MIN ? std::min(result, arg) : std::max(result, arg);
      }
      stack_.push_back(result);
      return;
    }
    if (args.size() != 1) {
      invalid("function takes one argument");
    }
    stack_.push_back(unary(function, args[0]));
  }

  double unary(int function, double a) const {
    switch (function) {
      case XPRS_FUNC_LOG10:
        return std::log10(a);
      case XPRS_FUNC_LN:
        return std::log(a);
      case XPRS_FUNC_EXP:
        return std::exp(a);
      case XPRS_FUNC_ABS:
        return std::fabs(a);
      case XPRS_FUNC_SQRT:
        return std::sqrt(a);
      case XPRS_FUNC_SIN:
        return std::sin(a);
      case XPRS_FUNC_COS:
        return std::cos(a);
      case XPRS_FUNC_TAN:
        return std::tan(a);
      case XPRS_FUNC_ARCSIN:
        return std::asin(a);
      case XPRS_FUNC_ARCCOS:
        return std::acos(a);
      case XPRS_FUNC_ARCTAN:
        return std::atan(a);
      case XPRS_FUNC_SIGN:
        // Zero and NaN both give 0.
        return a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0);
      case XPRS_FUNC_ERF:
        return std::erf(a);
      case XPRS_FUNC_ERFC:
        return std::erfc(a);
      default:
        // Unknown codes are rejected in validation too, since unary runs even without a point.
        invalid("unknown function " + std::to_string(function));
    }
  }

  const double* x_;
  int ncols_;
  std::vector<Slot> stack_;
};

}  // namespace

double evaluateFormula(const std::vector<xprs_impl::Token>& tokens, const double* x, int ncols) {
  return FormulaMachine(x, ncols).run(tokens);
}

void validateFormula(const std::vector<xprs_impl::Token>& tokens, int ncols) {
  try {
    // The result is discarded; only a throw matters, turned into the library's failure.
    FormulaMachine(nullptr, ncols).run(tokens);
  } catch (const std::invalid_argument& error) {
    fail(error.what());
  }
}

double rowActivityAt(const xo_prob_struct& prob, int row, const double* x) {
  const StoredRows& rows = prob.model.rows;
  // Expects row to be a stored row and x to hold a value for every column the row names.
  const auto cols = rows.entries.cols(static_cast<std::size_t>(row));
  const auto coefs = rows.entries.coefs(static_cast<std::size_t>(row));
  double value = 0.0;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    value += coefs[k] * x[cols[k]];
  }
  if (const auto quad = rows.quad.find(row); quad != rows.quad.end()) {
    for (const auto& term : quad->second) {
      double product = term.coef * x[term.col1] * x[term.col2];
      // Off-diagonal pairs are stored once and count twice: coef 3 on columns 0 and 1 at x = (2,
      // 5) adds 60.
      value += term.col1 == term.col2 ? product : 2.0 * product;
    }
  }
  if (const auto formula = rows.formulas.find(row); formula != rows.formulas.end()) {
    value += evaluateFormula(formula->second, x, columnCount(prob));
  }
  return value;
}

double objectiveAt(const xo_prob_struct& prob, int objidx, const double* x) {
  const StoredObjective& objective = prob.model.objectives[objidx];
  // The constant is stored negated.
  double value = -objective.negatedConstant;
  for (std::size_t j = 0; j < objective.coefs.size(); ++j) {
    value += objective.coefs[j] * x[j];
  }
  // Only objective 0 carries the quadratic part.
  if (objidx != 0) {
    return value;
  }
  for (const auto& term : prob.model.quadObjective) {
    double product = term.coef * x[term.col1] * x[term.col2];
    // Diagonal terms are halved and off-diagonal ones counted once: coef 4 on column 0 at x0 = 3
    // adds 18.
    value += term.col1 == term.col2 ? 0.5 * product : product;
  }
  return value;
}

}  // namespace xprs_impl
