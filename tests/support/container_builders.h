#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "ezo/attr/abstract_container.h"
#include "ezo/attr/lib/abstract_range_only_container.h"
#include "ezo/idx/lib/asc_list.h"
#include "ezo/idx/lib/list.h"
#include "ezo/idx/lib/range.h"
#include "ezo/idx/list.h"

namespace support {

// Index lists of each kind.
inline ezo::idx::List rangeList(ezo::Index start, ezo::Index count) {
  return ezo::idx::List(std::make_shared<ezo::idx::lib::Range>(start, count));
}
inline ezo::idx::List unorderedList(std::vector<int> values) {
  return ezo::idx::List(std::make_shared<ezo::idx::lib::List>(std::move(values)));
}
// Kind 2 as soon as the indices leave a contiguous run.
inline ezo::idx::List ascendingList(const std::vector<int>& values) {
  auto list = std::make_shared<ezo::idx::lib::AscList>();
  for (int v : values) {
    list->add(ezo::idx::lib::Range(v, 1));
  }
  return ezo::idx::List(list);
}

// A writable container over table[pos][item] that keeps only the per-value operations, so every
// list, all-items and copy operation runs through the defaults. It records the item index of
// every single read and write and can be told to fail on the read or write of one item.
template <typename T>
class TableContainer : public ezo::attr::AbstractContainer<T> {
 public:
  using ezo::attr::AbstractContainer<T>::get;
  using ezo::attr::AbstractContainer<T>::set;

  TableContainer(int items, int positions, T fill = T{})
      : table(static_cast<std::size_t>(positions),
              std::vector<T>(static_cast<std::size_t>(items), fill)),
        items_(items) {}

  bool hasDefault() const override { return false; }
  bool isSettable() const override { return true; }
  bool isResettable() const override { return false; }
  bool canAddValues(int n) const override { return n == 0; }
  bool canAddItems(int n) const override { return n == 0; }
  int itemCount() const override { return items_; }
  int valueCount() const override { return static_cast<int>(table.size()); }

  T get(ezo::Index i, ezo::Index pos) const override {
    if (failOnReadOf == i) {
      throw std::runtime_error("read refused");
    }
    reads.push_back(i);
    return cell(i, pos);
  }
  void set(ezo::Index i, const T& value, ezo::Index pos) override {
    if (failOnWriteOf == i) {
      throw std::runtime_error("write refused");
    }
    writes.push_back({i, pos});
    cell(i, pos) = value;
  }

  struct Write {
    ezo::Index item;
    ezo::Index pos;
    friend bool operator==(const Write&, const Write&) = default;
  };

  std::vector<std::vector<T>> table;
  mutable std::vector<ezo::Index> reads;
  std::vector<Write> writes;
  std::optional<ezo::Index> failOnReadOf;
  std::optional<ezo::Index> failOnWriteOf;

 private:
  const T& cell(ezo::Index i, ezo::Index pos) const {
    return table.at(static_cast<std::size_t>(pos)).at(static_cast<std::size_t>(i));
  }
  T& cell(ezo::Index i, ezo::Index pos) {
    return table.at(static_cast<std::size_t>(pos)).at(static_cast<std::size_t>(i));
  }

  int items_;
};

// One range request as a range-only container saw it.
struct RangeRequest {
  ezo::Index start;
  ezo::Index count;
  std::size_t spanSize;
  friend bool operator==(const RangeRequest&, const RangeRequest&) = default;
};

// A range-only container over a vector of values that records every range request. Requests
// whose span does not match the range fail the test double loudly instead of overrunning.
class RecordingRangeContainer : public ezo::attr::lib::AbstractRangeOnlyContainer<double> {
 public:
  using ezo::attr::lib::AbstractRangeOnlyContainer<double>::get;
  using ezo::attr::lib::AbstractRangeOnlyContainer<double>::set;

  explicit RecordingRangeContainer(std::vector<double> values, bool writable = true)
      : values(std::move(values)), writable_(writable) {}

  bool hasDefault() const override { return false; }
  bool isSettable() const override { return writable_; }
  bool isResettable() const override { return false; }
  bool canAddValues(int n) const override { return n == 0; }
  bool canAddItems(int n) const override { return n == 0; }
  int itemCount() const override {
    return itemCountOverride.value_or(static_cast<int>(values.size()));
  }
  int valueCount() const override { return 1; }

  void get(const ezo::idx::lib::Range& range, std::span<double> out, ezo::Index) const override {
    reads.push_back({range.start, range.count, out.size()});
    requireMatchingSpan(range, out.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
      out[k] = values.at(static_cast<std::size_t>(range.start) + k);
    }
  }
  void set(const ezo::idx::lib::Range& range, std::span<const double> in, ezo::Index pos) override {
    if (!writable_) {
      AbstractRangeOnlyContainer<double>::set(range, in, pos);
      return;
    }
    writes.push_back({range.start, range.count, in.size()});
    requireMatchingSpan(range, in.size());
    for (std::size_t k = 0; k < in.size(); ++k) {
      values.at(static_cast<std::size_t>(range.start) + k) = in[k];
    }
  }

  std::vector<double> values;
  std::optional<int> itemCountOverride;
  mutable std::vector<RangeRequest> reads;
  std::vector<RangeRequest> writes;

 private:
  static void requireMatchingSpan(const ezo::idx::lib::Range& range, std::size_t spanSize) {
    if (spanSize != static_cast<std::size_t>(range.count)) {
      throw std::logic_error("range request with a span of another length");
    }
  }

  bool writable_;
};

}  // namespace support
