#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ezo/attr/abstract_item_dict.h"
#include "ezo/types.h"

namespace dvn {

class Data;

// The "dvn" attribute set: every catalogue option by id or by name (without regard to case). The
// id says where the option lives, so items are built from the decoded id, not from the catalogue:
// a well-formed id that the catalogue lacks still yields an item. Names need no problem state;
// items answer empty once the problem state is gone.
class SolverAttribs : public ezo::attr::AbstractItemDict {
 public:
  // A non-null context (the callback context the set was asked in) makes problem controls act on
  // the callback view; it is only tested for null.
  SolverAttribs(std::weak_ptr<Data> data, const ezo::Id* context);
  ~SolverAttribs() override;

  int size() const override;
  ezo::idx::List ids() const override;
  // The name as the catalogue writes it.
  std::optional<std::string> name(int id) const override;
  std::optional<int> id(std::string_view name) const override;
  bool has(int id) const override;
  bool has(std::string_view name) const override;
  ezo::attr::BaseItem item(int id) const override;
  ezo::attr::BaseItem item(std::string_view name) const override;

 private:
  std::weak_ptr<Data> data_;
  const ezo::Id* context_;
};

}  // namespace dvn
