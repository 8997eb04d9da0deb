/*
 * Maps host function tags to the optimiser's formula tokens. A fixed array of 25 rows is copied
 * into a hash map keyed by the rows' string_view tags, which point at string literals and so stay
 * valid for the program's life. The map is a function-local static built on the first call to
 * functionTokenTable. A namespace-scope initializer forces that call while the library loads, and
 * findFunctionToken looks tags up in the finished map.
 */
#include "dvn/adder/function_tokens.h"

#include <array>

namespace dvn {

namespace {

// The optimiser's own operator and built-in function codes.
constexpr std::array<FunctionTokenRow, 25> kRows{{
    {"ezo:function:basic:Add", {kTokenOperator, 5}},
    {"ezo:function:basic:Subtract", {kTokenOperator, 6}},
    {"ezo:function:basic:Multiply", {kTokenOperator, 3}},
    {"ezo:function:basic:Divide", {kTokenOperator, 4}},
    {"ezo:function:basic:Negate", {kTokenOperator, 1}},
    {"ezo:function:exponential:Power", {kTokenOperator, 2}},
    {"ezo:function:exponential:PowerConst", {kTokenOperator, 2}},
    {"ezo:function:exponential:Power0", {kTokenOperator, 2}},
    {"ezo:function:exponential:Square", {kTokenOperator, -1}},
    {"ezo:function:basic:Abs", {kTokenFunction, 17}},
    {"ezo:function:trigonometric:Sin", {kTokenFunction, 27}},
    {"ezo:function:trigonometric:Cos", {kTokenFunction, 28}},
    {"ezo:function:trigonometric:Tan", {kTokenFunction, 29}},
    {"ezo:function:trigonometric:ArcSin", {kTokenFunction, 30}},
    {"ezo:function:trigonometric:ArcCos", {kTokenFunction, 31}},
    {"ezo:function:trigonometric:ArcTan", {kTokenFunction, 32}},
    {"ezo:function:exponential:Exp", {kTokenFunction, 16}},
    {"ezo:function:exponential:Errf", {kTokenFunction, 49}},
    {"ezo:function:exponential:ErrfCompl", {kTokenFunction, 50}},
    {"ezo:function:exponential:Log", {kTokenFunction, 15}},
    {"ezo:function:exponential:Log10", {kTokenFunction, 14}},
    {"ezo:function:exponential:SquareRoot", {kTokenFunction, 18}},
    {"ezo:function:basic:Min", {kTokenFunction, 33}},
    {"ezo:function:basic:Max", {kTokenFunction, 34}},
    {"ezo:function:basic:Sign", {kTokenFunction, 46}},
}};

FunctionTokenTable buildTable() {
  FunctionTokenTable table;
  // Reserving for all 25 rows up front avoids rehashing while they are inserted.
  table.reserve(kRows.size());
  for (const FunctionTokenRow& row : kRows) {
    // emplace would keep the first row if a tag repeated; every tag in kRows is distinct, so the
    // map holds 25 entries.
    table.emplace(row.tag, row.token);
  }
  return table;
}

// Built while the library is loaded, before any entry point can run.
[[maybe_unused]] const bool builtAtLoad = (initFunctionTokenTable(), true);

}  // namespace

std::span<const FunctionTokenRow> functionTokenRows() {
  // The array in its declared order, unlike the map, whose iteration order is unspecified.
  return kRows;
}

void initFunctionTokenTable() {
  functionTokenTable();
}

const FunctionTokenTable& functionTokenTable() {
  // Built once (thread-safe), destroyed at exit; never changed in between.
  static const FunctionTokenTable table = buildTable();
  return table;
}

const FunctionToken* findFunctionToken(std::string_view tag) {
  const FunctionTokenTable& table = functionTokenTable();
  const auto found = table.find(tag);
  // The pointer into the map stays valid because the table is never modified once built.
  return found == table.end() ? nullptr : &found->second;
}

}  // namespace dvn
