// Ctrl+C held off while the tool writes something it must take away whole
// again (a package, the scratch game of an install run): the interrupt waits
// until the writer, which asks between its steps, has removed its files, and
// then ends the program as it would have at once. Holds nest.
#pragma once

#include <stdexcept>

namespace starcz::tool {

class HeldInterrupts {
 public:
  HeldInterrupts();
  // Lets a held interrupt through: the program ends here (on Windows this
  // thread waits for the end).
  ~HeldInterrupts();
  HeldInterrupts(const HeldInterrupts&) = delete;
  HeldInterrupts& operator=(const HeldInterrupts&) = delete;

  // An interrupt came and is held.
  static bool pending();
};

// Thrown by a writer that finds an interrupt held, so that its clean-up
// runs before the interrupt ends the program.
class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("interrupted") {}
};

inline void stop_if_interrupted() {
  if (HeldInterrupts::pending()) throw Interrupted();
}

}  // namespace starcz::tool
