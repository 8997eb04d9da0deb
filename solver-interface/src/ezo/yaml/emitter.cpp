/*
 * Drives a libyaml emitter that writes either into the object's own string or through a caller's
 * write handler. emit counts open collections against blockDepth, forces flow style on a
 * collection opened when the count is exactly 0, then hands the event to libyaml and turns a
 * failure into an EmitterException whose code follows the libyaml error kind.
 */
#include "ezo/yaml/emitter.h"

#include <string>

namespace ezo::yaml {

namespace {

// Error kinds other than these three become kEmitterFailure.
std::uint8_t emitterCode(yaml_error_type_t error) {
  switch (error) {
    case YAML_MEMORY_ERROR:
      return kEmitterMemory;
    case YAML_WRITER_ERROR:
      return kEmitterWriter;
    case YAML_EMITTER_ERROR:
      return kEmitterSyntax;
    default:
      return kEmitterFailure;
  }
}

}  // namespace

Emitter::Emitter(int blockDepth, Registry* registry)
    : Emitter(&Emitter::appendOutput, nullptr, blockDepth, registry) {}

Emitter::Emitter(yaml_write_handler_t* handler, void* data, int blockDepth, Registry* registry)
    : registry_(registry), blockDepth_(blockDepth) {
  if (!yaml_emitter_initialize(&emitter_)) {
    throw EmitterException("Cannot initialize emitter", kEmitterMemory);
  }
  yaml_emitter_set_unicode(&emitter_, 1);
  // With no data given, the Emitter itself becomes the handler's data, which is what appendOutput
  // casts back to reach output_.
  yaml_emitter_set_output(&emitter_, handler, data != nullptr ? data : this);
}

Emitter::~Emitter() {
  yaml_emitter_delete(&emitter_);
}

int Emitter::appendOutput(void* data, unsigned char* buffer, size_t size) {
  static_cast<Emitter*>(data)->output_.append(reinterpret_cast<const char*>(buffer), size);
  return 1;
}

void Emitter::emit(Event* event) {
  if (event == nullptr) {
    return;
  }
  yaml_event_t* raw = event->raw();
  switch (raw->type) {
    case YAML_SEQUENCE_START_EVENT:
      // With blockDepth 1 the outer map keeps its style and the count drops to 0; a list inside it
      // is set to flow and the count goes to -1; the list's end brings it back to 0, so a later
      // sibling collection is also flow.
      if (blockDepth_ == 0) {
        raw->data.sequence_start.style = YAML_FLOW_SEQUENCE_STYLE;
      }
      --blockDepth_;
      break;
    case YAML_MAPPING_START_EVENT:
      if (blockDepth_ == 0) {
        raw->data.mapping_start.style = YAML_FLOW_MAPPING_STYLE;
      }
      --blockDepth_;
      break;
    case YAML_SEQUENCE_END_EVENT:
    case YAML_MAPPING_END_EVENT:
      ++blockDepth_;
      break;
    default:
      break;
  }
  const int ok = yaml_emitter_emit(&emitter_, raw);
  // Whether it succeeded or not, libyaml has taken the event's data (queued or released):
  // releasing it here again would free it twice.
  event->markConsumed();
  if (!ok) {
    throw EmitterException(emitter_.problem != nullptr ? emitter_.problem : "",
                           emitterCode(emitter_.error));
  }
}

void Emitter::flush() {
  // Before the stream starts nothing is buffered, and libyaml would abort on the unset encoding.
  if (emitter_.encoding == YAML_ANY_ENCODING) {
    return;
  }
  if (!yaml_emitter_flush(&emitter_)) {
    throw EmitterException("Cannot flush", kEmitterWriter);
  }
}

}  // namespace ezo::yaml
