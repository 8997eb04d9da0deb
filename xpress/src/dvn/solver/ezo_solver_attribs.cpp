/*
 * Serves the framework's generic solver attributes by numeric id, mapping each id onto a new item
 * that reads or writes the problem through a weak pointer. has() decides membership from a bit
 * mask, and only ids below 14 are tested against it. size() and ids() both walk ids 0 to 14
 * through has(), so the mask alone decides what is listed. item() builds a fresh item on each
 * call: int controls and attributes are wrapped to appear as unsigned long, and doubles pass
 * through as they are. Every lookup by name comes back empty.
 */
#include "dvn/solver/ezo_solver_attribs.h"

#include <utility>
#include <vector>

#include "dvn/xpress/control_items.h"
#include "dvn/xpress/double_values.h"
#include "dvn/xpress/xpress_prob.h"
#include "ezo/attr/item.h"
#include "ezo/attr/transform/num_cast.h"
#include "ezo/attr/view/transform_item.h"
#include "ezo/idx/lib/list.h"

namespace dvn {

namespace {

// The framework's generic solver attribute ids.
enum SolverAttrib : int {
  kModelName = 0,
  kSolutionStatus = 2,
  kIterationLimit = 3,
  kIntAttribute = 4,
  kNodeLimit = 5,
  kNodeCount = 6,
  kTimeLimit = 7,
  kDoubleAttribute = 8,
  kThreadCount = 9,
  kRelativeGap = 11,
  kAbsoluteGap = 12,
  kCutoff = 13,
  kAttribIdEnd = 15,
};

// Bit k set: id k has an item (0, 2 to 9, 11 to 13).
constexpr unsigned kServedIds = 0x3BFDU;
// has() rejects any id from this bound up before it tests the mask, so id 14 is never served even
// though it is below kAttribIdEnd; together with the mask this leaves 12 ids.
constexpr int kMaskedIdEnd = 14;

// Optimiser controls and attributes behind the ids.
constexpr int kLpIterLimitControl = 8007;
constexpr int kMaxNodeControl = 8018;
constexpr int kTimeLimitControl = 7158;
constexpr int kThreadsControl = 8278;
constexpr int kMipRelStopControl = 7020;
constexpr int kMipAbsStopControl = 7019;
constexpr int kMipAbsCutoffControl = 7013;
constexpr int kIntAttrib = 1009;
constexpr int kNodesAttrib = 1013;
constexpr int kDoubleAttrib = 1122;

using IntControl = Control<XpressProbInterface, int>;
using DoubleControl = Control<XpressProbInterface, double>;
using UnsignedView =
    ezo::attr::view::TransformItem<ezo::attr::Item<int>,
                                   ezo::attr::transform::NumCast<int, unsigned long>>;

// Nodes explored by the search; 0 once the discrete entities were fixed (the count then belongs to
// a search that no longer describes the problem) and never negative.
class NodeCount : public ezo::attr::AbstractItem<unsigned long> {
 public:
  explicit NodeCount(std::weak_ptr<XpressProbInterface> target) : target_(std::move(target)) {}

  // With the target gone the item reports no value position at all, rather than one position that
  // reads 0.
  int valueCount() const override { return target_.expired() ? 0 : 1; }
  unsigned long get(ezo::Index /*i*/) const override {
    const auto target = target_.lock();
    if (!target || target->isFixed()) {
      return 0;
    }
    // A negative count from the optimiser is clamped to 0; a plain cast would turn -1 into the
    // largest unsigned long.
    const int nodes = target->getIntAttrib(kNodesAttrib);
    return nodes < 0 ? 0UL : static_cast<unsigned long>(nodes);
  }

 private:
  std::weak_ptr<XpressProbInterface> target_;
};

// The thread count: a negative control value stands for no value, which a new one can replace.
class Threads : public IntControl {
 public:
  explicit Threads(std::weak_ptr<XpressProbInterface> target)
      : IntControl(std::move(target), kThreadsControl) {}

  // A value may be added only while the control is negative, which is exactly when valueCount()
  // reports 0; once the control is 0 or more the item holds its one value and refuses another.
  bool canAddValues(int /*n*/) const override {
    const auto target = this->target().lock();
    return target && target->getIntControl(kThreadsControl) < 0;
  }
  int valueCount() const override {
    const auto target = this->target().lock();
    return target && target->getIntControl(kThreadsControl) >= 0 ? 1 : 0;
  }
};

template <typename T>
ezo::attr::BaseItem share(std::shared_ptr<ezo::attr::AbstractItem<T>> item) {
  return ezo::attr::BaseItem(std::move(item));
}

// An int item presented as unsigned long through range-tested conversions.
ezo::attr::BaseItem asUnsigned(std::shared_ptr<ezo::attr::AbstractItem<int>> item) {
  // The int item is first wrapped as an ezo::attr::Item and then viewed through NumCast, so every
  // read and write passes through the int to unsigned long conversion.
  return share<unsigned long>(
      std::make_shared<UnsignedView>(ezo::attr::Item<int>(std::move(item))));
}

}  // namespace

EZOSolverAttribs::EZOSolverAttribs(std::weak_ptr<XpressProbInterface> target)
    : target_(std::move(target)) {}

EZOSolverAttribs::~EZOSolverAttribs() = default;

// Counting through has() over the same id range keeps size() in step with ids(); with the current
// mask both give 12.
int EZOSolverAttribs::size() const {
  int count = 0;
  for (int id = 0; id < kAttribIdEnd; ++id) {
    count += has(id) ? 1 : 0;
  }
  return count;
}

ezo::idx::List EZOSolverAttribs::ids() const {
  std::vector<int> values;
  for (int id = 0; id < kAttribIdEnd; ++id) {
    if (has(id)) {
      values.push_back(id);
    }
  }
  return ezo::idx::List(std::make_shared<ezo::idx::lib::List>(std::move(values)));
}

// No id carries a name, so this and the other name-based lookups below always give nothing, false
// or an empty item.
std::optional<std::string> EZOSolverAttribs::name(int /*id*/) const {
  return std::nullopt;
}

std::optional<int> EZOSolverAttribs::id(std::string_view /*name*/) const {
  return std::nullopt;
}

bool EZOSolverAttribs::has(int id) const {
  // Example: id 10 passes the range test but its mask bit is clear, so it is refused; id 14 fails
  // the range test. A negative id fails before the shift, which keeps the shift amount in range.
  return id >= 0 && id < kMaskedIdEnd && ((kServedIds >> static_cast<unsigned>(id)) & 1U) != 0;
}

bool EZOSolverAttribs::has(std::string_view /*name*/) const {
  return false;
}

ezo::attr::BaseItem EZOSolverAttribs::item(int id) const {
  switch (id) {
    case kModelName:
      return share<std::string>(std::make_shared<ModelName>(target_));
    case kSolutionStatus:
      return share<int>(std::make_shared<SolutionStatus>(target_));
    case kIterationLimit:
      // The iteration limit, node limit, int attribute and thread count are int values on the
      // optimiser side, so they go through asUnsigned; the node count is built as unsigned long
      // from the start.
      return asUnsigned(std::make_shared<IntControl>(target_, kLpIterLimitControl));
    case kIntAttribute:
      return asUnsigned(std::make_shared<Attrib<XpressProbInterface, int>>(target_, kIntAttrib));
    case kNodeLimit:
      return asUnsigned(std::make_shared<IntControl>(target_, kMaxNodeControl));
    case kNodeCount:
      return share<unsigned long>(std::make_shared<NodeCount>(target_));
    case kTimeLimit:
      return share<double>(std::make_shared<DoubleControl>(target_, kTimeLimitControl));
    case kDoubleAttribute:
      // Magnitudes of 1e20 or more are the optimiser's infinities.
      return share<double>(std::make_shared<DoubleValuesItem>(ezo::attr::Item<double>(
          std::make_shared<Attrib<XpressProbInterface, double>>(target_, kDoubleAttrib))));
    case kThreadCount:
      return asUnsigned(std::make_shared<Threads>(target_));
    case kRelativeGap:
      return share<double>(std::make_shared<DoubleControl>(target_, kMipRelStopControl));
    case kAbsoluteGap:
      return share<double>(std::make_shared<DoubleControl>(target_, kMipAbsStopControl));
    case kCutoff:
      return share<double>(std::make_shared<DoubleControl>(target_, kMipAbsCutoffControl));
    // Ids 1, 10 and 14, and any id outside 0 to 14, fall here and get an empty item, which matches
    // has().
    default:
      return {};
  }
}

ezo::attr::BaseItem EZOSolverAttribs::item(std::string_view /*name*/) const {
  return {};
}

}  // namespace dvn
