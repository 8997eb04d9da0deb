#include "heap_settings.h"

#include <malloc.h>

#include <cstddef>

namespace host {

// The model passes through several copies on its way to the solver (the reader's, the host's,
// the batches, the optimiser's, the solver's), each freed once the next one holds it, and the
// solver allocates and frees large work arrays at every refactorisation. glibc serves a block from
// the top of its heap when there is room there; otherwise it maps a block of its own (at or above
// its mmap threshold) or grows the heap, and it hands the top back to the system once it is free.
// Either way the next copy's pages are new ones, and each of them faults: about half again clp's
// page faults on a large LP, most of the time spent in the kernel. Keeping a pad of free room at
// the top lets each copy take the pages the one before it gave up. Room that is never touched
// costs no memory, and room given up stays at most the pad. Blocks below the mmap threshold come
// from the heap too, so that the solver's work arrays are not mapped again at every
// refactorisation; above it, a block is the model itself and goes back to the system when freed.
// Setting either value turns off glibc's adaptive thresholds, which is why both are set.
void prepareHeap() {
  constexpr int kTopPad = 32 << 20;
  constexpr int kMmapThreshold = 32 << 20;
  mallopt(M_TOP_PAD, kTopPad);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

}  // namespace host
