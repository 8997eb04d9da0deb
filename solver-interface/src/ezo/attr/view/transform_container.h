/*
 * Wraps a container and runs every value through a stateless Transform. Reads pass inner values
 * through Transform::read. Writes pass outer values through Transform::write before they reach the
 * inner container. Counts, settability and item structure are forwarded unchanged. With Negate,
 * set(i, 3) stores -3 inside and get(i) returns 3 again.
 */
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "ezo/attr/abstract_container.h"
#include "ezo/attr/transform/negate.h"

namespace ezo::attr::view {

// A container whose values read and write through a transform: reads go through
// Transform::read, writes through Transform::write. Values are checked as they are, untransformed.
template <typename CT, typename Transform>
class TransformContainer : public AbstractContainer<typename CT::value_type> {
  using T = typename CT::value_type;

 public:
  using AbstractContainer<T>::get;
  using AbstractContainer<T>::set;

  explicit TransformContainer(CT container) : container_(std::move(container)) {}

  bool hasDefault() const override { return container_.hasDefault(); }
  bool isSettable() const override { return container_.isSettable(); }
  bool isResettable() const override { return container_.isResettable(); }
  bool canAddValues(int n) const override { return container_.canAddValues(n); }
  bool canAddItems(int n) const override { return container_.canAddItems(n); }
  int itemCount() const override { return container_.itemCount(); }
  int valueCount() const override { return container_.valueCount(); }
  void reset() override { container_.reset(); }

  // The default is read through the transform like any stored value, so it agrees with what get
  // returns for values equal to it.
  T getDefault() const override { return Transform::read(container_.getDefault()); }
  T get(Index i, Index pos) const override { return Transform::read(container_.get(i, pos)); }
  // The inner container fills the caller's buffer, then each element is transformed where it lies;
  // no second buffer is used.
  void get(const idx::List& list, std::span<T> values, Index pos) const override {
    container_.get(list, values, pos);
    readInPlace(values);
  }
  void get(std::span<T> values, Index pos) const override {
    container_.get(values, pos);
    readInPlace(values);
  }
  void set(Index i, const T& value, Index pos) override {
    container_.set(i, Transform::write(value), pos);
  }
  // The caller's values are const, so the transformed values go into a fresh vector of the same
  // length, and only that vector reaches the inner container.
  void set(const idx::List& list, std::span<const T> values, Index pos) override {
    const std::vector<T> written = writeCopy(values);
    container_.set(list, std::span<const T>(written), pos);
  }
  void set(std::span<const T> values, Index pos) override {
    const std::vector<T> written = writeCopy(values);
    container_.set(std::span<const T>(written), pos);
  }
  // The value for the new items is written through the transform too, so a later get reads it back
  // as it was given here.
  void itemAdd(Index n, const T& value) override { container_.itemAdd(n, Transform::write(value)); }

 private:
  static void readInPlace(std::span<T> values) {
    for (T& value : values) {
      value = Transform::read(value);
    }
  }
  // Keeps order and length: element k of the result is Transform::write of element k of values.
  static std::vector<T> writeCopy(std::span<const T> values) {
    std::vector<T> written;
    written.reserve(values.size());
    for (const T& value : values) {
      written.push_back(Transform::write(value));
    }
    return written;
  }

  CT container_;
};

}  // namespace ezo::attr::view
