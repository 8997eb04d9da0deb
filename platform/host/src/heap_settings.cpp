// The host program's heap: which blocks are mapped on their own and how much freed room it keeps.

#include "heap_settings.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>

namespace host {

namespace {

// Blocks from this size up are mapped on their own and go back to the system when freed. A solver
// takes such blocks a few times a solve, for a model of several hundred thousand columns or a few
// million entries (Clp's presolve, with room it never touches); on the heap their untouched room
// would take pages freed before, which stay resident. The factorisation's areas, taken again at
// every refactorisation, and the presolve's blocks that it fills stay below it for an LP of a
// million entries: mapped, they would fault in anew each time.
constexpr std::size_t kMmapThreshold = std::size_t{18} << 20;
// The most glibc takes. While the model is read every block is filled as it arrives, and the
// reader's arrays, freed once the solver holds the model, leave their pages to the copies that
// follow.
constexpr std::size_t kMostMmapThreshold = std::size_t{32} << 20;
// Room enough for the work arrays of a small model's refactorisation or of a MIP's node.
constexpr std::size_t kLeastRoomKept = std::size_t{2} << 20;
// glibc takes the room as an int; beyond this no model is solved on a machine of this kind.
constexpr std::size_t kMostRoomKept = std::size_t{1} << 30;

// Room the size of a model the machine can hold a few copies of, and no more.
std::size_t roomCeiling() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) {
    return kMostRoomKept;
  }
  const std::size_t memory = static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
  return std::clamp(memory / 8, kLeastRoomKept, kMostRoomKept);
}

// The heap grows by room of this size and keeps what is freed at its top up to trimFactor times
// it: trimmed, it is trimmed down to the room.
void keepFreedRoom(std::size_t bytes, std::size_t trimFactor) {
  const std::size_t room = std::clamp(bytes, kLeastRoomKept, roomCeiling());
  mallopt(M_TOP_PAD, static_cast<int>(room));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min(room * trimFactor, kMostRoomKept)));
}

}  // namespace

// The model passes through several copies on its way to the solver (the reader's, the host's,
// the batches, the optimiser's, the solver's), each freed once the next one holds it, and the
// solver allocates and frees its work arrays at every refactorisation, a MIP's at every node.
// glibc's defaults map every block from 128 KiB up on its own, and hand freed room at the top of
// the heap back to the system, so each copy and each set of work arrays faults in anew: about
// half again clp's page faults on a large LP, most of the time spent in the kernel. Here blocks
// below the mmap threshold come from the heap, which grows by a pad of untouched room (costing no
// memory) and keeps the room freed at its top up to that pad. Setting these values turns off
// glibc's adaptive thresholds.
void prepareHeap() {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMostMmapThreshold));
  keepFreedRoom(kLeastRoomKept, 1);
}

std::size_t entryValuesBytes(const kelRec& model) {
  return model.rowEntries.columns.size() * sizeof(double);
}

std::size_t solverCopyBytes(const kelRec& model) {
  const std::size_t entries = model.rowEntries.columns.size();
  return entries * (sizeof(double) + sizeof(int)) + model.columns.size() * 3 * sizeof(double) +
         model.rows.size() * 2 * sizeof(double);
}

// Room for one copy of the model lets each copy take the pages the one before gave up, and the
// solver's work arrays, smaller than the model, take theirs again at every refactorisation. More
// would stay resident beside the solver's work and raise a small model's peak for nothing; less,
// on a model whose copies outgrow the mmap threshold, trims the heap and grows it again for every
// copy and every refactorisation: the copies are made of many blocks, each below the threshold.
// Work arrays larger than a copy, taken and freed again and again (Clp's idiot crash takes eleven
// numbers a column at each of its passes, where it runs), keep their pages too: the heap is
// trimmed only once four copies lie free at its top, and then down to one. On an assignment LP
// of 400 x 400 whose crash runs, that is clp's page faults instead of 3.8 times them; the ranged
// transportation LP of 1M peaks 4 % higher.
//
// The copies' largest arrays, the entries' values, come from the heap too: beyond the mmap
// threshold each copy's would be mapped anew and fault in page by page (a model of a few million
// entries in few columns, whose values take 24 MB). The threshold stays where the presolve's
// large blocks of a model of many columns are mapped.
void fitHeapToModel(std::size_t modelBytes, std::size_t valuesBytes) {
  constexpr std::size_t kMargin = std::size_t{1} << 20;
  mallopt(M_MMAP_THRESHOLD,
          static_cast<int>(std::clamp(valuesBytes + kMargin, kMmapThreshold, kMostMmapThreshold)));
  constexpr std::size_t kCopiesFreeBeforeTrim = 4;
  keepFreedRoom(modelBytes, kCopiesFreeBeforeTrim);
}

}  // namespace host
