#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ezo/attr/item.h"
#include "ezo/idx/list.h"

namespace ezo::attr {

// A dictionary of items by numeric id and by name (an attribute set). The order of the virtual
// operations is shared with the host-side library and must not change.
class AbstractItemDict {
 public:
  virtual ~AbstractItemDict() = default;

  virtual int size() const = 0;
  virtual idx::List ids() const = 0;
  // None when names are not kept or the id is absent.
  virtual std::optional<std::string> name(int id) const = 0;
  virtual std::optional<int> id(std::string_view name) const = 0;
  virtual bool has(int id) const = 0;
  virtual bool has(std::string_view name) const = 0;
  // An empty handle when there is no such item.
  virtual BaseItem item(int id) const = 0;
  virtual BaseItem item(std::string_view name) const = 0;
};

}  // namespace ezo::attr
