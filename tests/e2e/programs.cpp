// Where the end-to-end tests find the programs (programs.h).
#include "e2e/programs.h"

#include <cstdlib>

namespace starcz::test {
namespace {

#ifndef STARCZ_CLI_PATH
// The build may leave a path undefined; this fallback keeps the file compiling, and the
// environment can still name the program.
#define STARCZ_CLI_PATH ""
#endif
#ifndef STARCZ_DEMO_PATH
#define STARCZ_DEMO_PATH ""
#endif
#ifndef STARCZ_TOOL_PATH
#define STARCZ_TOOL_PATH ""
#endif
#ifndef STARCZ_HOLD_PATH
#define STARCZ_HOLD_PATH ""
#endif

std::string named(const char* variable, const char* built) {
  // An unset variable gives null and a blank one an empty string; both fall back to the path from
  // the build. The value is copied into the returned string before the environment can change.
  const char* given = std::getenv(variable);
  return given != nullptr && *given != '\0' ? given : built;
}

}  // namespace

std::string cli_program() {
  return named("STARCZ_E2E_CLI", STARCZ_CLI_PATH);
}
std::string demo_program() {
  return named("STARCZ_E2E_DEMO", STARCZ_DEMO_PATH);
}
std::string tool_program() {
  return named("STARCZ_E2E_TOOL", STARCZ_TOOL_PATH);
}
std::string hold_program() {
  return named("STARCZ_E2E_HOLD", STARCZ_HOLD_PATH);
}

std::string program_file(const std::string& name) {
#ifdef _WIN32
  return name + ".exe";
#else
  return name;
#endif
}

}  // namespace starcz::test
