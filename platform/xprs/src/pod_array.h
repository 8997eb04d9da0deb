#pragma once

// A growable array of trivially copyable items held with malloc and realloc. Growing or shrinking
// a large one moves its pages (glibc remaps a mapped block) instead of copying them into a new
// block beside the old one, so that a model loaded in many batches never holds its entries twice.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace xprs_impl {

template <typename Item>
requires std::is_trivially_copyable_v<Item>
class PodArray {
 public:
  PodArray() = default;
  PodArray(const PodArray& other) { append(other.data_, other.size_); }
  PodArray(PodArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PodArray& operator=(PodArray other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~PodArray() { std::free(data_); }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  Item* data() { return data_; }
  const Item* data() const { return data_; }
  Item& operator[](std::size_t i) { return data_[i]; }
  const Item& operator[](std::size_t i) const { return data_[i]; }

  void reserve(std::size_t count) {
    if (count > capacity_) {
      reallocate(count);
    }
  }
  // New items are zero.
  void resize(std::size_t count) {
    reserve(count);
    if (count > size_) {
      std::memset(static_cast<void*>(data_ + size_), 0, (count - size_) * sizeof(Item));
    }
    size_ = count;
  }
  void append(const Item* items, std::size_t count) {
    if (count == 0) {
      return;
    }
    reserve(size_ + count);
    std::memcpy(static_cast<void*>(data_ + size_), items, count * sizeof(Item));
    size_ += count;
  }
  void push_back(Item item) {
    reserve(size_ + 1);
    data_[size_++] = item;
  }
  void shrink_to_fit() {
    if (capacity_ > size_) {
      reallocate(size_);
    }
  }

 private:
  void reallocate(std::size_t count) {
    if (count == 0) {
      std::free(data_);
      data_ = nullptr;
      capacity_ = 0;
      return;
    }
    void* moved = std::realloc(data_, count * sizeof(Item));
    if (moved == nullptr) {
      throw std::bad_alloc();
    }
    data_ = static_cast<Item*>(moved);
    capacity_ = count;
  }

  Item* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace xprs_impl
