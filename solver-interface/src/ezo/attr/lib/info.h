#pragma once

#include <climits>
#include <optional>
#include <string>
#include <utility>

#include "ezo/attr/abstract_info.h"
#include "ezo/attr/exception.h"
#include "ezo/exception.h"
#include "ezo/types.h"
#include "ezo/view.h"
#include "ezo/yaml/abstract_reflect.h"

namespace ezo::attr::lib {

namespace detail {
template <typename T>
struct InfoTraits;
template <>
struct InfoTraits<bool> {
  static constexpr ValueType kType = kBoolType;
  static constexpr const char* kWord = "Bool";
};
template <>
struct InfoTraits<int> {
  static constexpr ValueType kType = kIntType;
  static constexpr const char* kWord = "Int32";
};
template <>
struct InfoTraits<double> {
  static constexpr ValueType kType = kDoubleType;
  static constexpr const char* kWord = "Float64";
};
template <>
struct InfoTraits<std::string> {
  static constexpr ValueType kType = kStringType;
  static constexpr const char* kWord = "String";
};

// An absent limit means "no limit"; a given one is at least 1.
constexpr int normalisedNMax(std::optional<int> nMax) {
  if (!nMax) {
    return INT_MAX;
  }
  return *nMax >= 1 ? *nMax : 1;
}
}  // namespace detail

// Metadata of one option: name, id, value limit, settability, optional default and
// documentation. T is bool, int, double or std::string. Built in place and never copied.
template <typename T>
class Info : public AbstractInfo<T>, public yaml::AbstractReflect {
 public:
  using value_type = T;

  // Non-explicit so that catalogue rows can be written as braced lists.
  Info(std::string name, std::optional<int> nMax, bool sSet, std::optional<T> def,
       std::optional<int> ref, View<const AbstractDoc> doc)
      : name_(std::move(name)),
        ref_(ref),
        sSet_(sSet),
        nMax_(detail::normalisedNMax(nMax)),
        def_(std::move(def)),
        doc_(std::move(doc)) {}
  Info(const Info&) = delete;
  Info& operator=(const Info&) = delete;
  ~Info() override = default;

  ValueType type() const override { return detail::InfoTraits<T>::kType; }
  View<const std::string> name() const override {
    return name_.empty() ? View<const std::string>() : View<const std::string>::borrowed(&name_);
  }
  std::optional<int> ref() const override { return ref_; }
  int nMax() const override { return nMax_; }
  bool hasDefault() const override { return def_.has_value(); }
  bool sSet() const override { return sSet_; }
  View<const AbstractDoc> doc() const override {
    return View<const AbstractDoc>::borrowed(doc_.get());
  }
  T getDefault() const override {
    if (!def_) {
      throw makeDefaultNotSupportedException();
    }
    return *def_;
  }
  std::optional<T> clampValue(const T& value) const override { return value; }

  std::string typeName() const override;
  bool hasProp(Tag tag) const override;
  bool isPropDefault(Tag tag) const override;
  bool onlyDoc() const override;
  void propTo(Tag tag, yaml::Emitter& emitter) const override;
  void propsTo(yaml::Emitter& emitter) const override;
  void propFrom(Tag tag, yaml::Parser& parser) override;

  // Makes the clamped value the default; throws CheckException code 1 when it is refused.
  void setDefault(const T& value) {
    std::optional<T> clamped = this->clampValue(value);
    if (!clamped) {
      throw makeCheckTrueException(boolCheckMessage("supportsValue(value)", true));
    }
    def_ = std::move(clamped);
  }

 protected:
  // The properties shared by every info, in the order in which they are written.
  static constexpr Tag kBaseProps[] = {"name", "ref", "n_max", "s_set", "def", "doc"};

  std::string typeNameWith(const char* prefix) const {
    return std::string(prefix) + detail::InfoTraits<T>::kWord + ">";
  }
  // Writes the value of one property of this class; false when the tag is not one of them.
  bool basePropTo(Tag tag, yaml::Emitter& emitter) const;
  bool basePropFrom(Tag tag, yaml::Parser& parser);
  void emitPair(Tag tag, yaml::Emitter& emitter) const;
  static bool isBaseProp(Tag tag);

  std::string name_;
  std::optional<int> ref_;
  bool sSet_;
  int nMax_;
  std::optional<T> def_;
  View<const AbstractDoc> doc_;
};

extern template class Info<bool>;
extern template class Info<int>;
extern template class Info<double>;
extern template class Info<std::string>;

}  // namespace ezo::attr::lib
