#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ezo/opt/lib/abstract_item_dict.h"

namespace dvn {

class XpressProbInterface;

// The "ezo:solver" attribute set: the framework's generic solver attributes (ids 0 to 14) mapped
// onto the problem name, the solution status and optimiser controls and attributes. Served by id
// only; ids 1, 10 and 14 have no item here.
class EZOSolverAttribs : public ezo::opt::lib::solver::AbstractItemDict {
 public:
  // target: the problem, or the callback view when the set is asked from inside a callback.
  explicit EZOSolverAttribs(std::weak_ptr<XpressProbInterface> target);
  ~EZOSolverAttribs() override;

  int size() const override;
  ezo::idx::List ids() const override;
  std::optional<std::string> name(int id) const override;
  std::optional<int> id(std::string_view name) const override;
  bool has(int id) const override;
  bool has(std::string_view name) const override;
  // A new item on every call, bound to the target even once it has gone.
  ezo::attr::BaseItem item(int id) const override;
  ezo::attr::BaseItem item(std::string_view name) const override;

 private:
  std::weak_ptr<XpressProbInterface> target_;
};

}  // namespace dvn
