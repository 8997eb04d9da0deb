#pragma once

#include <yaml.h>

#include <string>

#include "ezo/yaml/event.h"
#include "ezo/yaml/exception.h"

namespace ezo::yaml {

class Registry;

// Writes events through libyaml. The first members keep the order shared with the host-side
// library: libyaml record, registry, blockDepth.
class Emitter {
 public:
  // Writes into a text buffer (output()).
  explicit Emitter(int blockDepth, Registry* registry = nullptr);
  // Writes through a libyaml write handler.
  Emitter(yaml_write_handler_t* handler, void* data, int blockDepth, Registry* registry = nullptr);
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;
  ~Emitter();

  // Writes one event; a null pointer does nothing. Collections are written in flow style once
  // blockDepth levels are open. Throws EmitterException on failure; the event is consumed
  // either way, since libyaml has taken or released its data.
  void emit(Event* event);
  // Throws EmitterException code 2 "Cannot flush".
  void flush();

  Registry* registry() const noexcept { return registry_; }
  int blockDepth() const noexcept { return blockDepth_; }
  const std::string& output() const noexcept { return output_; }

 private:
  static int appendOutput(void* data, unsigned char* buffer, size_t size);

  yaml_emitter_t emitter_;
  Registry* registry_;
  int blockDepth_;
  std::string output_;
};

}  // namespace ezo::yaml
