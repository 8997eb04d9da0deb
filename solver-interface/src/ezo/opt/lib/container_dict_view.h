#pragma once

#include <utility>

#include "ezo/attr/container_dict.h"

// Typed views of a container dictionary: each shares the dictionary like the handle and answers
// exactly as it does; its type says which kind of dictionary a function or a batch expects.
// The class tree is shared with the host-side library: every view derives directly from
// ezo::attr::ContainerDict and has a destructor of its own (no common base of the views).

#define EZO_CONTAINER_DICT_VIEW(space)                                                             \
  namespace ezo::opt::lib::space {                                                                 \
  template <typename T>                                                                            \
  class ContainerDictView : public attr::ContainerDict {                                           \
   public:                                                                                         \
    ContainerDictView() = default;                                                                 \
    explicit ContainerDictView(attr::ContainerDict dict) : attr::ContainerDict(std::move(dict)) {} \
    ContainerDictView(const ContainerDictView&) = default;                                         \
    ContainerDictView(ContainerDictView&&) noexcept = default;                                     \
    ContainerDictView& operator=(const ContainerDictView&) = default;                              \
    ContainerDictView& operator=(ContainerDictView&&) noexcept = default;                          \
    ~ContainerDictView() override = default;                                                       \
  };                                                                                               \
  }

// The domain dictionary of objectives.
EZO_CONTAINER_DICT_VIEW(sense_domain)
// The domain dictionary of bounded constraints.
EZO_CONTAINER_DICT_VIEW(static_bounded_domain)
// A constraint batch's dictionary.
EZO_CONTAINER_DICT_VIEW(constraint)
// The function dictionary of identity functions (nonlinear rows and objectives, special ordered
// sets, indicator links).
EZO_CONTAINER_DICT_VIEW(identity_function)
// The function dictionary of quadratic functions.
EZO_CONTAINER_DICT_VIEW(quadratic_function)

#undef EZO_CONTAINER_DICT_VIEW
