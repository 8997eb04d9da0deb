#pragma once

#include <cstdint>
#include <exception>
#include <forward_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ezo/util/export.h"

namespace ezo {

// Root of every failure the framework and the link raise. what() renders
// "category (code): message [Trace: a / b]" once and keeps the text.
class EZO_EXPORT Exception : public std::exception {
 public:
  Exception(std::string_view category, std::string message, std::optional<int> code = std::nullopt,
            std::string_view trace = {});
  ~Exception() override;

  const char* what() const noexcept override;

  std::string_view category() const noexcept { return category_; }
  const std::string& message() const noexcept { return message_; }
  std::optional<int> code() const noexcept { return code_; }
  const std::forward_list<std::string_view>& traces() const noexcept { return traces_; }

 protected:
  void addTrace(std::string_view trace);

 private:
  std::string_view category_;
  std::string message_;
  std::optional<int> code_;
  std::forward_list<std::string_view> traces_;
  mutable std::string whatText_;
};

// A failed precondition; the code names the relation that failed.
class EZO_EXPORT CheckException : public Exception {
 public:
  CheckException(std::string message, std::uint8_t code, std::string_view trace = {});
};

// Relation codes carried by CheckException.
enum CheckCode : std::uint8_t {
  kCheckTrue = 1,
  kCheckNotNull = 3,
  kCheckEqual = 4,
  kCheckLess = 5,
  kCheckLessOrEqual = 6,
  kCheckGreater = 7,
  kCheckGreaterOrEqual = 8,
};

// Message builders shared by every check site.
std::string boolCheckMessage(std::string_view expression, bool expected);
std::string notNullCheckMessage(std::string_view name);
std::string compareCheckMessage(std::string_view name, double value, std::string_view relation,
                                double bound, std::string_view boundName);
std::string compareCheckMessage(std::string_view name, int value, std::string_view relation,
                                int bound, std::string_view boundName);
std::string compareCheckMessage(std::string_view name, unsigned long value,
                                std::string_view relation, int bound, std::string_view boundName);
std::string compareCheckMessage(std::string_view name, unsigned long value,
                                std::string_view relation, unsigned long bound,
                                std::string_view boundName);

CheckException makeCheckTrueException(std::string message, std::string_view trace = {});
CheckException makeCheckEqualException(std::string message, std::string_view trace = {});
CheckException makeCheckGreaterEqualException(std::string message, std::string_view trace = {});

// Throw CheckException code 6 unless value <= bound; a NaN operand fails.
void checkLessOrEqual(std::string_view name, double value, double bound,
                      std::string_view boundName = {}, std::string_view trace = {});
void checkLessOrEqual(std::string_view name, int value, int bound, std::string_view boundName = {},
                      std::string_view trace = {});

// Shortest of fixed and exponent notation with at most `precision` significant digits
// (as printf "%.*g"), independent of the process locale; zero of either sign gives "0".
std::string numberText(int precision, double value);

namespace detail {
template <typename T>
constexpr std::string_view castTypeName();
template <>
constexpr std::string_view castTypeName<int>() {
  return "int";
}
template <>
constexpr std::string_view castTypeName<unsigned long>() {
  return "long unsigned int";
}
[[noreturn]] void throwCastError(std::string valueText, std::string_view from, std::string_view to);
}  // namespace detail

// Range-tested conversion; throws a "Cast Error" when the value does not fit into To.
template <typename To, typename From>
To numCast(From value) {
  if (!std::in_range<To>(value)) {
    detail::throwCastError(std::to_string(value), detail::castTypeName<From>(),
                           detail::castTypeName<To>());
  }
  return static_cast<To>(value);
}

}  // namespace ezo
