#include "heap_settings.h"

#include <cstddef>
#include <cstdlib>

namespace host {

// glibc maps blocks at or above its mmap threshold (128 KiB at start) and hands the top of the
// heap back once more than its trim threshold (128 KiB) of it is free. Both adapt: freeing a
// mapped block raises the mmap threshold to that block's size and the trim threshold to twice
// that, so that arrays a program allocates and frees again and again stay in the heap instead of
// being mapped, or trimmed and regrown, every time. Setting either threshold with mallopt turns
// this off: fixed at 128 KiB, the solver's large work arrays are mapped and unmapped at every
// refactorisation (four times clp's page faults on a large LP). Left alone, a small MIP never
// frees a mapped block, so the top of the heap is trimmed and regrown at every node of the search
// (thousands of brk calls). One mapped block freed at start gives both thresholds a start above a
// small MIP's per-node arrays and leaves them adaptive.
void prepareHeap() {
  constexpr std::size_t kStartMmapThreshold = std::size_t{1} << 20;
  // Through a volatile pointer: the pair must not be optimised away.
  void* volatile block = std::malloc(kStartMmapThreshold);
  std::free(block);
}

}  // namespace host
