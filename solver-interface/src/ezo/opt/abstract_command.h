#pragma once

namespace ezo::opt {

// A command the host can run on a solver. The order of the virtual operations is shared with the
// host-side library.
class AbstractCommand {
 public:
  virtual ~AbstractCommand() = default;
  // Whether run may be called now.
  virtual bool isAvailable() const = 0;
  virtual void run() = 0;
};

}  // namespace ezo::opt
