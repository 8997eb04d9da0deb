#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "ezo/attr/lib/info.h"
#include "ezo/attr/lib/range_info.h"

namespace dvn {

// Rows of each array of the option catalogue; readers walk the arrays by these lengths.
inline constexpr std::size_t kIntOptionCount = 352;
inline constexpr std::size_t kDoubleOptionCount = 180;
inline constexpr std::size_t kStringOptionCount = 6;
inline constexpr std::size_t kBoolOptionCount = 223;

// The link's own options lead their arrays: elements 0 to 10 of intOptionInfos and 0 and 1 of
// stringOptionInfos. Their positions are fixed, because the link options take them by position.
inline constexpr std::size_t kLinkIntOptionCount = 11;
inline constexpr std::size_t kLinkStringOptionCount = 2;

// An option id is N * 10000 + T * 100 + B: N the option (for a control, the solver library's
// control number), T the value type below, B the bit number plus one for a bit option, else 0.
inline constexpr int kIntOptionType = 1;
inline constexpr int kDoubleOptionType = 2;
inline constexpr int kStringOptionType = 3;
inline constexpr int kBitOptionType = 4;

constexpr int makeOptionId(int number, int type, int bitSlot = 0) {
  return number * 10000 + type * 100 + bitSlot;
}
constexpr int optionIdNumber(int ref) {
  return ref / 10000;
}
constexpr int optionIdType(int ref) {
  return ref / 100 % 100;
}
// B of the id: 0 unless the id names a bit option, then the bit number plus one.
constexpr int optionIdBitSlot(int ref) {
  return ref % 100;
}

// The catalogue: one constant row per option, built before any other static initialiser of the
// library runs and destroyed after all of them (see option_infos.cpp).
extern const std::array<ezo::attr::lib::RangeInfo<int>, kIntOptionCount> intOptionInfos;
extern const std::array<ezo::attr::lib::RangeInfo<double>, kDoubleOptionCount> doubleOptionInfos;
extern const std::array<ezo::attr::lib::Info<std::string>, kStringOptionCount> stringOptionInfos;
// One row per bit of an integer mask option, named after the mask and the bit.
extern const std::array<ezo::attr::lib::Info<bool>, kBoolOptionCount> boolOptionInfos;

// Called first by the load hook. The arrays are already complete by then, so this does no work
// and may be called any number of times; see option_infos.cpp.
void initOptionInfos();

}  // namespace dvn
