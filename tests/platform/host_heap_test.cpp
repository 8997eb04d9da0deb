// The host program's heap: blocks up to the size of a large model's arrays come from the heap, and
// room freed at its top is kept for the next copy of the model.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "heap_settings.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Whether a block of this size, allocated now, is mapped on its own rather than carved from the
// heap.
bool mappedOnItsOwn(std::size_t size) {
  const std::size_t mappedBefore = mallinfo2().hblkhd;
  void* volatile block = std::malloc(size);
  const bool mapped = mallinfo2().hblkhd > mappedBefore;
  std::free(block);
  return mapped;
}

class HostHeap : public testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers replace glibc's allocator";
#endif
    host::prepareHeap();
  }
};

TEST_F(HostHeap, ModelSizedBlocksComeFromTheHeapAndLargerOnesAreMapped) {
  // glibc's default would map every block from 128 KiB up, and map each again after its free.
  for (const std::size_t size : {kMiB / 2, 4 * kMiB, 24 * kMiB}) {
    EXPECT_FALSE(mappedOnItsOwn(size)) << size;
    EXPECT_FALSE(mappedOnItsOwn(size)) << size << ", again";
  }
  EXPECT_TRUE(mappedOnItsOwn(48 * kMiB));
}

TEST_F(HostHeap, RoomFreedAtTheTopIsKeptForTheNextBlock) {
  // A touched block freed: the heap keeps its room, so the next block of the same size takes the
  // same pages instead of growing the heap or mapping new ones that fault in again.
  const std::size_t mappedBefore = mallinfo2().hblkhd;
  void* volatile first = std::malloc(16 * kMiB);
  std::memset(first, 1, 16 * kMiB);
  std::free(first);
  const std::size_t kept = mallinfo2().arena;
  EXPECT_GE(kept, 16 * kMiB);
  void* volatile second = std::malloc(16 * kMiB);
  EXPECT_EQ(mallinfo2().arena, kept);
  EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
  std::free(second);
}

}  // namespace
