#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace ezo::math {

// One word and a tag: no elements (tag 0), one element held in the word (tag 1), a vector owned
// elsewhere (tag 2) or a heap vector owned by this storage (tag 3; every tag above 2 owns).
// Move-only, so an owned vector is freed exactly once.
template <typename T>
class ArrayStorage {
  static_assert(sizeof(T) <= sizeof(void*), "the element must fit into the word");

 public:
  enum Tag : std::uint8_t { kNone = 0, kSingle = 1, kBorrowed = 2, kOwned = 3 };

  ArrayStorage() noexcept : borrowed_(nullptr) {}
  static ArrayStorage single(T value) noexcept {
    ArrayStorage storage;
    storage.single_ = value;
    storage.tag_ = kSingle;
    return storage;
  }
  // The vector must outlive the storage; a null pointer gives no elements.
  static ArrayStorage borrowed(const std::vector<T>* values) noexcept {
    ArrayStorage storage;
    storage.borrowed_ = values;
    storage.tag_ = values == nullptr ? kNone : kBorrowed;
    return storage;
  }
  static ArrayStorage owned(std::vector<T> values) {
    ArrayStorage storage;
    storage.owned_ = new std::vector<T>(std::move(values));
    storage.tag_ = kOwned;
    return storage;
  }

  ArrayStorage(const ArrayStorage&) = delete;
  ArrayStorage& operator=(const ArrayStorage&) = delete;
  ArrayStorage(ArrayStorage&& other) noexcept : borrowed_(nullptr) { take(other); }
  ArrayStorage& operator=(ArrayStorage&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~ArrayStorage() { release(); }

  std::uint8_t tag() const noexcept { return tag_; }
  std::size_t size() const noexcept { return elements().size(); }
  bool empty() const noexcept { return size() == 0; }
  const T& operator[](std::size_t i) const noexcept { return elements()[i]; }
  std::span<const T> elements() const noexcept {
    switch (tag_) {
      case kNone:
        return {};
      case kSingle:
        return {&single_, 1};
      case kBorrowed:
        return *borrowed_;
      default:
        return *owned_;
    }
  }

 private:
  void take(ArrayStorage& other) noexcept {
    tag_ = std::exchange(other.tag_, kNone);
    switch (tag_) {
      case kNone:
        break;
      case kSingle:
        single_ = other.single_;
        break;
      case kBorrowed:
        borrowed_ = other.borrowed_;
        break;
      default:
        owned_ = std::exchange(other.owned_, nullptr);
        break;
    }
    other.borrowed_ = nullptr;
  }
  void release() noexcept {
    if (tag_ > kBorrowed) {
      delete owned_;
    }
    tag_ = kNone;
    borrowed_ = nullptr;
  }

  union {
    T single_;
    const std::vector<T>* borrowed_;
    std::vector<T>* owned_;
  };
  std::uint8_t tag_ = kNone;
};

}  // namespace ezo::math
