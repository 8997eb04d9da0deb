#pragma once

// A growable array of trivially copyable items. A large one lives in a mapping of its own that
// grows and shrinks with mremap: its pages move instead of being copied, so that a model loaded in
// many batches never holds its entries twice nor faults its pages in again, whatever malloc's
// thresholds are (a program may raise them, and glibc raises its own after each large free), and
// room reserved but never written takes no memory. A small one lives on the heap.

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace xprs_impl {

// Blocks from this size on (glibc's own first mmap threshold) are mapped; below it the page
// rounding would weigh.
inline constexpr std::size_t kMappedArrayBytes = std::size_t{128} << 10;

// For tests of running out of memory: how many more reallocations of these arrays succeed before
// one fails as if memory ran out; negative: none fails.
inline std::atomic<long> reallocationsBeforeFailure{-1};

template <typename Item>
requires std::is_trivially_copyable_v<Item>
class PodArray {
 public:
  PodArray() = default;
  PodArray(const PodArray& other) { append(other.data_, other.size_); }
  PodArray(PodArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)),
        mapped_(std::exchange(other.mapped_, false)) {}
  PodArray& operator=(PodArray other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(mapped_, other.mapped_);
    return *this;
  }
  ~PodArray() { release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  Item* data() { return data_; }
  const Item* data() const { return data_; }
  Item& operator[](std::size_t i) { return data_[i]; }
  const Item& operator[](std::size_t i) const { return data_[i]; }
  Item& back() { return data_[size_ - 1]; }
  const Item& back() const { return data_[size_ - 1]; }
  Item* begin() { return data_; }
  Item* end() { return data_ + size_; }
  const Item* begin() const { return data_; }
  const Item* end() const { return data_ + size_; }

  // Room for count items in all, exactly.
  void reserve(std::size_t count) {
    if (count > capacity_) {
      reallocate(count);
    }
  }
  // Room for count items in all, doubling at least, as the appends make it.
  void reserveGrowing(std::size_t count) { grow(count); }
  // New items are zero; fewer items never reallocate.
  void resize(std::size_t count) {
    grow(count);
    if (count > size_) {
      std::memset(static_cast<void*>(data_ + size_), 0, (count - size_) * sizeof(Item));
    }
    size_ = count;
  }
  void append(const Item* items, std::size_t count) {
    if (count == 0) {
      return;
    }
    grow(size_ + count);
    std::memcpy(static_cast<void*>(data_ + size_), items, count * sizeof(Item));
    size_ += count;
  }
  // count copies of item.
  void append(std::size_t count, Item item) {
    grow(size_ + count);
    std::fill_n(data_ + size_, count, item);
    size_ += count;
  }
  void push_back(Item item) {
    grow(size_ + 1);
    data_[size_++] = item;
  }
  void shrink_to_fit() {
    if (capacity_ > size_) {
      reallocate(size_);
    }
  }

 private:
  // Room for count items, doubling at least: an array that grows an item or a row at a time
  // reallocates a logarithmic number of times.
  void grow(std::size_t count) {
    if (count > capacity_) {
      reallocate(std::max(count, 2 * capacity_));
    }
  }

  void reallocate(std::size_t count) {
    if (count == 0) {
      release();
      return;
    }
    if (reallocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 &&
        reallocationsBeforeFailure.fetch_sub(1) == 0) {
      throw std::bad_alloc();
    }
    if (mapped_) {
      data_ = static_cast<Item*>(remap(count));
    } else if (count * sizeof(Item) >= kMappedArrayBytes) {
      data_ = static_cast<Item*>(map(count));
      mapped_ = true;
    } else {
      data_ = static_cast<Item*>(heap(count));
    }
    capacity_ = count;
  }

  void* heap(std::size_t count) {
    void* block = std::realloc(data_, count * sizeof(Item));
    if (block == nullptr) {
      throw std::bad_alloc();
    }
    return block;
  }

  // Leaves the heap for a mapping of its own.
  void* map(std::size_t count) {
    void* block = mmap(nullptr, count * sizeof(Item), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
      throw std::bad_alloc();
    }
    if (size_ > 0) {
      std::memcpy(block, data_, size_ * sizeof(Item));
    }
    std::free(data_);
    return block;
  }

  // A mapped array stays mapped, whatever size it shrinks to.
  void* remap(std::size_t count) {
    void* block = mremap(data_, capacity_ * sizeof(Item), count * sizeof(Item), MREMAP_MAYMOVE);
    if (block == MAP_FAILED) {
      throw std::bad_alloc();
    }
    return block;
  }

  void release() {
    if (mapped_) {
      munmap(data_, capacity_ * sizeof(Item));
    } else {
      std::free(data_);
    }
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    mapped_ = false;
  }

  Item* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;  // data_ is a mapping of its own
};

}  // namespace xprs_impl
