// The host program's heap: glibc's thresholds stay adaptive and start above a small MIP's
// per-node arrays.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>

#include "heap_settings.h"

namespace {

constexpr std::size_t kKiB = 1024;

// Whether a block of this size, allocated now, is mapped on its own rather than carved from the
// heap.
bool mappedOnItsOwn(std::size_t size) {
  const std::size_t mappedBefore = mallinfo2().hblkhd;
  void* volatile block = std::malloc(size);
  const bool mapped = mallinfo2().hblkhd > mappedBefore;
  std::free(block);
  return mapped;
}

TEST(HostHeap, BlocksBelowTheStartThresholdComeFromTheHeapAndTheThresholdStillAdapts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers replace glibc's allocator";
#endif
  host::prepareHeap();
  // Above glibc's 128 KiB start, below the start the program gives it.
  EXPECT_FALSE(mappedOnItsOwn(512 * kKiB));
  // Freeing a larger mapped block raises the threshold to its size: a fixed threshold (any
  // mallopt setting) would map the next one again.
  const std::size_t large = 24 * kKiB * kKiB;  // glibc adapts up to 32 MiB
  ASSERT_TRUE(mappedOnItsOwn(large));
  EXPECT_FALSE(mappedOnItsOwn(large / 2));
}

}  // namespace
