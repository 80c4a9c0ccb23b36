// star-cz-tool: the translator's tool. Makes and checks the patch list, shows
// and unpacks the game archive, and checks a whole package against a game.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "commands.h"
#include "files/errors.h"
#include "shell/cli/console_setup.h"
#include "tool_util.h"

namespace {

constexpr const char* kUsage =
    "usage: star-cz-tool patch make ORIGINAL.exe TRANSLATED.exe [-o FILE]\n"
    "       star-cz-tool patch check LIST EXE\n"
    "       star-cz-tool archive list STAR.DAT [--json]\n"
    "       star-cz-tool archive extract STAR.DAT DIR\n"
    "       star-cz-tool package check PACKAGE_DIR GAME_DIR\n";

constexpr const char* kHelp =
    "\n"
    "Checks an installer package of the translation before any player runs it.\n"
    "\n"
    "  patch make      writes the patch list that turns ORIGINAL into TRANSLATED\n"
    "                  (CR LF lines, 1-based decimal positions) to stdout or FILE;\n"
    "                  both files must have the same size\n"
    "  patch check     tells for each patch of LIST whether it would apply to EXE\n"
    "                  fully, partly, not at all, or is already applied; writes nothing\n"
    "  archive list    the game archive's directory: slot, name, placeholder or\n"
    "                  entry, offset, length; as JSON with --json\n"
    "  archive extract every entry of the archive into a file in the folder DIR,\n"
    "                  as the installer unpacks them\n"
    "  package check   what installing PACKAGE_DIR into GAME_DIR would do: which\n"
    "                  files of data/ replace which entries, which match none, the\n"
    "                  rebuilt archive's size, the patch list, the extra files\n"
    "\n"
    "Exit status: 0 all is well, 1 problems found or the operation failed,\n"
    "2 wrong usage.\n";

struct Arguments {
  std::vector<std::string> words;
  std::string output;
  bool json = false;
};

int usage_error(const std::string& reason) {
  std::fprintf(stderr, "star-cz-tool: %s\n%sTry 'star-cz-tool --help'.\n", reason.c_str(), kUsage);
  return 2;
}

// Returns 0 when the arguments are fine, else the exit status to end with.
int parse(const std::vector<std::string>& argv, Arguments& args, bool& help) {
  bool options_done = false;
  bool have_output = false;
  const std::size_t argc = argv.size();
  for (std::size_t i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (!options_done && (a == "--help" || a == "-h")) {
      help = true;
      return 0;
    }
    if (!options_done && a == "--") {
      options_done = true;
    } else if (!options_done && (a == "-o" || a == "--output")) {
      if (i + 1 >= argc) return usage_error(a + " needs a file name");
      if (have_output) return usage_error("only one " + a + " is allowed");
      args.output = argv[++i];
      have_output = true;
      if (args.output.empty()) return usage_error(a + " needs a file name");
    } else if (!options_done && a == "--json") {
      args.json = true;
    } else if (!options_done && a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option " + a);
    } else {
      args.words.push_back(a);
    }
  }
  return 0;
}

int dispatch(const Arguments& args) {
  const std::vector<std::string>& w = args.words;
  if (w.empty()) return usage_error("no command given");
  if (w.size() < 2) return usage_error("'" + w[0] + "' needs a command");
  const std::string command = w[0] + " " + w[1];
  const std::size_t operands = w.size() - 2;

  const bool known = command == "patch make" || command == "patch check" || command == "archive list" ||
                     command == "archive extract" || command == "package check";
  if (!known) return usage_error("unknown command '" + command + "'");
  if (!args.output.empty() && command != "patch make") return usage_error("-o belongs to 'patch make' only");
  if (args.json && command != "archive list") return usage_error("--json belongs to 'archive list' only");

  const std::size_t wanted = command == "archive list" ? 1 : 2;
  if (operands != wanted) {
    return usage_error("'" + command + "' takes " + std::to_string(wanted) +
                       (wanted == 1 ? " file" : " arguments") + ", not " + std::to_string(operands));
  }
  using namespace starcz::tool;
  if (command == "patch make") return run_patch_make(w[2], w[3], args.output);
  if (command == "patch check") return run_patch_check(w[2], w[3]);
  if (command == "archive list") return run_archive_list(w[2], args.json);
  if (command == "archive extract") return run_archive_extract(w[2], w[3]);
  return run_package_check(w[2], w[3]);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The patch list goes out with its CR LF as it stands.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  Arguments args;
  bool help = false;
  starcz::prepare_console();
  if (const int status = parse(starcz::utf8_arguments(argc, argv), args, help); status != 0) return status;
  if (help) {
    std::printf("%s%s", kUsage, kHelp);
    return 0;
  }
  try {
    const int status = dispatch(args);
    std::fflush(stdout);
    return status;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "star-cz-tool: %s\n", starcz::error_box_text(e.what()).c_str());
    return 1;
  }
}
