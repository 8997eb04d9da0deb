#pragma once

#include <utility>

#include "ezo/attr/container_dict.h"

// Typed views of a container dictionary: each shares the dictionary like the handle and answers
// exactly as it does; its type says which kind of dictionary a function or a batch expects.
// The class tree is shared with the host-side library: every view derives directly from
// ezo::attr::ContainerDict and has a destructor of its own (no common base of the views).

namespace ezo::opt::lib::sense_domain {
// The domain dictionary of objectives.
template <typename T>
class ContainerDictView : public attr::ContainerDict {
 public:
  ContainerDictView() = default;
  explicit ContainerDictView(attr::ContainerDict dict) : attr::ContainerDict(std::move(dict)) {}
  ContainerDictView(const ContainerDictView&) = default;
  ContainerDictView(ContainerDictView&&) noexcept = default;
  ContainerDictView& operator=(const ContainerDictView&) = default;
  ContainerDictView& operator=(ContainerDictView&&) noexcept = default;
  ~ContainerDictView() override = default;
};
}  // namespace ezo::opt::lib::sense_domain

namespace ezo::opt::lib::static_bounded_domain {
// The domain dictionary of bounded constraints.
template <typename T>
class ContainerDictView : public attr::ContainerDict {
 public:
  ContainerDictView() = default;
  explicit ContainerDictView(attr::ContainerDict dict) : attr::ContainerDict(std::move(dict)) {}
  ContainerDictView(const ContainerDictView&) = default;
  ContainerDictView(ContainerDictView&&) noexcept = default;
  ContainerDictView& operator=(const ContainerDictView&) = default;
  ContainerDictView& operator=(ContainerDictView&&) noexcept = default;
  ~ContainerDictView() override = default;
};
}  // namespace ezo::opt::lib::static_bounded_domain

namespace ezo::opt::lib::constraint {
// A constraint batch's dictionary.
template <typename T>
class ContainerDictView : public attr::ContainerDict {
 public:
  ContainerDictView() = default;
  explicit ContainerDictView(attr::ContainerDict dict) : attr::ContainerDict(std::move(dict)) {}
  ContainerDictView(const ContainerDictView&) = default;
  ContainerDictView(ContainerDictView&&) noexcept = default;
  ContainerDictView& operator=(const ContainerDictView&) = default;
  ContainerDictView& operator=(ContainerDictView&&) noexcept = default;
  ~ContainerDictView() override = default;
};
}  // namespace ezo::opt::lib::constraint

namespace ezo::opt::lib::identity_function {
// The function dictionary of identity functions (nonlinear rows and objectives, special ordered
// sets, indicator links).
template <typename T>
class ContainerDictView : public attr::ContainerDict {
 public:
  ContainerDictView() = default;
  explicit ContainerDictView(attr::ContainerDict dict) : attr::ContainerDict(std::move(dict)) {}
  ContainerDictView(const ContainerDictView&) = default;
  ContainerDictView(ContainerDictView&&) noexcept = default;
  ContainerDictView& operator=(const ContainerDictView&) = default;
  ContainerDictView& operator=(ContainerDictView&&) noexcept = default;
  ~ContainerDictView() override = default;
};
}  // namespace ezo::opt::lib::identity_function

namespace ezo::opt::lib::quadratic_function {
// The function dictionary of quadratic functions.
template <typename T>
class ContainerDictView : public attr::ContainerDict {
 public:
  ContainerDictView() = default;
  explicit ContainerDictView(attr::ContainerDict dict) : attr::ContainerDict(std::move(dict)) {}
  ContainerDictView(const ContainerDictView&) = default;
  ContainerDictView(ContainerDictView&&) noexcept = default;
  ContainerDictView& operator=(const ContainerDictView&) = default;
  ContainerDictView& operator=(ContainerDictView&&) noexcept = default;
  ~ContainerDictView() override = default;
};
}  // namespace ezo::opt::lib::quadratic_function
