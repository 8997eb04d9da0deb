#pragma once

#include <algorithm>
#include <optional>
#include <utility>

#include "ezo/attr/abstract_info.h"
#include "ezo/attr/abstract_item.h"
#include "ezo/attr/item.h"
#include "ezo/exception.h"

namespace ezo::attr::view {

// An item combined with the metadata of its option: settability, value limit, default and
// clamping come from the info, the values from the item. set() does not consult the info;
// whoever sets a value asks isSettable() and clampValue() first.
template <typename IT>
class WithInfoItem : public AbstractItem<typename IT::value_type> {
 public:
  using T = typename IT::value_type;
  using InfoView = View<const AbstractInfo<T>>;

  WithInfoItem(IT item, InfoView info) : item_(std::move(item)), info_(std::move(info)) {
    if (!info_) {
      throw CheckException(notNullCheckMessage("info"), kCheckNotNull);
    }
  }

  bool hasDefault() const override { return info_->hasDefault(); }
  bool isSettable() const override { return info_->sSet() && item_.isSettable(); }
  bool isResettable() const override { return item_.isResettable(); }
  bool canAddValues(int n) const override {
    // Counted in 64 bits: a limit near INT_MAX must not overflow the sum.
    const long long wanted = static_cast<long long>(item_.valueCount()) + std::max(n, 0);
    if (wanted > info_->nMax()) {
      return false;
    }
    return item_.canAddValues(n);
  }
  int valueCount() const override { return item_.valueCount(); }
  void reset() override { item_.reset(); }

  std::optional<T> clampValue(const T& value) const override {
    const std::optional<T> clamped = info_->clampValue(value);
    if (!clamped) {
      return std::nullopt;
    }
    return item_.clampValue(*clamped);
  }
  T getDefault() const override { return info_->getDefault(); }
  T get(Index i) const override { return item_.get(i); }
  View<const T> view(Index i) const override { return item_.view(i); }
  void set(const T& value, Index i) override { item_.set(value, i); }

  const AbstractInfo<T>& info() const noexcept { return *info_; }

 private:
  IT item_;
  InfoView info_;
};

}  // namespace ezo::attr::view
