#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "ezo/attr/abstract_item.h"
#include "ezo/types.h"

namespace dvn {

// The link's own options. Each item holds at most one value set by the host and takes its name,
// id, settability, value limit, default and bounds from the option's catalogue row.
class LinkAttribs {
 public:
  using IntOption = std::shared_ptr<ezo::attr::AbstractItem<int>>;
  using StringOption = std::shared_ptr<ezo::attr::AbstractItem<std::string>>;

  // Every option starts without a value.
  LinkAttribs();

  // Drops every value, so that every option falls back to its default.
  void reset();

  // The members in option order, for lookups by position.
  static constexpr std::size_t kIntOptionCount = 11;
  static constexpr std::size_t kStringOptionCount = 2;
  static const std::array<IntOption LinkAttribs::*, kIntOptionCount> kIntOptions;
  static const std::array<StringOption LinkAttribs::*, kStringOptionCount> kStringOptions;

  IntOption advbasis;              // load the host's basis statuses
  IntOption loadmipsol;            // pass the initial values as a starting solution
  IntOption rerun;                 // re-solve without presolve
  IntOption savefile;              // save the problem before optimising
  IntOption solnpoolcapacity;      // attach the solution pool when above 1
  IntOption solnpoolcullrounds;    // limit of culling rounds while enumerating
  IntOption solnpoolpop;           // 2 chooses solution enumeration
  IntOption solnpoolverbosity;     // verbosity of the enumeration
  IntOption tuner;                 // 1 runs the tuner
  IntOption writeprtsol;           // write the printed solution
  IntOption xslpMultistartpreset;  // the nonlinear multistart preset
  StringOption basisout;           // file to write the final basis to
  StringOption mpsoutputfile;      // file to write the problem to
};

}  // namespace dvn

namespace ezo::attr {

// The value at position i, or the item's default when i is not a position of a value. An int link
// option is read with i = 0: the host's value when one is set, else the catalogue default.
int valueOrDefault(const AbstractItem<int>& item, Index i);

}  // namespace ezo::attr
