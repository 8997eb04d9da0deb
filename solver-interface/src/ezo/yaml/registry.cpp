/*
 * Routes reading and writing of a documentation object to the host's registry: the first agent
 * whose dynamic type is AbstractAgent<DocView> does the work. Without a registry or such an agent
 * each operator throws with a fixed type name.
 */
#include "ezo/yaml/registry.h"

#include <string>

#include "ezo/yaml/emitter.h"
#include "ezo/yaml/exception.h"
#include "ezo/yaml/parser.h"

namespace ezo::yaml {

namespace {

constexpr const char* kDocTypeName = "ezo::View<const ezo::attr::AbstractDoc>";

std::string agentRequiredMessage(const char* type) {
  return std::string("Registry agent required for '") + type + "'.";
}

// The first agent for T, held while it is used; null when there is none.
template <typename T>
std::shared_ptr<Registry::AbstractAgent<T>> findAgent(const Registry* registry) {
  if (registry == nullptr) {
    return nullptr;
  }
  for (const auto& agent : registry->agents) {
    // The cast yields null both for a null entry and for an agent of another type, so both are
    // passed over.
    if (auto typed = std::dynamic_pointer_cast<Registry::AbstractAgent<T>>(agent)) {
      return typed;
    }
  }
  return nullptr;
}

}  // namespace

Parser& operator>>(Parser& parser, DocView& doc) {
  const auto agent = findAgent<DocView>(parser.registry());
  if (!agent) {
    // No event has been read for the doc, so the parser's position, the end of the last taken
    // event, serves as both marks.
    throw ParserException(agentRequiredMessage(kDocTypeName), parser.position(), parser.position(),
                          kParserConversion);
  }
  agent->read(parser, doc);
  return parser;
}

Emitter& operator<<(Emitter& emitter, const DocView& doc) {
  const auto agent = findAgent<DocView>(emitter.registry());
  if (!agent) {
    // The emitter is flushed before the throw.
    emitter.flush();
    throw EmitterException(agentRequiredMessage(kDocTypeName), kEmitterNoAgent);
  }
  agent->write(emitter, doc);
  return emitter;
}

}  // namespace ezo::yaml
