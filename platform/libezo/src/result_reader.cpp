#include "result_reader.h"

#include <cmath>
#include <span>
#include <vector>

#include "ezo/attr/container_dict.h"
#include "ezo/attr/item.h"
#include "ezo/idx/list.h"

namespace tovi {

namespace {

// Ids of the result containers in the variable, constraint and objective domains.
constexpr int kPrimalValues = 7;
constexpr int kReducedCosts = 8;
constexpr int kColumnBasis = 9;
constexpr int kDuals = 6;
constexpr int kRowBasis = 7;
constexpr int kObjectiveValue = 5;
constexpr int kSolutionStatus = 2;

template <typename T>
using Values = std::optional<std::vector<T>>;

// Whether the list names every item of the container, in order.
bool allItemsOf(const ezo::idx::List& items, ezo::Index itemCount) {
  return items.kind() == ezo::idx::kContiguous && items.first() == 0 && items.size() == itemCount;
}

// The listed items at the value position. When they are all the container's items, in order,
// the container is read whole: a container reads that in one go, not item by item.
template <typename T>
std::vector<T> readAt(const ezo::attr::Container<T>& container, const ezo::idx::List& items,
                      ezo::Index position) {
  std::vector<T> values(static_cast<std::size_t>(items.size()));
  if (allItemsOf(items, container.itemCount())) {
    container.get(std::span<T>(values), position);
  } else {
    container.get(items, std::span<T>(values), position);
  }
  return values;
}

// The listed items at value position 0, or none when the container holds no values.
template <typename T>
Values<T> readItems(const ezo::attr::ContainerDict& dict, int id, const ezo::idx::List& items) {
  const ezo::attr::Container<T> container = ezo::attr::typedContainer<T>(dict, id);
  if (container.valueCount() < 1) {
    return std::nullopt;
  }
  return readAt(container, items, 0);
}

// The host's objective at x, one value per host column.
double objectiveAt(const kelRec& model, const std::vector<double>& x) {
  double value = model.objectiveConstant;
  for (std::size_t j = 0; j < model.objective.size() && j < x.size(); ++j) {
    value += model.objective[j] * x[j];
  }
  for (const kelRec::QuadraticTerm& term : model.quadraticObjective) {
    value += term.value * x[static_cast<std::size_t>(term.first)] *
             x[static_cast<std::size_t>(term.second)];
  }
  return value;
}

// With a solution pool the primal values have one value position per pool solution, in the
// pool's order, which need not put the solution the solve reports first. The reported objective
// tells which one it is: the position whose values give it most closely (the first of equals).
std::vector<double> reportedPrimal(const ezo::attr::Container<double>& container,
                                   const ezo::idx::List& items, const kelRec& model,
                                   std::optional<double> objective) {
  std::vector<double> best = readAt(container, items, 0);
  if (!objective) {
    return best;
  }
  const int positions = container.valueCount();
  double bestDistance = std::abs(objectiveAt(model, best) - *objective);
  for (ezo::Index position = 1; position < positions; ++position) {
    std::vector<double> values = readAt(container, items, position);
    const double distance = std::abs(objectiveAt(model, values) - *objective);
    if (distance < bestDistance || std::isnan(bestDistance)) {
      best = std::move(values);
      bestDistance = distance;
    }
  }
  return best;
}

std::optional<int> solutionStatus(ezo::opt::AbstractSolver& solver) {
  const auto set = solver.createAttribs("ezo:solver", nullptr);
  if (!set) {
    return std::nullopt;
  }
  const ezo::attr::Item<int> status(set->item(kSolutionStatus));
  if (status.valueCount() < 1) {
    return std::nullopt;
  }
  return status.get(0);
}

std::optional<double> objectiveValue(ezo::opt::AbstractSolver& solver, const LoadedModel& loaded) {
  const ezo::attr::ContainerDict dict =
      solver.getConstraintDomain(loaded.objectiveSpace, nullptr).domain;
  const ezo::attr::Container<double> value =
      ezo::attr::typedContainer<double>(dict, kObjectiveValue);
  if (value.valueCount() < 1 || value.itemCount() < 1) {
    return std::nullopt;
  }
  return value.get(0, 0);
}

void readColumns(ezo::opt::AbstractSolver& solver, const LoadedModel& loaded, const kelRec& model,
                 kelRec::Results& results) {
  const ezo::attr::ContainerDict dict =
      solver.getVariableDomain(loaded.variableSpace, nullptr).domain;
  const ezo::attr::Container<double> primal =
      ezo::attr::typedContainer<double>(dict, kPrimalValues);
  if (primal.valueCount() < 1) {
    return;
  }
  results.hasSolution = true;
  results.objectiveValue = objectiveValue(solver, loaded);
  results.primal = reportedPrimal(primal, loaded.variables, model, results.objectiveValue);
  results.reducedCosts =
      readItems<double>(dict, kReducedCosts, loaded.variables).value_or(std::vector<double>{});
  results.columnBasis =
      readItems<int>(dict, kColumnBasis, loaded.variables).value_or(std::vector<int>{});
}

// A ranged row's dual is the sum of its parts' duals (at most one is non-zero); it sits at the
// bound whose part is not basic.
void combineRowParts(const batch::RowLayout& layout, const Values<double>& duals,
                     const Values<int>& basis, kelRec::Results& results) {
  const std::size_t rowCount = layout.lowerOrOnly.size();
  if (duals) {
    results.duals.assign(rowCount, 0.0);
  }
  if (basis) {
    results.rowBasis.assign(rowCount, kelRec::kBasic);
  }
  for (std::size_t i = 0; i < rowCount; ++i) {
    const int lower = layout.lowerOrOnly[i];
    const int upper = layout.upper[i];
    if (lower < 0) {
      continue;
    }
    const auto at = [](int part) { return static_cast<std::size_t>(part); };
    if (duals) {
      results.duals[i] = (*duals)[at(lower)] + (upper < 0 ? 0.0 : (*duals)[at(upper)]);
    }
    if (basis) {
      const int status = (*basis)[at(lower)];
      results.rowBasis[i] = upper < 0 || status != kelRec::kBasic ? status : (*basis)[at(upper)];
    }
  }
}

// The host's rows are the only rows of the problem, so their positions are also their items in
// the linear-constraint domain. With every row free there is nothing to ask: free rows have dual
// 0 and are basic, reported when the columns have reduced costs and basis statuses.
void readRows(ezo::opt::AbstractSolver& solver, const LoadedModel& loaded,
              kelRec::Results& results) {
  if (!loaded.rows) {
    combineRowParts(loaded.layout,
                    results.reducedCosts.empty() ? Values<double>() : std::vector<double>{},
                    results.columnBasis.empty() ? Values<int>() : std::vector<int>{}, results);
    return;
  }
  const ezo::attr::ContainerDict dict = solver.getConstraintDomain(loaded.rowSpace, nullptr).domain;
  combineRowParts(loaded.layout, readItems<double>(dict, kDuals, *loaded.rows),
                  readItems<int>(dict, kRowBasis, *loaded.rows), results);
}

}  // namespace

void readResults(ezo::opt::AbstractSolver& solver, const LoadedModel& loaded, kelRec& model) {
  kelRec::Results& results = model.results;
  results.solutionStatus = solutionStatus(solver);
  readColumns(solver, loaded, model, results);
  if (!results.hasSolution) {
    return;
  }
  readRows(solver, loaded, results);
}

}  // namespace tovi
