#pragma once

#include <utility>

namespace ezo {

// A pointer that may own its target. Move-only; an owning view deletes its target when destroyed.
template <typename T>
class View {
 public:
  View() noexcept = default;
  View(T* target, bool owned) noexcept : target_(target), owned_(owned) {}
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  View(View&& other) noexcept
      : target_(std::exchange(other.target_, nullptr)),
        owned_(std::exchange(other.owned_, false)) {}
  View& operator=(View&& other) noexcept {
    if (this != &other) {
      release();
      target_ = std::exchange(other.target_, nullptr);
      owned_ = std::exchange(other.owned_, false);
    }
    return *this;
  }
  ~View() { release(); }

  // A view that owns a new heap object.
  template <typename... Args>
  static View owning(Args&&... args) {
    return View(new T(std::forward<Args>(args)...), true);
  }
  // A view that only refers to an object that lives elsewhere.
  static View borrowed(T* target) noexcept { return View(target, false); }

  T* get() const noexcept { return target_; }
  bool owned() const noexcept { return owned_; }
  explicit operator bool() const noexcept { return target_ != nullptr; }
  T& operator*() const noexcept { return *target_; }
  T* operator->() const noexcept { return target_; }

 private:
  void release() noexcept {
    if (owned_ && target_ != nullptr) {
// GCC cannot always see that a view of a stack object is not owned and warns after inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
      delete target_;
#pragma GCC diagnostic pop
    }
    target_ = nullptr;
    owned_ = false;
  }

  T* target_ = nullptr;
  bool owned_ = false;
};

}  // namespace ezo
