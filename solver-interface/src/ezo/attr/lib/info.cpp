/*
 * Implements YAML reflection for option metadata, with explicit instantiations for bool, int,
 * double and std::string. Writing walks kBaseProps in order and emits a key and value only for
 * properties that are not at their default. Reading dispatches on the tag and stores the parsed
 * value in the matching field. propTo and propFrom delegate to basePropTo and basePropFrom, whose
 * bool result tells a subclass whether the tag was one of the base properties.
 */
#include "ezo/attr/lib/info.h"

#include <algorithm>

#include "ezo/attr/lib/info_yaml.h"
#include "ezo/yaml/emitter.h"
#include "ezo/yaml/parser.h"
#include "ezo/yaml/registry.h"

namespace ezo::attr::lib {

template <typename T>
std::string Info<T>::typeName() const {
  return typeNameWith("ezo::attr::lib::Info<");
}

template <typename T>
bool Info<T>::isBaseProp(Tag tag) {
  return std::find(std::begin(kBaseProps), std::end(kBaseProps), tag) != std::end(kBaseProps);
}

template <typename T>
bool Info<T>::hasProp(Tag tag) const {
  return isBaseProp(tag);
}

template <typename T>
bool Info<T>::isPropDefault(Tag tag) const {
  if (tag == "name") {
    return name_.empty();
  }
  if (tag == "ref") {
    return !ref_.has_value();
  }
  if (tag == "n_max") {
    return nMax_ == 1;
  }
  if (tag == "s_set") {
    return sSet_;
  }
  if (tag == "def") {
    return !def_.has_value();
  }
  if (tag == "doc") {
    return !doc_;
  }
  return false;
}

template <typename T>
bool Info<T>::onlyDoc() const {
  if (!doc_) {
    return false;
  }
  // True only when a doc is present and every other base property is at its default. The qualified
  // Info<T>::isPropDefault call bypasses virtual dispatch, so subclass overrides are not
  // consulted.
  return std::all_of(std::begin(kBaseProps), std::end(kBaseProps),
                     [this](Tag tag) { return tag == "doc" || Info<T>::isPropDefault(tag); });
}

template <typename T>
bool Info<T>::basePropTo(Tag tag, yaml::Emitter& emitter) const {
  if (tag == "name") {
    detail::writeName(emitter, name_);
  } else if (tag == "ref") {
    detail::writeOptional(emitter, ref_);
  } else if (tag == "n_max") {
    detail::writeValue(emitter, nMax_);
  } else if (tag == "s_set") {
    detail::writeValue(emitter, sSet_);
  } else if (tag == "def") {
    detail::writeOptional(emitter, def_);
  } else if (tag == "doc") {
    if (doc_) {
      emitter << doc_;
    }
  } else {
    return false;
  }
  return true;
}

template <typename T>
void Info<T>::propTo(Tag tag, yaml::Emitter& emitter) const {
  basePropTo(tag, emitter);
}

template <typename T>
void Info<T>::emitPair(Tag tag, yaml::Emitter& emitter) const {
  if (!this->isPropDefault(tag)) {
    detail::writeKey(emitter, tag);
    this->propTo(tag, emitter);
  }
}

template <typename T>
void Info<T>::propsTo(yaml::Emitter& emitter) const {
  for (Tag tag : kBaseProps) {
    emitPair(tag, emitter);
  }
}

template <typename T>
bool Info<T>::basePropFrom(Tag tag, yaml::Parser& parser) {
  if (tag == "name") {
    detail::readValue(parser, name_);
  } else if (tag == "ref") {
    // Read into a local first: a failed conversion leaves the id as it was.
    ref_ = detail::readOptional<int>(parser);
  } else if (tag == "n_max") {
    int value = 0;
    detail::readValue(parser, value);
    // A negative count is stored as 0, so -3 becomes 0. This differs from the constructor, which
    // raises any given value below 1 to 1.
    nMax_ = std::max(value, 0);
  } else if (tag == "s_set") {
    bool value = false;
    detail::readValue(parser, value);
    sSet_ = value;
  } else if (tag == "def") {
    const std::optional<T> value = detail::readOptional<T>(parser);
    if (value) {
      // A null form (empty, "~" or "null") leaves def_ unchanged. Any other value goes through the
      // virtual clampValue, and a refusal throws a parser error naming the tag and quoting the
      // value's text.
      std::optional<T> clamped = this->clampValue(*value);
      if (!clamped) {
        detail::throwValueNotSupported(parser, tag, detail::valueText(*value));
      }
      def_ = std::move(clamped);
    }
  } else if (tag == "doc") {
    parser >> doc_;
  } else {
    return false;
  }
  return true;
}

template <typename T>
void Info<T>::propFrom(Tag tag, yaml::Parser& parser) {
  basePropFrom(tag, parser);
}

// These instantiations match the extern declarations in the header, so the member definitions are
// compiled only here, for the four value types.
template class Info<bool>;
template class Info<int>;
template class Info<double>;
template class Info<std::string>;

}  // namespace ezo::attr::lib
