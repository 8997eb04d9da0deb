#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "ezo/attr/abstract_container.h"
#include "ezo/attr/lib/abstract_range_only_container.h"
#include "ezo/idx/lib/range.h"
#include "ezo/types.h"

namespace dvn {

class Data;

// What a SolutionContainer reads: one value per column (primal values, reduced costs) or one
// per row of every kind (slacks, duals).
enum SolutionKind : std::int8_t {
  kPrimalValues = 0,
  kReducedCosts = 1,
  kSlacks = 2,
  kDuals = 3,
};

// Whose basis statuses a BasisSolutionContainer reads.
enum BasisSide : std::int8_t {
  kColumnBasis = 0,
  kRowBasis = 1,
};

// The optimiser's basis status (0 at lower bound, 1 basic, 2 at upper bound, 3 superbasic) as the
// framework's basis code (1 at lower bound, 2 at upper bound, 3 basic, 4 anything else).
int basisStatusFromXpress(int status);

// Results are only ever read from the optimiser: no default, no writes, no growth.
template <typename Base>
class ReadOnlyResultContainer : public Base {
 public:
  ~ReadOnlyResultContainer() override = default;

  bool hasDefault() const override { return false; }
  bool isSettable() const override { return false; }
  bool isResettable() const override { return false; }
  bool canAddValues(int n) const override { return n == 0; }
  bool canAddItems(int n) const override { return n == 0; }
};

// The primal values, reduced costs, slacks or duals of the last optimisation, asked of the
// optimiser when they are read (one value position). Holds only a weak pointer to the problem
// state: once that is gone the container has no items and reads write nothing.
class SolutionContainer
    : public ReadOnlyResultContainer<ezo::attr::lib::AbstractRangeOnlyContainer<double>> {
 public:
  using ezo::attr::lib::AbstractRangeOnlyContainer<double>::get;

  SolutionContainer(std::weak_ptr<Data> data, SolutionKind kind);
  ~SolutionContainer() override;

  // All columns or all rows of the problem, whatever kind of row.
  int itemCount() const override;
  // 1 while the optimiser reports the values as available; 0 also when asking fails.
  int valueCount() const override;
  // The value position is not used. An empty range asks the optimiser nothing.
  void get(const ezo::idx::lib::Range& range, std::span<double> values,
           ezo::Index pos) const override;

  const std::weak_ptr<Data>& data() const noexcept { return data_; }
  SolutionKind kind() const noexcept { return kind_; }

 private:
  std::weak_ptr<Data> data_;
  SolutionKind kind_;
};

// The primal values of the solutions in the MIP solution pool, one value position per solution
// in the order the pool lists them. With fewer than two solutions in the pool it reads the
// ordinary primal values instead.
class PoolSolutionContainer
    : public ReadOnlyResultContainer<ezo::attr::lib::AbstractRangeOnlyContainer<double>> {
 public:
  using ezo::attr::lib::AbstractRangeOnlyContainer<double>::get;

  explicit PoolSolutionContainer(std::weak_ptr<Data> data);
  ~PoolSolutionContainer() override;

  int itemCount() const override;
  int valueCount() const override;
  // A position outside the solutions the pool lists raises CheckException.
  void get(const ezo::idx::lib::Range& range, std::span<double> values,
           ezo::Index pos) const override;

  const SolutionContainer& solution() const noexcept { return solution_; }

 private:
  SolutionContainer solution_;
};

// The basis status of every column or row after the last optimisation, in the framework's basis
// codes (one value position). A basis exists only after a linear optimisation.
class BasisSolutionContainer : public ReadOnlyResultContainer<ezo::attr::AbstractContainer<int>> {
 public:
  using ezo::attr::AbstractContainer<int>::get;

  BasisSolutionContainer(std::weak_ptr<Data> data, BasisSide side);
  ~BasisSolutionContainer() override;

  int itemCount() const override;
  int valueCount() const override;
  // 0 once the problem state is gone.
  int get(ezo::Index i, ezo::Index pos) const override;
  // values holds one element per item (CheckException otherwise).
  void get(std::span<int> values, ezo::Index pos) const override;

  const std::weak_ptr<Data>& data() const noexcept { return data_; }
  BasisSide side() const noexcept { return side_; }

 private:
  std::weak_ptr<Data> data_;
  BasisSide side_;
};

}  // namespace dvn
