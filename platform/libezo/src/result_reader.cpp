#include "result_reader.h"

#include <span>
#include <vector>

#include "ezo/attr/container_dict.h"
#include "ezo/attr/item.h"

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

// The listed items at value position 0, or none when the container holds no values.
template <typename T>
Values<T> readItems(const ezo::attr::ContainerDict& dict, int id, const ezo::idx::List& items) {
  const ezo::attr::Container<T> container = ezo::attr::typedContainer<T>(dict, id);
  if (container.valueCount() < 1) {
    return std::nullopt;
  }
  std::vector<T> values(static_cast<std::size_t>(items.size()));
  container.get(items, std::span<T>(values), 0);
  return values;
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

void readColumns(ezo::opt::AbstractSolver& solver, const LoadedModel& loaded,
                 kelRec::Results& results) {
  const ezo::attr::ContainerDict dict =
      solver.getVariableDomain(loaded.variableSpace, nullptr).domain;
  Values<double> primal = readItems<double>(dict, kPrimalValues, loaded.variables);
  if (!primal) {
    return;
  }
  results.hasSolution = true;
  results.primal = std::move(*primal);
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

}  // namespace

void readResults(ezo::opt::AbstractSolver& solver, const LoadedModel& loaded, kelRec& model) {
  kelRec::Results& results = model.results;
  results.solutionStatus = solutionStatus(solver);
  readColumns(solver, loaded, results);
  if (!results.hasSolution) {
    return;
  }
  results.objectiveValue = objectiveValue(solver, loaded);
  readRows(solver, loaded, results);
}

}  // namespace tovi
