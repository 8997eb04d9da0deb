#include "dvn/solver/solver_attribs.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dvn/options/option_infos.h"
#include "dvn/solver/data.h"
#include "dvn/solver/link_attribs.h"
#include "dvn/xpress/control_items.h"
#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_enum.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/idx/lib/list.h"

namespace dvn {

namespace {

using IdsByName = std::unordered_map<std::string, int>;
using NamesById = std::unordered_map<int, std::string>;

constexpr int kOptionCount =
    static_cast<int>(kIntOptionCount + kDoubleOptionCount + kStringOptionCount + kBoolOptionCount);

// Groups of option numbers N. Link options number from 101; problem controls are 6000 to 6199 and
// 7000 on, pool controls 6200 to 6598 and enumerator controls 6600 to 6698.
constexpr int kLinkOptionLast = 999;
constexpr int kFirstLinkIntOption = 101;
constexpr int kFirstLinkStringOption = kFirstLinkIntOption + static_cast<int>(kLinkIntOptionCount);
constexpr int kProblemControlFirst = 6000;
constexpr int kProblemControlLast = 6199;
constexpr int kPoolControlFirst = 6200;
constexpr int kPoolControlLast = 6598;
constexpr int kEnumControlFirst = 6600;
constexpr int kEnumControlLast = 6698;
constexpr int kMoreProblemControlsFirst = 7000;
// A control value has 32 bits, so a bit option's B runs from 1 to 32.
constexpr int kLastBitSlot = 32;

// Copies name with its ASCII letters lower-cased. The catalogue names are plain ASCII; folding
// only those letters keeps lookups independent of any locale the host may have set.
std::string lowerCase(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

// Calls add(name, ref) for every catalogue row, arrays and rows in catalogue order.
template <typename Add>
void forEachOption(Add&& add) {
  const auto walk = [&add](const auto& rows) {
    for (const auto& row : rows) {
      const auto name = row.name();
      add(name ? *name : std::string(), row.ref().value_or(0));
    }
  };
  walk(intOptionInfos);
  walk(doubleOptionInfos);
  walk(stringOptionInfos);
  walk(boolOptionInfos);
}

// Builds a map once per process under its own mutex; afterwards readers take the finished map
// without a lock. The map lives until the library is unloaded.
template <typename Map, typename Fill>
const Map& builtOnce(std::atomic<const Map*>& finished, std::mutex& mutex,
                     std::unique_ptr<const Map>& owner, Fill fill) {
  if (const Map* map = finished.load(std::memory_order_acquire)) {
    return *map;
  }
  const std::lock_guard lock(mutex);
  if (!owner) {
    auto built = std::make_unique<Map>();
    fill(*built);
    owner = std::move(built);
    finished.store(owner.get(), std::memory_order_release);
  }
  return *owner;
}

// A key already present keeps its first value.
const IdsByName& optionIdsByName() {
  static std::atomic<const IdsByName*> finished{nullptr};
  static std::mutex mutex;
  static std::unique_ptr<const IdsByName> map;
  return builtOnce(finished, mutex, map, [](IdsByName& built) {
    forEachOption(
        [&built](const std::string& name, int ref) { built.emplace(lowerCase(name), ref); });
  });
}

const NamesById& optionNamesById() {
  static std::atomic<const NamesById*> finished{nullptr};
  static std::mutex mutex;
  static std::unique_ptr<const NamesById> map;
  return builtOnce(finished, mutex, map, [](NamesById& built) {
    forEachOption([&built](const std::string& name, int ref) { built.emplace(ref, name); });
  });
}

std::optional<int> lookUpName(std::string_view name) {
  const IdsByName& ids = optionIdsByName();
  const auto found = ids.find(lowerCase(name));
  if (found == ids.end()) {
    return std::nullopt;
  }
  return found->second;
}

// The parts of an option id N * 10000 + T * 100 + B.
struct DecodedId {
  int number;   // N
  int type;     // T
  int bitSlot;  // B
};

// T is read from the hundreds digit alone; the thousands digit is 0 in every well-formed id.
DecodedId decode(int id) {
  return {id / 10000, (id % 1000 - id % 100) / 100, id % 100};
}

ezo::attr::BaseItem typedWithoutItem(ezo::ValueType type) {
  return ezo::attr::BaseItem(static_cast<std::uint8_t>(type));
}

// The link's own options share the items of the problem state's LinkAttribs. An option type
// without a live item gives a handle that carries only its tag.
ezo::attr::BaseItem linkOption(const LinkAttribs& attribs, int id, const DecodedId& part) {
  const int idOfNumber = makeOptionId(part.number, part.type);
  switch (part.type) {
    case kIntOptionType: {
      const int k = part.number - kFirstLinkIntOption;
      if (id == idOfNumber && k >= 0 && k < static_cast<int>(LinkAttribs::kIntOptionCount)) {
        return attribs.*LinkAttribs::kIntOptions[static_cast<std::size_t>(k)];
      }
      return typedWithoutItem(ezo::kIntType);
    }
    case kDoubleOptionType:
      return typedWithoutItem(ezo::kDoubleType);
    case kStringOptionType: {
      const int k = part.number - kFirstLinkStringOption;
      if (id == idOfNumber && k >= 0 && k < static_cast<int>(LinkAttribs::kStringOptionCount)) {
        return attribs.*LinkAttribs::kStringOptions[static_cast<std::size_t>(k)];
      }
      return typedWithoutItem(ezo::kStringType);
    }
    case kBitOptionType:
      return typedWithoutItem(ezo::kBoolType);
    default:
      return {};
  }
}

// A control of the problem (or of the callback view). B > 0 names one bit of an integer control,
// whatever T is; a B beyond the 32 bits of the control value (a shift the language leaves
// undefined) gets no item.
ezo::attr::BaseItem problemControl(std::weak_ptr<XpressProbInterface> target,
                                   const DecodedId& part) {
  if (part.bitSlot > 0) {
    if (part.bitSlot > kLastBitSlot) {
      return {};
    }
    return std::shared_ptr<ezo::attr::AbstractItem<int>>(
        std::make_shared<BitControl>(std::move(target), part.number, part.bitSlot - 1));
  }
  switch (part.type) {
    case kDoubleOptionType:
      return std::shared_ptr<ezo::attr::AbstractItem<double>>(
          std::make_shared<Control<XpressProbInterface, double>>(std::move(target), part.number));
    case kStringOptionType:
      return std::shared_ptr<ezo::attr::AbstractItem<std::string>>(
          std::make_shared<Control<XpressProbInterface, std::string>>(std::move(target),
                                                                      part.number));
    case kIntOptionType:
      return std::shared_ptr<ezo::attr::AbstractItem<int>>(
          std::make_shared<Control<XpressProbInterface, int>>(std::move(target), part.number));
    default:
      return {};
  }
}

// A control of the solution pool or the enumerator: int or double only.
template <typename Target>
ezo::attr::BaseItem libraryControl(const std::shared_ptr<Target>& target, const DecodedId& part) {
  switch (part.type) {
    case kIntOptionType:
      return std::shared_ptr<ezo::attr::AbstractItem<int>>(
          std::make_shared<Control<Target, int>>(target, part.number));
    case kDoubleOptionType:
      return std::shared_ptr<ezo::attr::AbstractItem<double>>(
          std::make_shared<Control<Target, double>>(target, part.number));
    default:
      return {};
  }
}

bool isProblemControl(int number) {
  return (number >= kProblemControlFirst && number <= kProblemControlLast) ||
         number >= kMoreProblemControlsFirst;
}

}  // namespace

SolverAttribs::SolverAttribs(std::weak_ptr<Data> data, const ezo::Id* context)
    : data_(std::move(data)), context_(context) {}

SolverAttribs::~SolverAttribs() = default;

int SolverAttribs::size() const {
  return kOptionCount;
}

ezo::idx::List SolverAttribs::ids() const {
  const IdsByName& map = optionIdsByName();
  std::vector<int> values;
  values.reserve(map.size());
  for (const auto& entry : map) {
    values.push_back(entry.second);
  }
  return ezo::idx::List(std::make_shared<ezo::idx::lib::List>(std::move(values)));
}

std::optional<std::string> SolverAttribs::name(int id) const {
  const NamesById& names = optionNamesById();
  const auto found = names.find(id);
  if (found == names.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::optional<int> SolverAttribs::id(std::string_view name) const {
  return lookUpName(name);
}

bool SolverAttribs::has(int id) const {
  return optionNamesById().contains(id);
}

bool SolverAttribs::has(std::string_view name) const {
  return lookUpName(name).has_value();
}

ezo::attr::BaseItem SolverAttribs::item(int id) const {
  const std::shared_ptr<Data> data = data_.lock();
  if (!data || id < 0) {
    return {};
  }
  const DecodedId part = decode(id);
  if (part.number <= kLinkOptionLast) {
    return linkOption(*data->linkAttribs, id, part);
  }
  if (isProblemControl(part.number)) {
    std::weak_ptr<XpressProbInterface> target;
    if (context_ != nullptr) {
      target = data->xprobView;
    } else {
      target = data->xprob;
    }
    return problemControl(std::move(target), part);
  }
  if (part.number >= kPoolControlFirst && part.number <= kPoolControlLast) {
    return libraryControl(data->solPool, part);
  }
  if (part.number >= kEnumControlFirst && part.number <= kEnumControlLast) {
    return libraryControl(data->solEnum, part);
  }
  return {};
}

ezo::attr::BaseItem SolverAttribs::item(std::string_view name) const {
  const std::optional<int> found = lookUpName(name);
  return found ? item(*found) : ezo::attr::BaseItem();
}

}  // namespace dvn
