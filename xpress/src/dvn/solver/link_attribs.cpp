/*
 * Builds the link's own option items and resets them through member pointers. Each item is an
 * empty value holder seen through a borrowed catalogue row. The constructor picks rows by
 * position, so three lists must name the options in the same order: the members,
 * kIntOptions/kStringOptions, and the catalogue's leading entries. valueOrDefault() is the rule
 * for reading an int option, which returns either its value or its default.
 */
#include "dvn/solver/link_attribs.h"

#include <utility>

#include "dvn/options/option_infos.h"
#include "ezo/attr/item.h"
#include "ezo/attr/lib/optional_item.h"
#include "ezo/attr/view/with_info_item.h"

namespace dvn {

namespace {

// Compilation fails if the catalogue's option counts change without this class changing with them,
// which keeps the positional indices in the constructor in range.
static_assert(LinkAttribs::kIntOptionCount == kLinkIntOptionCount);
static_assert(LinkAttribs::kStringOptionCount == kLinkStringOptionCount);

// An unset value holder seen through the option's catalogue row, which outlives every item.
template <typename T, typename Row>
std::shared_ptr<ezo::attr::AbstractItem<T>> makeOption(const Row& row) {
  // Only a pointer to the row is kept, not a copy, so the row has to stay in place for as long as
  // the item lives.
  ezo::attr::Item<T> item(std::make_shared<ezo::attr::lib::OptionalItem<T>>());
  return std::make_shared<ezo::attr::view::WithInfoItem<ezo::attr::Item<T>>>(
      std::move(item), ezo::View<const ezo::attr::AbstractInfo<T>>::borrowed(&row));
}

}  // namespace

const std::array<LinkAttribs::IntOption LinkAttribs::*, LinkAttribs::kIntOptionCount>
    LinkAttribs::kIntOptions = {
        &LinkAttribs::advbasis,
        &LinkAttribs::loadmipsol,
        &LinkAttribs::rerun,
        &LinkAttribs::savefile,
        &LinkAttribs::solnpoolcapacity,
        &LinkAttribs::solnpoolcullrounds,
        &LinkAttribs::solnpoolpop,
        &LinkAttribs::solnpoolverbosity,
        &LinkAttribs::tuner,
        &LinkAttribs::writeprtsol,
        &LinkAttribs::xslpMultistartpreset,
};

const std::array<LinkAttribs::StringOption LinkAttribs::*, LinkAttribs::kStringOptionCount>
    LinkAttribs::kStringOptions = {&LinkAttribs::basisout, &LinkAttribs::mpsoutputfile};

// The catalogue leads its arrays with the link's options, in member order.
LinkAttribs::LinkAttribs()
    : advbasis(makeOption<int>(intOptionInfos[0])),
      loadmipsol(makeOption<int>(intOptionInfos[1])),
      rerun(makeOption<int>(intOptionInfos[2])),
      savefile(makeOption<int>(intOptionInfos[3])),
      solnpoolcapacity(makeOption<int>(intOptionInfos[4])),
      solnpoolcullrounds(makeOption<int>(intOptionInfos[5])),
      solnpoolpop(makeOption<int>(intOptionInfos[6])),
      solnpoolverbosity(makeOption<int>(intOptionInfos[7])),
      tuner(makeOption<int>(intOptionInfos[8])),
      writeprtsol(makeOption<int>(intOptionInfos[9])),
      xslpMultistartpreset(makeOption<int>(intOptionInfos[10])),
      basisout(makeOption<std::string>(stringOptionInfos[0])),
      mpsoutputfile(makeOption<std::string>(stringOptionInfos[1])) {}

void LinkAttribs::reset() {
  // The loops walk the member-pointer tables instead of naming each member, so an option added to
  // the tables is also reset here.
  for (const auto member : kIntOptions) {
    (this->*member)->reset();
  }
  for (const auto member : kStringOptions) {
    (this->*member)->reset();
  }
}

}  // namespace dvn

namespace ezo::attr {

int valueOrDefault(const AbstractItem<int>& item, Index i) {
  // Example: while an option holds no value, 0 is not below valueCount(), so reading at i = 0
  // returns getDefault(); once the host sets a value, i = 0 reads that value. A negative i also
  // gives the default.
  if (i < 0 || i >= item.valueCount()) {
    return item.getDefault();
  }
  return item.get(i);
}

}  // namespace ezo::attr
