#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ezo/math/symbol/expression_view.h"
#include "ezo/math/symbol/symbol.h"
#include "support/math_builders.h"

// The host's meaning of its nonlinear expressions: the functions the link can pass on, with the
// host's signatures, and a reference evaluator of postfix sequences at a point, written without
// regard to how the link converts them.
namespace support {

// Tags of the host functions the link passes on to the optimiser.
namespace tag {
inline constexpr std::string_view kAdd = "ezo:function:basic:Add";
inline constexpr std::string_view kSubtract = "ezo:function:basic:Subtract";
inline constexpr std::string_view kMultiply = "ezo:function:basic:Multiply";
inline constexpr std::string_view kDivide = "ezo:function:basic:Divide";
inline constexpr std::string_view kNegate = "ezo:function:basic:Negate";
inline constexpr std::string_view kPower = "ezo:function:exponential:Power";
inline constexpr std::string_view kPowerConst = "ezo:function:exponential:PowerConst";
inline constexpr std::string_view kPower0 = "ezo:function:exponential:Power0";
inline constexpr std::string_view kSquare = "ezo:function:exponential:Square";
inline constexpr std::string_view kAbs = "ezo:function:basic:Abs";
inline constexpr std::string_view kSin = "ezo:function:trigonometric:Sin";
inline constexpr std::string_view kCos = "ezo:function:trigonometric:Cos";
inline constexpr std::string_view kTan = "ezo:function:trigonometric:Tan";
inline constexpr std::string_view kArcSin = "ezo:function:trigonometric:ArcSin";
inline constexpr std::string_view kArcCos = "ezo:function:trigonometric:ArcCos";
inline constexpr std::string_view kArcTan = "ezo:function:trigonometric:ArcTan";
inline constexpr std::string_view kExp = "ezo:function:exponential:Exp";
inline constexpr std::string_view kErrf = "ezo:function:exponential:Errf";
inline constexpr std::string_view kErrfCompl = "ezo:function:exponential:ErrfCompl";
inline constexpr std::string_view kLog = "ezo:function:exponential:Log";
inline constexpr std::string_view kLog10 = "ezo:function:exponential:Log10";
inline constexpr std::string_view kSquareRoot = "ezo:function:exponential:SquareRoot";
inline constexpr std::string_view kMin = "ezo:function:basic:Min";
inline constexpr std::string_view kMax = "ezo:function:basic:Max";
inline constexpr std::string_view kSign = "ezo:function:basic:Sign";
}  // namespace tag

// The host function of a tag: Add, Subtract, Multiply, Divide, Min and Max variadic over scalars
// (a call's repeat count is its operand count), Power and Power0 of two scalars, PowerConst of a
// scalar argument and a numeric scalar parameter, the others of one scalar. Any other tag gives a
// unary function of that name. The functions live as long as the process.
const TestFunction& hostFunction(std::string_view tag);

// A call of the host function of tag with n operands (for a fixed signature n is not looked at).
ezo::math::Symbol<double> hostCall(std::string_view tag, std::uint64_t operands = 0);

// The host's value of a function of scalars: sums, differences and quotients taken left to right
// (a - b - c), a single operand of a variadic function as itself. std::invalid_argument for an
// unknown tag or an operand count the function does not take.
double applyHostFunction(std::string_view tag, const std::vector<double>& operands);

// The value of a postfix sequence at x (one value per column): variables read x, a nested
// Expression or ExpressionView is evaluated on its own as one operand, a call takes its operand
// count of values, a call of the linear function takes v, a and c and gives a.v + c. The sequence
// must leave exactly one value; std::invalid_argument otherwise.
double evaluateExpression(const ezo::math::ExpressionView<double>& view,
                          const std::vector<double>& x);
double evaluateExpression(const ezo::math::ExpressionSymbol<double>& expression,
                          const std::vector<double>& x);
// An Expression symbol.
double evaluateExpression(const ezo::math::Symbol<double>& expression,
                          const std::vector<double>& x);

}  // namespace support
