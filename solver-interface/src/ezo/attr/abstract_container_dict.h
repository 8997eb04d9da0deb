#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ezo/attr/container.h"
#include "ezo/idx/list.h"

namespace ezo::attr {

// A dictionary of containers by numeric id (and by name where names are kept). A container
// comes back as a variant: a BaseContainer whose tag names the value type, tag 0 when absent.
// The order of the virtual operations is shared with the host-side library and must not change.
class AbstractContainerDict {
 public:
  virtual ~AbstractContainerDict() = default;

  virtual int size() const = 0;
  virtual idx::List ids() const = 0;
  // None when names are not kept.
  virtual std::optional<std::string> name(int id) const = 0;
  virtual std::optional<int> id(std::string_view name) const = 0;
  virtual bool has(int id) const = 0;
  virtual bool has(std::string_view name) const = 0;
  virtual BaseContainer container(int id) const = 0;
  virtual BaseContainer container(std::string_view name) const = 0;
};

}  // namespace ezo::attr
