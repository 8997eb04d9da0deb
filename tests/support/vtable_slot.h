#pragma once

#include <cstddef>
#include <cstring>

namespace support {

// The vtable slot that a pointer to a virtual member function names, counted as the host-side
// library counts them (two destructor slots first). Itanium C++ ABI on x86: the pointer holds
// 1 + the byte offset of the slot.
#if defined(__x86_64__) || defined(__i386__)
inline constexpr bool kVtableSlotsReadable = true;
#else
inline constexpr bool kVtableSlotsReadable = false;
#endif
template <typename MemberFunction>
long vtableSlot(MemberFunction member) {
  static_assert(sizeof(MemberFunction) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t words[2];
  std::memcpy(words, &member, sizeof words);
  return static_cast<long>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

}  // namespace support
