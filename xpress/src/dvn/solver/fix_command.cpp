#include "dvn/solver/fix_command.h"

#include <utility>

#include "dvn/solver/data.h"
#include "dvn/xpress/xpress_prob.h"

namespace dvn {

namespace {

// Fixes the problem's discrete entities once; the problem's fixed mark, not this object, says
// whether that happened, so every command object of one solver agrees.
class FixNonContinuousCommand : public ezo::opt::AbstractCommand {
 public:
  explicit FixNonContinuousCommand(std::weak_ptr<Data> data) : data_(std::move(data)) {}
  ~FixNonContinuousCommand() override = default;

  bool isAvailable() const override { return unfixedProblem(data_.lock()) != nullptr; }

  void run() override {
    const std::shared_ptr<Data> data = data_.lock();
    if (XpressProb* problem = unfixedProblem(data)) {
      problem->fixMipEntities(XPRS_FIXMIPENTITIES_ALL);
    }
  }

 private:
  // The problem of a living problem state that has not been fixed yet, else null.
  static XpressProb* unfixedProblem(const std::shared_ptr<Data>& data) {
    if (!data || !data->xprob || data->xprob->isFixed()) {
      return nullptr;
    }
    return data->xprob.get();
  }

  std::weak_ptr<Data> data_;
};

}  // namespace

std::shared_ptr<ezo::opt::AbstractCommand> makeFixCommand(std::weak_ptr<Data> data) {
  return std::make_shared<FixNonContinuousCommand>(std::move(data));
}

}  // namespace dvn
