#pragma once

#include <yaml.h>

#include <list>
#include <optional>
#include <string>

#include "ezo/yaml/event.h"
#include "ezo/yaml/exception.h"

namespace ezo::yaml {

class Registry;

// Pulls libyaml events into a queue and hands them out one by one. The first members keep the
// order shared with the host-side library: libyaml record, queue, registry, position.
class Parser {
 public:
  // Reads from a copy of `input`. Throws ParserException code 1 when libyaml cannot start.
  explicit Parser(std::string input, Registry* registry = nullptr);
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser();

  // Appends up to ten events from libyaml to the queue, stopping after a stream or document
  // end. Throws ParserException with libyaml's problem and marks on failure.
  void rawParse();
  // Takes the next event; throws ParserException code 4 when it is not of the expected type.
  Event parse(EventType expected);
  // Takes the next event only if it is a scalar.
  std::optional<Event> popEvent();
  // Puts a taken event back at the front of the queue; the position stays as it is.
  void pushFront(Event event);

  // End mark of the last event taken.
  const Mark& position() const noexcept { return position_; }
  Registry* registry() const noexcept { return registry_; }
  std::size_t queued() const noexcept { return queue_.size(); }

 private:
  Event takeFront();

  yaml_parser_t parser_;
  std::list<Event> queue_;
  Registry* registry_;
  Mark position_;
  std::string input_;
};

// Read one scalar and convert it; a text that does not convert in full throws ParserException
// code 5 "Cannot convert '<text>' to '<type>'.". Independent of the process locale.
Parser& operator>>(Parser& parser, bool& value);
Parser& operator>>(Parser& parser, int& value);
Parser& operator>>(Parser& parser, double& value);

}  // namespace ezo::yaml
