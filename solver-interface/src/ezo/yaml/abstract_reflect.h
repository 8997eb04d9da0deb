#pragma once

#include <string>

#include "ezo/types.h"

namespace ezo::yaml {

class Emitter;
class Parser;

// An object that writes and reads its properties as YAML, one property at a time. The order
// of the virtual operations is shared with the host-side library: do not reorder or add any.
class AbstractReflect {
 public:
  virtual ~AbstractReflect() = default;

  virtual std::string typeName() const = 0;
  virtual bool hasProp(Tag tag) const = 0;
  virtual bool isPropDefault(Tag tag) const = 0;
  // True when documentation is held and every other property is at its default.
  virtual bool onlyDoc() const = 0;
  // Emits the value of one property, without its key; nothing for an unknown tag.
  virtual void propTo(Tag tag, Emitter& emitter) const = 0;
  // Emits key and value of every property that is not at its default; no mapping brackets.
  virtual void propsTo(Emitter& emitter) const = 0;
  // Reads the value of one property whose key the caller has consumed.
  virtual void propFrom(Tag tag, Parser& parser) = 0;
};

}  // namespace ezo::yaml
