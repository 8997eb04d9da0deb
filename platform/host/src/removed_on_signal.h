// A file the program made under a name of its own, removed if a signal ends the program while the
// name is there: the temporary solution file between its creation and its rename.
#pragma once

#include <signal.h>

#include <array>
#include <string>

namespace host {

class RemovedOnSignal {
 public:
  // The signals that end the program unless it handles them, and that it handles here: the
  // terminal's (Ctrl+C, Ctrl+\, a closed terminal) and kill's default.
  static constexpr std::array<int, 4> kSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

  // Handles the signals that would end the program until destroyed: each removes the file
  // named, then ends the program as it would have ended without the handler.
  RemovedOnSignal();
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // Makes the file with make() (true when it made it) and, where it did, names it for removal,
  // with the signals held back in between so that none falls between the two.
  template <typename Make>
  bool make(const std::string& path, const Make& make) {
    const Held held;
    const bool made = make();
    if (made) {
      name(path);
    }
    return made;
  }

  // Renames the file with move(): once it has gone, no signal removes what then has its name.
  template <typename Move>
  bool move(const Move& move) {
    const Held held;
    const bool moved = move();
    if (moved) {
      forget();
    }
    return moved;
  }

 private:
  // The signals blocked while it lives.
  class Held {
   public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    sigset_t previous_{};
  };

  void name(const std::string& path);
  void forget();

  std::array<struct sigaction, kSignals.size()> previous_{};
};

}  // namespace host
