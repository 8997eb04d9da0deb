#pragma once

#include <optional>
#include <string>

#include "ezo/attr/abstract_doc.h"
#include "ezo/types.h"
#include "ezo/view.h"

namespace ezo::attr {

// Metadata of one option, independent of its value type. The order of the virtual operations
// is shared with the host-side library: do not reorder or add any.
class AbstractBaseInfo {
 public:
  virtual ~AbstractBaseInfo() = default;

  virtual ValueType type() const = 0;
  // Non-owning view of the name; null when the name is empty.
  virtual View<const std::string> name() const = 0;
  virtual std::optional<int> ref() const = 0;
  // The largest number of values an item of this option may hold.
  virtual int nMax() const = 0;
  virtual bool hasDefault() const = 0;
  // Whether the option may be set.
  virtual bool sSet() const = 0;
  // Non-owning view of the documentation; null when there is none.
  virtual View<const AbstractDoc> doc() const = 0;
};

// Metadata of an option with values of type T.
template <typename T>
class AbstractInfo : public AbstractBaseInfo {
 public:
  // Throws ezo::attr::Exception "Attribute default not supported" without a default.
  virtual T getDefault() const = 0;
  // The value as this info would store it; empty when the value is not supported.
  virtual std::optional<T> clampValue(const T& value) const = 0;

  bool supportsValue(const T& value) const { return clampValue(value).has_value(); }
};

}  // namespace ezo::attr
