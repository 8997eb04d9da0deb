#include "dvn/solver/solve.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "dvn/solver/callbacks.h"
#include "dvn/solver/culling.h"
#include "dvn/solver/data.h"
#include "dvn/solver/solve_status.h"
#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_enum.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/exception.h"

namespace dvn {

namespace {

// Optimiser codes solve uses that the library header does not name.
constexpr int kNoPresolve = 0;
// The algorithm of the re-solve of a linear model.
constexpr int kResolveAlgorithm = 3;
constexpr int kNlpSolverForFixedProblem = 1;
constexpr int kPresolveOpsEnumerationBits = 0x28;
constexpr int kMipPresolveEnumerationBit = 0x10;
constexpr double kPriorityTolerance = 1e-4;
constexpr double kPriorityScale = 1000.0;
constexpr int kDefaultMultistartCount = 10;

// What a solve needs to know about the loaded model; computed once per solve.
struct ModelFacts {
  bool mip = false;
  bool linearOnly = true;
  bool nonlinear = false;
};

struct Outcome {
  int stopStatus = 0;
  int solStatus = 0;
  int optimizationType = 0;
};

int intOption(const LinkAttribs::IntOption& option) {
  return ezo::attr::valueOrDefault(*option, 0);
}

std::optional<std::string> fileOption(const LinkAttribs::StringOption& option) {
  if (option->valueCount() < 1) {
    return std::nullopt;
  }
  return option->get(0);
}

[[noreturn]] void throwNotStarted() {
  throw ezo::Exception({}, "Requires model to be started first.");
}

// Runs the optimiser on prob and gives its solution status. The status is set before the call,
// so that a call that fails without writing it leaves "not available" rather than garbage; the
// return code is not used (the status attributes tell what happened).
int optimize(XPRSprob prob) {
  int stopStatus = 0;
  int solStatus = 0;
  XPRSoptimize(prob, "", &stopStatus, &solStatus);
  return solStatus;
}

// The branching priority of v on a scale from 0 (smallest) to 1000 (largest). When the values
// lie so far apart that their spread overflows, the halves are used: halving is exact, and the
// scaled value stays within 0..1000 so that the conversion is defined.
int scaledPriority(double v, double smallest, double largest) {
  const double spread = largest - smallest;
  double offset = 0.0;
  if (std::isfinite(spread)) {
    offset = (v - smallest) * (kPriorityScale / spread);
  } else {
    offset = (v / 2 - smallest / 2) * (kPriorityScale / (largest / 2 - smallest / 2));
  }
  return static_cast<int>(std::floor(offset + 0.5));
}

struct MultistartPreset {
  int preset;
  int count;
};

// The optimiser's multistart preset and its count for the link option's value; the first two
// fall back to 10 runs while the optimiser's own count is not set.
MultistartPreset multistartPreset(int option, int maxSolves) {
  const int countOrDefault = maxSolves < 0 ? kDefaultMultistartCount : maxSolves;
  switch (option) {
    case 1:
      return {0, countOrDefault};
    case 2:
      return {6, countOrDefault};
    case 3:
      return {2, maxSolves};
    case 4:
      return {3, maxSolves};
    default:
      return {0, maxSolves};
  }
}

// Puts back what solve changes only for the run when a step throws: the problem's attachment to
// the pool with the pool's message callback, and control 12417 of a fixed problem. Each repair
// is tried on its own; the caller sees the exception of the step that failed.
class RunRestorer {
 public:
  explicit RunRestorer(Data& data) : data_(data) {}
  ~RunRestorer() {
    if (poolInUse_) {
      tryQuietly([this] { releasePool(data_); });
    }
    if (previousNlpSolver_) {
      tryQuietly([this] { data_.xprob->setIntControl(XPRS_XSLP_NLPSOLVER, *previousNlpSolver_); });
    }
  }
  RunRestorer(const RunRestorer&) = delete;
  RunRestorer& operator=(const RunRestorer&) = delete;

  void poolInUse() { poolInUse_ = true; }
  void poolReleased() { poolInUse_ = false; }
  void nlpSolverChanged(int previous) { previousNlpSolver_ = previous; }
  void nlpSolverRestored() { previousNlpSolver_.reset(); }
  // The value control 12417 had before the run changed it, if it did.
  std::optional<int> changedNlpSolver() const { return previousNlpSolver_; }

  // Detaches the problem from the pool with the pool's messages dropped meanwhile, then routes
  // them to the log again.
  static void releasePool(Data& data) {
    data.solPool->setCBMessage(nullptr, nullptr);
    data.solPool->probDetach(data.xprob.get());
    data.solPool->setCBMessage(cbMessage, &data);
  }

 private:
  template <typename Repair>
  static void tryQuietly(Repair repair) noexcept {
    try {
      repair();
    } catch (...) {
    }
  }

  Data& data_;
  bool poolInUse_ = false;
  std::optional<int> previousNlpSolver_;
};

// One run of solve: the steps in order, each a small function.
class SolveRun {
 public:
  explicit SolveRun(Data& data) : data_(data), problem_(*data.xprob), restorer_(data) {}

  ezo::opt::SolveStatus run() {
    computeModelFacts();
    requireSolvable();
    loadStartValues();
    loadStartingBasis();
    loadBranchingPriorities();
    discardEarlierPoolSolutions();
    attachPool();
    prepareFixedProblem();
    addMultistartPreset();
    setUpEnumeration();
    writeProblemFile();
    saveProblem();
    adjustCutoffs();
    optimizeModel();
    readOutcome();
    detachPool();
    restoreFixedProblem();
    resolveWithoutPresolve();
    writePrintedSolution();
    writeBasisFile();
    markInfeasibilities();
    writeStatusLines();
    return toSolveStatus(outcome_.stopStatus, outcome_.solStatus, outcome_.optimizationType);
  }

 private:
  LinkAttribs& options() const { return *data_.linkAttribs; }

  void computeModelFacts() {
    facts_.mip = problem_.isMip();
    facts_.linearOnly = data_.isLinearOnly();
    facts_.nonlinear = data_.hasNonlinearTerms();
  }

  // Refuses, before anything changes, what the steps below could not handle: a solver whose
  // start did not get as far as the pool and the enumerator, and branching priorities that
  // cannot be scaled.
  void requireSolvable() const {
    if (!data_.solPool || !data_.solEnum) {
      throwNotStarted();
    }
    if (!usesPriorities()) {
      return;
    }
    const std::vector<double> values = data_.priorities->getAll(0);
    const auto bad =
        std::find_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); });
    if (bad != values.end()) {
      throw ezo::makeCheckTrueException("Branching priority of column " +
                                        std::to_string(bad - values.begin()) +
                                        " is not a finite number.");
    }
  }

  void loadStartValues() const {
    const auto& initial = *data_.initialValues;
    if (facts_.mip && intOption(options().loadmipsol) > 0) {
      if (initial.valueCount() > 0) {
        const std::vector<double> values = initial.getAll(0);
        problem_.addMIPSol(static_cast<int>(values.size()), values.data(), nullptr, nullptr);
      }
      return;
    }
    if (facts_.nonlinear && initial.valueCount() > 0) {
      const std::vector<double> values = initial.getAll(0);
      std::vector<int> columns(values.size());
      std::iota(columns.begin(), columns.end(), 0);
      problem_.nlpSetInitVal(static_cast<int>(values.size()), columns.data(), values.data());
    }
  }

  void loadStartingBasis() const {
    if (!facts_.linearOnly) {
      return;
    }
    const int advbasis = intOption(options().advbasis);
    const bool wanted = facts_.mip ? advbasis == 2 : advbasis >= 1;
    if (!wanted || data_.columnBasis->valueCount() < 1 || data_.rowBasis->valueCount() < 1) {
      return;
    }
    const std::vector<int> columnStatuses = toXpressBasis(data_.columnBasis->getAll(0));
    const std::vector<int> rowStatuses = toXpressBasis(data_.rowBasis->getAll(0));
    problem_.loadBasis(rowStatuses.data(), columnStatuses.data());
  }

  static std::vector<int> toXpressBasis(std::vector<int> statuses) {
    std::transform(statuses.begin(), statuses.end(), statuses.begin(), basisStatusToXpress);
    return statuses;
  }

  bool usesPriorities() const { return facts_.mip && data_.priorities->valueCount() > 0; }

  void loadBranchingPriorities() const {
    if (!usesPriorities()) {
      return;
    }
    const ezo::idx::lib::Range& range = *data_.columns;
    std::vector<int> columns(static_cast<std::size_t>(std::max(range.count, 0)));
    std::iota(columns.begin(), columns.end(), range.start);
    const std::vector<double> values = data_.priorities->getAll(0);
    if (values.empty()) {
      return;
    }
    const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
    if (!(*largest > *smallest + kPriorityTolerance)) {
      return;
    }
    std::vector<int> priorities(values.size());
    std::transform(values.begin(), values.end(), priorities.begin(),
                   [lo = *smallest, hi = *largest](double v) { return scaledPriority(v, lo, hi); });
    // One priority per column; the two lists are the same length unless the state is broken.
    const auto count = static_cast<int>(std::min(columns.size(), priorities.size()));
    problem_.loadDirs(count, columns.data(), priorities.data(), nullptr, nullptr, nullptr);
  }

  // The pool's solutions are read as this solve's results, so none of an earlier solve may stay.
  void discardEarlierPoolSolutions() { data_.solPool->deleteSolutions(problem_); }

  void attachPool() {
    if (intOption(options().solnpoolcapacity) > 1) {
      data_.solPool->probAttach(problem_);
      restorer_.poolInUse();
    }
  }

  void prepareFixedProblem() {
    const int nlpSolver = problem_.getIntControl(XPRS_XSLP_NLPSOLVER);
    if (problem_.isFixed() && !problem_.isControlSet(XPRS_XSLP_NLPSOLVER)) {
      problem_.setIntControl(XPRS_XSLP_NLPSOLVER, kNlpSolverForFixedProblem);
      restorer_.nlpSolverChanged(nlpSolver);
    }
  }

  void addMultistartPreset() const {
    const int preset = intOption(options().xslpMultistartpreset);
    if (preset <= 0) {
      return;
    }
    const MultistartPreset chosen =
        multistartPreset(preset, problem_.getIntControl(XPRS_XSLP_MULTISTART_MAXSOLVES));
    problem_.msAddPreset(nullptr, chosen.preset, chosen.count, nullptr);
  }

  void setUpEnumeration() {
    enumerating_ = facts_.mip && intOption(options().solnpoolpop) == 2;
    if (!enumerating_) {
      return;
    }
    XpressSolEnum& enumerator = *data_.solEnum;
    enumerator.maxSolutions = std::max(0, intOption(options().solnpoolcapacity));
    enumerator.enumContext.maxCullRounds = std::max(0, intOption(options().solnpoolcullrounds));
    enumerator.enumContext.verbosity = std::clamp(intOption(options().solnpoolverbosity), 0, 2);
    zeroUnlessHostSet(XPRS_HEUREMPHASIS, "Setting 'heuremphasis' to ",
                      " may result in duplicate solutions in solution pool.");
    zeroUnlessHostSet(XPRS_SYMMETRY, "Setting 'symmetry' to ", " may limit solution enumeration.");
    zeroUnlessHostSet(XPRS_PRECOMPONENTS, "Setting 'precomponents' to ",
                      " may limit solution enumeration.");
    clearBitsUnlessHostSet(XPRS_PRESOLVEOPS, kPresolveOpsEnumerationBits,
                           "Setting 'presolveops' to ");
    clearBitsUnlessHostSet(XPRS_MIPPRESOLVE, kMipPresolveEnumerationBit,
                           "Setting 'mippresolve' to ");
  }

  // A control that would spoil the enumeration is switched off, unless the host chose its value:
  // then the host's value stays and the user is warned.
  void zeroUnlessHostSet(int control, const char* lead, const char* tail) {
    const int value = problem_.getIntControl(control);
    if (value != 0 && problem_.isControlSet(control)) {
      warn(lead, value, tail);
    } else {
      problem_.setIntControl(control, 0);
    }
  }

  void clearBitsUnlessHostSet(int control, int bits, const char* lead) {
    const int value = problem_.getIntControl(control);
    if (problem_.isControlSet(control) && (value & bits) != 0) {
      warn(lead, value, " may limit solution enumeration.");
    } else {
      problem_.setIntControl(control, value & ~bits);
    }
  }

  void warn(const char* lead, int value, const char* tail) const {
    if (data_.log) {
      data_.log->prefixedLine("Warning", lead + std::to_string(value) + tail);
    }
  }

  void writeProblemFile() const {
    if (const auto file = fileOption(options().mpsoutputfile)) {
      problem_.writeProb(file->c_str(), "");
    }
  }

  void saveProblem() const {
    if (intOption(options().savefile) > 0) {
      problem_.save();
    }
  }

  // Cutoffs looser than the stop criteria only cost time; those the host left alone are
  // tightened to them.
  void adjustCutoffs() {
    if (!problem_.isControlSet(XPRS_MIPRELCUTOFF)) {
      const double relStop = problem_.getDblControl(XPRS_MIPRELSTOP);
      const double relCutoff = problem_.getDblControl(XPRS_MIPRELCUTOFF);
      if (relStop < relCutoff) {
        problem_.setDblControl(XPRS_MIPRELCUTOFF, relStop);
      }
    }
    if (!problem_.isControlSet(XPRS_MIPADDCUTOFF)) {
      const double absStop = problem_.getDblControl(XPRS_MIPABSSTOP);
      const double addCutoff = problem_.getDblControl(XPRS_MIPADDCUTOFF);
      if (absStop < std::abs(addCutoff)) {
        problem_.setDblControl(XPRS_MIPADDCUTOFF, addCutoff > 0 ? absStop : -absStop);
      }
    }
  }

  // The return codes of the three runs are not used: a failed run shows in the status attributes.
  void optimizeModel() {
    if (intOption(options().tuner) == 1) {
      XPRStune(problem_.prob(), "");
      outcome_.solStatus = problem_.getIntAttrib(XPRS_ATTR_SOLSTATUS);
    } else if (enumerating_) {
      XpressSolEnum& enumerator = *data_.solEnum;
      enumerator.enumContext.cullRoundsDone = 0;
      XPRS_mse_opt(enumerator.handle(), problem_.handle(), data_.solPool->handle(), solEnumHandler,
                   &enumerator.enumContext, &enumerator.maxSolutions);
      outcome_.solStatus = problem_.getIntAttrib(XPRS_ATTR_SOLSTATUS);
    } else {
      outcome_.solStatus = optimize(problem_.prob());
    }
  }

  void readOutcome() {
    outcome_.optimizationType = problem_.getIntAttrib(XPRS_ATTR_OPTIMIZATIONTYPE);
    const bool nonlinearRun = outcome_.optimizationType == 2 || outcome_.optimizationType == 3;
    outcome_.stopStatus =
        problem_.getIntAttrib(nonlinearRun ? XPRS_ATTR_NLPSTOPSTATUS : XPRS_ATTR_STOPSTATUS);
  }

  // Always, also when the pool was not attached: after solve the problem is never attached.
  void detachPool() {
    restorer_.poolInUse();
    RunRestorer::releasePool(data_);
    restorer_.poolReleased();
  }

  void restoreFixedProblem() {
    if (const std::optional<int> previous = restorer_.changedNlpSolver()) {
      problem_.setIntControl(XPRS_XSLP_NLPSOLVER, *previous);
      restorer_.nlpSolverRestored();
    }
  }

  void resolveWithoutPresolve() {
    const bool unsolved = outcome_.solStatus == 3 || outcome_.solStatus == 4;
    if (facts_.mip || !unsolved || intOption(options().rerun) <= 0 ||
        problem_.getIntControl(XPRS_PRESOLVE) == kNoPresolve) {
      return;
    }
    if (data_.log) {
      data_.log->statusLine("Re-solving model with presolve turned off.");
    }
    problem_.setIntControl(XPRS_PRESOLVE, kNoPresolve);
    if (facts_.linearOnly) {
      problem_.setIntControl(XPRS_DEFAULTALG, kResolveAlgorithm);
    }
    outcome_.solStatus = optimize(problem_.prob());
  }

  void writePrintedSolution() const {
    if (intOption(options().writeprtsol) > 0) {
      problem_.writePrtSol("", "");
    }
  }

  void writeBasisFile() const {
    if (const auto file = fileOption(options().basisout)) {
      problem_.writeBasis(file->c_str(), "");
    }
  }

  void markInfeasibilities() const {
    data_.columnInfeasible->set(0, 0);
    data_.rowInfeasible->set(0, 0);
    if (outcome_.optimizationType != 0) {
      return;
    }
    markAll(*data_.columnInfeasible, problem_.getScaledInfeasColPrimal());
    markAll(*data_.rowInfeasible, problem_.getScaledInfeasRowPrimal());
  }

  // An index the library reports outside the model is ignored rather than written.
  static void markAll(Data::IntContainer& marks, const std::vector<int>& indices) {
    for (int index : indices) {
      if (index >= 0 && index < marks.itemCount()) {
        marks.set(index, 1, 0);
      }
    }
  }

  void writeStatusLines() const {
    if (data_.log) {
      dvn::writeStatusLines(*data_.log, outcome_.stopStatus, outcome_.solStatus);
    }
  }

  Data& data_;
  XpressProb& problem_;
  RunRestorer restorer_;
  ModelFacts facts_;
  bool enumerating_ = false;
  Outcome outcome_;
};

}  // namespace

int basisStatusToXpress(int status) {
  switch (status) {
    case 1:
      return XPRS_BASIS_LOWER;
    case 2:
      return XPRS_BASIS_UPPER;
    case 3:
      return XPRS_BASIS_BASIC;
    default:
      return XPRS_BASIS_FREE;
  }
}

ezo::opt::SolveStatus solveModel(Data& data) {
  if (!data.xprob) {
    throwNotStarted();
  }
  return SolveRun(data).run();
}

}  // namespace dvn
