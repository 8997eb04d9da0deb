/*
 * Replaces global operator new and delete so that a FailingAllocation can make one chosen
 * allocation of its thread throw std::bad_alloc: its constructor arms a per-thread countdown that
 * allocate decrements, its destructor disarms it, and failed() reads the flag set when it fires.
 * Nothrow forms return nullptr instead; every delete frees with std::free to match std::malloc.
 */
#include "failing_allocation.h"

#include <cstdlib>
#include <new>

namespace store_allocation {
namespace {

// Allocations of this thread still to pass before one fails; negative: none fails.
thread_local long allocationsBeforeFailure = -1;
thread_local bool failureCame = false;

void* allocate(std::size_t size) {
  // For nth 3 the counter starts at 2; the third allocation sees 0, throws and leaves -1, so only
  // it fails.
  if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0) {
    failureCame = true;
    throw std::bad_alloc();
  }
  // Size 0 asks malloc for 1 byte, so a zero-size new still gets a non-null block.
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

}  // namespace

FailingAllocation::FailingAllocation(long nth) {
  failureCame = false;
  allocationsBeforeFailure = nth - 1;
}

FailingAllocation::~FailingAllocation() {
  allocationsBeforeFailure = -1;
}

bool FailingAllocation::failed() const {
  return failureCame;
}

}  // namespace store_allocation

void* operator new(std::size_t size) {
  return store_allocation::allocate(size);
}

void* operator new[](std::size_t size) {
  return store_allocation::allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return store_allocation::allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return store_allocation::allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete[](void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
