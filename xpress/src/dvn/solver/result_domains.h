#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ezo/attr/container.h"
#include "ezo/idx/lib/list.h"
#include "ezo/idx/list.h"
#include "ezo/opt/lib/domain_container_dict.h"
#include "ezo/types.h"

namespace dvn {

class Data;

// Ids of the variable domain's containers.
enum VarDomainId : int {
  kVarBasisIn = 5,      // the basis statuses the host gave (shared with the problem state)
  kVarInfeasible = 6,   // infeasibility marks of the last solve (shared)
  kVarPoolValues = 7,   // primal values, one value position per pool solution
  kVarReducedCost = 8,  // reduced costs
  kVarBasisOut = 9,     // basis statuses after the solve
};

// Ids of the linear-constraint domain's containers.
enum LinConstrDomainId : int {
  kRowBasisIn = 3,
  kRowInfeasible = 4,
  kRowSlack = 5,
  kRowDual = 6,
  kRowBasisOut = 7,
};

// Ids of the objective domain's containers.
enum ObjDomainId : int {
  kObjValue = 5,
  kObjBound = 6,
};

// Which objective an objective domain serves.
enum ObjKind : std::int8_t {
  kLinearObjectives = 0,
  kQuadraticObjective = 1,
  kNonlinearObjective = 2,
};

// What the three result domains share: a weak pointer to the problem state, no names, and as
// ids those of the first kIdSpaceEnd candidates that has(int) accepts.
template <typename Base, int kIdSpaceEnd>
class ResultDomain : public Base {
 public:
  explicit ResultDomain(std::weak_ptr<Data> data) : data_(std::move(data)) {}
  ~ResultDomain() override = default;

  int size() const override {
    int count = 0;
    for (int id = 0; id < kIdSpaceEnd; ++id) {
      count += this->has(id) ? 1 : 0;
    }
    return count;
  }
  ezo::idx::List ids() const override {
    std::vector<int> values;
    for (int id = 0; id < kIdSpaceEnd; ++id) {
      if (this->has(id)) {
        values.push_back(id);
      }
    }
    return ezo::idx::List(std::make_shared<ezo::idx::lib::List>(std::move(values)));
  }
  std::optional<std::string> name(int /*id*/) const override { return std::nullopt; }
  std::optional<int> id(std::string_view /*name*/) const override { return std::nullopt; }
  bool has(std::string_view /*name*/) const override { return false; }
  ezo::attr::BaseContainer container(std::string_view /*name*/) const override { return {}; }

  using Base::container;
  using Base::has;

 protected:
  // The problem state for the duration of one call; null once it is gone.
  std::shared_ptr<Data> lockData() const { return data_.lock(); }

 private:
  std::weak_ptr<Data> data_;
};

// The results per variable. Once the problem state is gone it still tells its ids but gives only
// absent containers.
class VarDomain : public ResultDomain<ezo::opt::lib::interval_domain::AbstractContainerDict, 14> {
 public:
  using ResultDomain::ResultDomain;
  ~VarDomain() override;

  bool has(int id) const override;
  ezo::attr::BaseContainer container(int id) const override;

  using ResultDomain::container;
  using ResultDomain::has;
};

// The results per linear constraint: item k is the row at position k of the linear rows. While
// rows of other kinds exist the per-row containers are seen through the linear rows.
class LinConstrDomain
    : public ResultDomain<ezo::opt::lib::static_bounded_domain::AbstractContainerDict, 10> {
 public:
  using ResultDomain::ResultDomain;
  ~LinConstrDomain() override;

  bool has(int id) const override;
  ezo::attr::BaseContainer container(int id) const override;

  using ResultDomain::container;
  using ResultDomain::has;
};

// The objective value and best bound of the one objective of a kind, read from the optimiser
// whenever the container is read. Asked inside a callback context it reads the callback's
// problem through the callback view.
class ObjDomain : public ResultDomain<ezo::opt::lib::sense_domain::AbstractContainerDict, 9> {
 public:
  // The problem the domain reads.
  enum class Source : std::uint8_t { kProblem, kCallbackView, kNone };

  // context: the callback context the domain is asked in, null outside callbacks. Only which
  // problem it selects is kept, so the context need not outlive the call.
  ObjDomain(std::weak_ptr<Data> data, ObjKind kind, const ezo::Id* context);
  ~ObjDomain() override;

  // Ids 5 and 6, unless the domain was asked in a context that is none of the link's three.
  bool has(int id) const override;
  ezo::attr::BaseContainer container(int id) const override;

  using ResultDomain::container;
  using ResultDomain::has;

  ObjKind kind() const noexcept { return kind_; }
  Source source() const noexcept { return source_; }

 private:
  ObjKind kind_;
  Source source_;
};

}  // namespace dvn
