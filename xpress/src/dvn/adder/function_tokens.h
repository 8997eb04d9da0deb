#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

namespace dvn {

// Formula token types of the optimiser's parsed (postfix) formulas.
enum FormulaToken : std::int32_t {
  kTokenEnd = 0,            // value 0.0
  kTokenConstant = 1,       // value: the constant
  kTokenColumn = 10,        // value: the column index
  kTokenFunction = 12,      // value: the built-in function's code
  kTokenRightBracket = 22,  // opens a built-in function's arguments; value 0.0
  kTokenOperator = 31,      // value: the operator's code
};

// The token that stands for a host function: its type (kTokenOperator or kTokenFunction) and
// code. Square has the code -1: it has no token of its own and is written as "2 ^".
struct FunctionToken {
  std::int32_t type = 0;
  std::int32_t code = 0;
};

// One row of the function-token table.
struct FunctionTokenRow {
  std::string_view tag;
  FunctionToken token;
};

// The host function tags the optimiser can take, keyed onto static literals.
using FunctionTokenTable = std::unordered_map<std::string_view, FunctionToken>;

// The 25 rows in the order they are inserted.
std::span<const FunctionTokenRow> functionTokenRows();

// Builds the table once, when the library is loaded (the load hook calls it; a static
// initialiser of this file does too). Later calls change nothing.
void initFunctionTokenTable();

// The table, read only; built on first use when nothing has built it yet.
const FunctionTokenTable& functionTokenTable();

// The token of a function tag (exact, case-sensitive comparison); null when the tag is missing.
const FunctionToken* findFunctionToken(std::string_view tag);

}  // namespace dvn
