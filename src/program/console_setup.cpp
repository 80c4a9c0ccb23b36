// What the console set-up does alike on every system (console_setup.h).
#include "program/console_setup.h"

#include <cstdio>

namespace starcz {

void wait_for_enter() {
  for (int c; (c = std::getchar()) != EOF && c != '\n';) {
  }
}

}  // namespace starcz
