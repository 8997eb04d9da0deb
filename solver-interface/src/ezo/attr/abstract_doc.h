#pragma once

namespace ezo::attr {

// Documentation of an option. Only held, handed out and deleted here; its content and YAML
// form belong to the registry agents that the host framework supplies.
class AbstractDoc {
 public:
  virtual ~AbstractDoc() = default;
};

}  // namespace ezo::attr
