#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ezo/attr/container.h"
#include "ezo/attr/container_dict.h"
#include "ezo/math/array/matrix.h"
#include "ezo/math/array/vector.h"
#include "ezo/math/symbol/symbol.h"
#include "ezo/opt/model_container.h"
#include "ezo/types.h"
#include "support/container_builders.h"
#include "support/container_dicts.h"
#include "support/math_builders.h"

// Builders that play the host: they make the container dictionaries of variable and constraint
// batches as the host-side library hands them to the adders.
namespace support {

// Ids under which a batch's dictionaries carry their containers (all read at value position 0).
namespace batch_id {
// Interval domain of a variable batch.
inline constexpr int kVarType = 0;  // int; its item count is the batch size
inline constexpr int kVarLower = 1;
inline constexpr int kVarUpper = 2;
inline constexpr int kVarInitial = 3;
inline constexpr int kVarBasis = 5;  // int
// "ezo:variable" attributes.
inline constexpr int kVarName = 0;
inline constexpr int kVarPriority = 1;  // double
// Static-bounded domain of a constraint batch.
inline constexpr int kConstrType = 0;   // int; its item count is the batch size
inline constexpr int kConstrBasis = 3;  // int
// Sense domain of an objective batch.
inline constexpr int kObjSense = 0;  // int; its item count is the batch size
inline constexpr int kObjWeight = 1;
inline constexpr int kObjPriority = 2;  // int
inline constexpr int kObjAbsTol = 3;
inline constexpr int kObjRelTol = 4;
// SOS domain.
inline constexpr int kSosType = 0;     // int; its item count is the batch size
inline constexpr int kSosWeights = 1;  // Vector<double>
// Function dictionaries.
inline constexpr int kFnSymbols = 0;           // Symbol<double>, every function kind
inline constexpr int kLinearCoefficients = 1;  // Vector<double>
inline constexpr int kQuadraticTerms = 1;      // Matrix<double>
inline constexpr int kQuadraticLinear = 2;     // Vector<double>
inline constexpr int kFnConstant = 3;          // double, linear and quadratic
// "ezo:constraint" attributes.
inline constexpr int kConstrName = 0;
}  // namespace batch_id

inline constexpr ezo::Tag kVariableTag = "ezo:variable";
inline constexpr ezo::Tag kConstraintTag = "ezo:constraint";

using HostDict = MapContainerDict<>;
using AttributeDicts = ezo::opt::AttributeDicts;

// A host container with one value position holding values, one item per value.
template <typename T>
ezo::attr::BaseContainer hostContainer(std::vector<T> values) {
  auto container = std::make_shared<TableContainer<T>>(static_cast<int>(values.size()), 1);
  container->table[0] = std::move(values);
  return ezo::attr::BaseContainer(container);
}

// A host container of n items whose values are not given (value count 0).
template <typename T>
ezo::attr::BaseContainer valuelessContainer(int n) {
  return ezo::attr::BaseContainer(std::make_shared<TableContainer<T>>(n, 0));
}

using VariableBatch = ezo::opt::VariableContainer;
using ConstraintBatch = ezo::opt::ConstraintContainer;
using LinkedConstraintBatch = ezo::opt::LinkedConstraintContainer;

// Builds a variable batch; every call adds one container, build() copies the dictionaries so
// the builder can go on to make a different batch.
class VariableBatchBuilder {
 public:
  // n continuous variables (type 0) with bounds [lower, upper].
  static VariableBatchBuilder continuous(int n, double lower, double upper);

  VariableBatchBuilder& types(std::vector<int> codes);
  VariableBatchBuilder& lower(std::vector<double> bounds);
  VariableBatchBuilder& upper(std::vector<double> bounds);
  VariableBatchBuilder& initial(std::vector<double> values);
  VariableBatchBuilder& basis(std::vector<int> statuses);
  VariableBatchBuilder& names(std::vector<std::string> names);
  VariableBatchBuilder& priorities(std::vector<double> priorities);
  // Any container under any id: for batches a careful host would not send.
  VariableBatchBuilder& domainEntry(int id, ezo::attr::BaseContainer container);
  VariableBatchBuilder& attributeEntry(int id, ezo::attr::BaseContainer container);

  VariableBatch build() const;

 private:
  HostDict domain_;
  HostDict attributes_;
  bool hasAttributes_ = false;
};

// Builds a constraint or objective batch over a function of one kind and a domain of one kind;
// each named setter puts its container under the id its kinds use.
class ConstraintBatchBuilder {
 public:
  enum class Function { kLinear, kQuadratic, kIdentity };
  enum class Domain { kStaticBounded, kSense, kSos };

  ConstraintBatchBuilder(Function function, Domain domain);

  // Function: the variables (a vector of variables) or expression of each item.
  ConstraintBatchBuilder& symbols(std::vector<ezo::math::Symbol<double>> symbols);
  // Function: linear coefficients (id 1 of a linear function, id 2 of a quadratic one).
  ConstraintBatchBuilder& coefficients(std::vector<ezo::math::Vector<double>> coefficients);
  // Function: quadratic terms of a quadratic function.
  ConstraintBatchBuilder& quadraticTerms(std::vector<ezo::math::Matrix<double>> terms);
  // Function: constant terms of a linear or quadratic function.
  ConstraintBatchBuilder& constants(std::vector<double> constants);

  // The linear part of one item: coefficient k belongs to the variable columns[k].
  struct LinearPart {
    std::vector<int> columns;
    std::vector<double> coefficients;
    double constant = 0.0;
  };
  // Function: symbols, coefficients and constants of every item at once, each item's variables
  // a vector of variables of the given space and its coefficients a dense host vector.
  ConstraintBatchBuilder& linearParts(std::uint64_t space, const std::vector<LinearPart>& parts);

  // Domain: constraint types, objective senses or set types, whichever the domain holds.
  ConstraintBatchBuilder& types(std::vector<int> codes);
  // Static-bounded domain: basis statuses.
  ConstraintBatchBuilder& basis(std::vector<int> statuses);
  // Sense domain: objective controls.
  ConstraintBatchBuilder& weights(std::vector<double> weights);
  ConstraintBatchBuilder& priorities(std::vector<int> priorities);
  ConstraintBatchBuilder& absTolerances(std::vector<double> tolerances);
  ConstraintBatchBuilder& relTolerances(std::vector<double> tolerances);
  // SOS domain: the reference weights of each set.
  ConstraintBatchBuilder& setWeights(std::vector<ezo::math::Vector<double>> weights);

  // "ezo:constraint": item names.
  ConstraintBatchBuilder& names(std::vector<std::string> names);

  // Any container under any id: for batches a careful host would not send.
  ConstraintBatchBuilder& functionEntry(int id, ezo::attr::BaseContainer container);
  ConstraintBatchBuilder& domainEntry(int id, ezo::attr::BaseContainer container);
  ConstraintBatchBuilder& attributeEntry(int id, ezo::attr::BaseContainer container);

  ConstraintBatch build() const;

 private:
  void requireFunction(Function kind, const char* what) const;
  void requireDomain(Domain kind, const char* what) const;

  Function functionKind_;
  Domain domainKind_;
  HostDict function_;
  HostDict domain_;
  HostDict attributes_;
  bool hasAttributes_ = false;
};

// An indicator batch: indicator k (a Variable symbol) with type code k (2 or 3) governs row k.
LinkedConstraintBatch indicatorBatch(std::vector<ezo::math::Symbol<double>> indicators,
                                     std::vector<int> types, ConstraintBatch rows);

}  // namespace support
