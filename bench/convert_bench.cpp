// Converting nonlinear expressions into formula tokens: the time must grow with the number of
// symbols alone, whatever the operators. A difference against a sum of the same operands, and a
// chain of nested built-in functions, each at three sizes; the times per symbol should match
// across the sizes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "dvn/adder/nonlin_convert.h"
#include "ezo/math/symbol/expression_view.h"
#include "ezo/math/symbol/symbol.h"
#include "support/expression_evaluation.h"

namespace {

using ezo::math::Symbol;
namespace tag = support::tag;

constexpr std::uint64_t kSpace = 1;

// x0 x1 ... x(n-1) and one call of function over all of them.
ezo::math::ExpressionSymbol<double> flatCall(std::string_view function, std::uint64_t n) {
  std::vector<Symbol<double>> symbols;
  symbols.reserve(n + 1);
  for (std::uint64_t k = 0; k < n; ++k) {
    symbols.push_back(Symbol<double>::makeVariable(kSpace, static_cast<ezo::Index>(k % 100)));
  }
  symbols.push_back(support::hostCall(function, n));
  return ezo::math::ExpressionSymbol<double>(std::move(symbols));
}

// exp(exp(... exp(x) ...)), n calls deep: every call opens its argument list before all the
// tokens written so far.
ezo::math::ExpressionSymbol<double> nestedCalls(std::uint64_t n) {
  std::vector<Symbol<double>> symbols{Symbol<double>::makeVariable(kSpace, 0)};
  symbols.reserve(n + 1);
  for (std::uint64_t k = 0; k < n; ++k) {
    symbols.push_back(support::hostCall(tag::kExp));
  }
  return ezo::math::ExpressionSymbol<double>(std::move(symbols));
}

void convert(benchmark::State& state, const ezo::math::ExpressionSymbol<double>& expression) {
  for (auto _ : state) {
    dvn::FormulaTokens tokens;
    tokens.reserve(2 * expression.size() + 1);
    dvn::nonlinConvert(kSpace, &tokens, ezo::math::ExpressionView<double>(expression));
    benchmark::DoNotOptimize(tokens.types.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(expression.size()));
}

void BM_ConvertDifference(benchmark::State& state) {
  convert(state, flatCall(tag::kSubtract, static_cast<std::uint64_t>(state.range(0))));
}

void BM_ConvertSum(benchmark::State& state) {
  convert(state, flatCall(tag::kAdd, static_cast<std::uint64_t>(state.range(0))));
}

void BM_ConvertNestedFunctions(benchmark::State& state) {
  convert(state, nestedCalls(static_cast<std::uint64_t>(state.range(0))));
}

}  // namespace

BENCHMARK(BM_ConvertDifference)
    ->RangeMultiplier(10)
    ->Range(2000, 200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSum)->RangeMultiplier(10)->Range(2000, 200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNestedFunctions)
    ->RangeMultiplier(10)
    ->Range(2000, 200000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
