#pragma once

#include <list>
#include <memory>
#include <string>

#include "ezo/attr/abstract_doc.h"
#include "ezo/view.h"

namespace ezo::yaml {

class Emitter;
class Parser;

// Agents that read and write values whose YAML form only the host knows. The order of the
// virtual operations is shared with the host-side library.
class Registry {
 public:
  class AbstractBaseAgent {
   public:
    virtual ~AbstractBaseAgent() = default;
    // Names the type the agent handles; not called by the framework.
    virtual std::string typeName() const = 0;
  };

  template <typename T>
  class AbstractAgent : public AbstractBaseAgent {
   public:
    virtual void write(Emitter& emitter, const T& value) = 0;
    virtual void read(Parser& parser, T& value) = 0;
  };

  // Searched from first to last; null entries are skipped.
  std::list<std::shared_ptr<AbstractBaseAgent>> agents;
};

using DocView = View<const attr::AbstractDoc>;

// Read and write a documentation object through the first matching registry agent. Without
// one, reading throws ParserException code 5 and writing flushes and throws EmitterException
// code 4 "Registry agent required for '...'.".
Parser& operator>>(Parser& parser, DocView& doc);
Emitter& operator<<(Emitter& emitter, const DocView& doc);

}  // namespace ezo::yaml
