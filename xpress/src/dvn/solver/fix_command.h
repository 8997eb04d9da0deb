#pragma once

#include <memory>

#include "ezo/opt/abstract_command.h"

namespace dvn {

class Data;

// The command {"ezo:command", 0}: fixes the problem's discrete entities once. It is available
// while the problem state lives and its problem is not fixed yet; it holds only a weak reference.
std::shared_ptr<ezo::opt::AbstractCommand> makeFixCommand(std::weak_ptr<Data> data);

}  // namespace dvn
