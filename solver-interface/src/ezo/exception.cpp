/*
 * Builds the framework's exception objects and the text of their messages. Exception keeps a
 * category, a message, an optional code and a list of trace labels, and renders them once into a
 * cached what() string. CheckException fixes the category to "Check Error". The free builders
 * format comparison failures in one wording, printing numbers independent of the process locale.
 * The check helpers throw when a relation fails.
 */
#include "ezo/exception.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace ezo {

// The category and every trace are stored as string views, so the text they refer to must outlive
// the exception; CheckException passes a string literal, which does.
Exception::Exception(std::string_view category, std::string message, std::optional<int> code,
                     std::string_view trace)
    : category_(category), message_(std::move(message)), code_(code) {
  addTrace(trace);
}

Exception::~Exception() = default;

void Exception::addTrace(std::string_view trace) {
  // An empty label is dropped; labels go to the front, so a trace added later is printed before
  // earlier ones.
  if (!trace.empty()) {
    traces_.push_front(trace);
  }
}

const char* Exception::what() const noexcept {
  // An empty cache means not yet rendered: a rendered text always holds at least the colon after
  // the category, so it is never empty. For category "Check Error", code 6, message "m", trace a
  // at construction and b added later, the text is "Check Error (6): m [Trace: b / a]".
  if (whatText_.empty()) {
    std::ostringstream out;
    // The classic locale keeps the code printed without digit grouping, whatever the global locale
    // is.
    out.imbue(std::locale::classic());
    out << category_;
    if (code_) {
      out << " (" << *code_ << ")";
    }
    out << ": " << message_;
    if (!traces_.empty()) {
      out << " [Trace: ";
      const char* separator = "";
      for (std::string_view trace : traces_) {
        out << separator << trace;
        separator = " / ";
      }
      out << "]";
    }
    whatText_ = out.str();
  }
  return whatText_.c_str();
}

CheckException::CheckException(std::string message, std::uint8_t code, std::string_view trace)
    : Exception("Check Error", std::move(message), code, trace) {}

namespace {

std::string operandText(double value) {
  // Uses 15 significant digits through numberText, so 0.1 prints as "0.1" rather than as a long
  // binary expansion.
  return numberText(15, value);
}
std::string operandText(int value) {
  return std::to_string(value);
}
std::string operandText(unsigned long value) {
  return std::to_string(value);
}

template <typename V, typename B>
std::string compareMessage(std::string_view name, V value, std::string_view relation, B bound,
                           std::string_view boundName) {
  // With name "lo", value 5, relation "less or equal to", bound 3 and no bound name, the result is
  // 'lo' (which is 5) must be less or equal to 3. A bound name "up" instead ends the text with
  // 'up' (which is 3).
  std::string text = "'";
  text.append(name).append("' (which is ").append(operandText(value)).append(") must be ");
  text.append(relation).append(" ");
  if (boundName.empty()) {
    text.append(operandText(bound)).append(".");
  } else {
    text.append("'").append(boundName).append("' (which is ").append(operandText(bound));
    text.append(").");
  }
  return text;
}

template <typename T>
void checkLessOrEqualImpl(std::string_view name, T value, T bound, std::string_view boundName,
                          std::string_view trace) {
  // Only a true <= returns early, so a NaN operand reaches the throw.
  if (value <= bound) {
    return;
  }
  throw CheckException(compareMessage(name, value, "less or equal to", bound, boundName),
                       kCheckLessOrEqual, trace);
}

}  // namespace

std::string boolCheckMessage(std::string_view expression, bool expected) {
  std::string text = "'";
  text.append(expression).append(expected ? "' must be true." : "' must be false.");
  return text;
}

std::string notNullCheckMessage(std::string_view name) {
  std::string text = "'";
  text.append(name).append("' must not be null.");
  return text;
}

std::string compareCheckMessage(std::string_view name, double value, std::string_view relation,
                                double bound, std::string_view boundName) {
  return compareMessage(name, value, relation, bound, boundName);
}

std::string compareCheckMessage(std::string_view name, int value, std::string_view relation,
                                int bound, std::string_view boundName) {
  return compareMessage(name, value, relation, bound, boundName);
}

// Compares an unsigned long value with an int bound; each operand is printed through its own
// operandText overload.
std::string compareCheckMessage(std::string_view name, unsigned long value,
                                std::string_view relation, int bound, std::string_view boundName) {
  return compareMessage(name, value, relation, bound, boundName);
}

std::string compareCheckMessage(std::string_view name, unsigned long value,
                                std::string_view relation, unsigned long bound,
                                std::string_view boundName) {
  return compareMessage(name, value, relation, bound, boundName);
}

CheckException makeCheckTrueException(std::string message, std::string_view trace) {
  return CheckException(std::move(message), kCheckTrue, trace);
}

CheckException makeCheckEqualException(std::string message, std::string_view trace) {
  return CheckException(std::move(message), kCheckEqual, trace);
}

CheckException makeCheckGreaterEqualException(std::string message, std::string_view trace) {
  return CheckException(std::move(message), kCheckGreaterOrEqual, trace);
}

void checkLessOrEqual(std::string_view name, double value, double bound, std::string_view boundName,
                      std::string_view trace) {
  checkLessOrEqualImpl(name, value, bound, boundName, trace);
}

void checkLessOrEqual(std::string_view name, int value, int bound, std::string_view boundName,
                      std::string_view trace) {
  checkLessOrEqualImpl(name, value, bound, boundName, trace);
}

std::string numberText(int precision, double value) {
  // Catches both 0.0 and -0.0, since -0.0 compares equal to zero; without this, -0.0 would print
  // as "-0".
  if (value == 0) {
    return "0";
  }
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(precision);
  out << value;
  return out.str();
}

namespace detail {

void throwCastError(std::string valueText, std::string_view from, std::string_view to) {
  std::string message = "Cannot cast ";
  message.append(valueText).append(" from '").append(from).append("' to '").append(to);
  message.append("'.");
  // Raised as a plain Exception with category "Cast Error" and no code, not as a CheckException.
  // For example, numCast<unsigned long>(-1) gives "Cannot cast -1 from 'int' to 'long unsigned
  // int'."
  throw Exception("Cast Error", std::move(message));
}

}  // namespace detail

}  // namespace ezo
