// The host program's heap: blocks up to the size of a large model's arrays come from the heap, and
// room freed at its top is kept up to one copy of the model, whatever the model's size.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "heap_settings.h"
#include "support/host_rows.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Whether a block of this size, allocated now, is mapped on its own rather than carved from the
// heap; a block that fits in free room kept at the heap's top comes from there whatever its size,
// so that room goes back first.
bool mappedOnItsOwn(std::size_t size) {
  malloc_trim(0);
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

TEST_F(HostHeap, WhileTheModelIsReadBlocksUpToGlibcsMostComeFromTheHeap) {
  // glibc's default would map every block from 128 KiB up, and map each again after its free.
  for (const std::size_t size : {kMiB / 2, 4 * kMiB, 16 * kMiB, 24 * kMiB}) {
    EXPECT_FALSE(mappedOnItsOwn(size)) << size;
    EXPECT_FALSE(mappedOnItsOwn(size)) << size << ", again";
  }
  EXPECT_TRUE(mappedOnItsOwn(48 * kMiB));
}

struct ThresholdCase {
  std::size_t valuesBytes;  // one array of the model's entries' values
  std::size_t largestFromHeap;
  std::size_t smallestMapped;
};

// Once the model is read, blocks beyond the presolve's are mapped on their own unless an array of
// the model's values is as large: the copies of the model's values take each other's pages.
TEST_F(HostHeap, ModelSizedBlocksComeFromTheHeapAndLargerOnesAreMapped) {
  const std::vector<ThresholdCase> cases = {
      {0, 16 * kMiB, 20 * kMiB},
      {8 * kMiB, 16 * kMiB, 20 * kMiB},
      {24 * kMiB, 24 * kMiB, 27 * kMiB},  // 3 million entries
      {200 * kMiB, 31 * kMiB, 33 * kMiB},
  };
  for (const ThresholdCase& c : cases) {
    host::fitHeapToModel(8 * kMiB, c.valuesBytes);
    EXPECT_FALSE(mappedOnItsOwn(c.largestFromHeap)) << c.valuesBytes;
    EXPECT_TRUE(mappedOnItsOwn(c.smallestMapped)) << c.valuesBytes;
  }
}

std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A copy of a model is many blocks, each below the mmap threshold.
constexpr std::size_t kPiece = 16 * kMiB;

// Blocks of this size in all.
std::vector<void*> allocate(std::size_t size) {
  // The list is made first, so that it lies below the blocks and never keeps them from the top.
  std::vector<void*> blocks;
  blocks.reserve(size / kPiece + 1);
  for (std::size_t left = size; left > 0; left -= std::min(left, kPiece)) {
    blocks.push_back(std::malloc(std::min(left, kPiece)));
  }
  return blocks;
}

void freeAll(const std::vector<void*>& blocks) {
  for (void* block : blocks) {
    std::free(block);
  }
}

// Allocates blocks of this size in all, touches them and frees them.
void useAndFree(std::size_t size) {
  const std::vector<void*> blocks = allocate(size);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    std::memset(blocks[k], 1, std::min(size - k * kPiece, kPiece));
  }
  freeAll(blocks);
}

struct RoomCase {
  std::size_t modelBytes;
  std::size_t room;        // what the heap keeps for this model
  std::size_t workBlock;   // freed, its room is taken again
  std::size_t modelBlock;  // freed, all but the room goes back
};

TEST_F(HostHeap, RoomFreedAtTheTopIsKeptUpToFourCopiesOfTheModelAndTrimmedToOne) {
  const std::vector<RoomCase> cases = {
      {0, 2 * kMiB, kMiB, 12 * kMiB},  // a MIP's or a tiny model's work arrays
      {8 * kMiB, 8 * kMiB, 6 * kMiB, 40 * kMiB},
      // Work arrays three times the model's copy, taken at every pass of a crash.
      {8 * kMiB, 8 * kMiB, 24 * kMiB, 0},
      // A copy beyond the mmap threshold in blocks below it: the room follows the model.
      {96 * kMiB, 96 * kMiB, 72 * kMiB, 0},
  };
  for (const RoomCase& c : cases) {
    host::fitHeapToModel(c.modelBytes);
    // The next block takes the same pages instead of growing the heap or mapping new ones that
    // fault in again.
    useAndFree(c.workBlock);
    const std::size_t kept = mallinfo2().arena;
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    const std::vector<void*> next = allocate(c.workBlock);
    EXPECT_EQ(mallinfo2().arena, kept) << c.modelBytes << " " << c.workBlock;
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << c.modelBytes << " " << c.workBlock;
    freeAll(next);
    if (c.modelBlock > 0) {
      // More than four copies freed at once do not stay resident beside the solver's work.
      const std::size_t before = residentBytes();
      useAndFree(c.modelBlock);
      EXPECT_LT(residentBytes(), before + c.room + kMiB) << c.modelBytes;
    }
  }
}

TEST(HostHeapModel, ACopyCountsTheEntriesWithTheirColumnsTheColumnsBoundsAndCostsAndTheRowsBounds) {
  kelRec model;
  model.columns.resize(3);
  setRows(model, {{"", kelRec::RowSense::kLessEqual, 0, 0, {0, 1}, {1.0, 2.0}},
                  {"", kelRec::RowSense::kLessEqual, 0, 0, {2}, {3.0}}});
  EXPECT_EQ(host::solverCopyBytes(model), 3 * 12 + 3 * 24 + 2 * 16);
  EXPECT_EQ(host::entryValuesBytes(model), 3 * 8);
}

}  // namespace
