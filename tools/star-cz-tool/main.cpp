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
#include "files/files.h"
#include "files/interrupt.h"
#include "program/console_setup.h"
#include "program/version_line.h"
#include "tool_util.h"

namespace {

// The synopsis without the explanations: usage_error prints it after each refused call, while
// --help prints it together with kHelp. It has to end in a line break, because usage_error puts
// its "Try" line straight after it.
constexpr const char* kUsage =
    "usage: star-cz-tool patch make ORIGINAL.exe TRANSLATED.exe [-o FILE [--force]]\n"
    "       star-cz-tool patch check LIST EXE\n"
    "       star-cz-tool archive list STAR.DAT [--json]\n"
    "       star-cz-tool archive extract STAR.DAT DIR\n"
    "       star-cz-tool package check PACKAGE_DIR GAME_DIR [--strict]\n"
    "       star-cz-tool package build CONTENT_DIR OUT_DIR [--game GAME_DIR [--label LABEL]]... [--strict]\n"
    "       star-cz-tool --help | --version\n";

// Opens with an empty line because main prints it directly after kUsage. Rules that the code below
// enforces are told here a second time, such as exit status 2 from usage_error and 1 from main's
// handler, so a change to one needs the same change here.
constexpr const char* kHelp =
    "\n"
    "Checks an installer package of the translation before any player runs it,\n"
    "and builds the package a player gets.\n"
    "\n"
    "  patch make      writes the patch list that turns ORIGINAL into TRANSLATED\n"
    "                  (CR LF lines, 1-based decimal positions) to stdout or FILE;\n"
    "                  both files must have the same size. An existing FILE is\n"
    "                  refused, and kept, unless --force is given\n"
    "  patch check     tells for each patch of LIST whether it would apply to EXE\n"
    "                  fully, partly, not at all, or is already applied; writes nothing\n"
    "  archive list    the game archive's directory: slot, name, placeholder or\n"
    "                  entry, offset, length; as JSON with --json\n"
    "  archive extract every entry of the archive into a file in the folder DIR\n"
    "                  (made if it is missing), as the installer unpacks them;\n"
    "                  each file gets its name only when it is whole. Refuses,\n"
    "                  before it writes anything, a file that cannot be the game's archive: one\n"
    "                  shorter than the directory (24841 bytes), or one in which\n"
    "                  more than a tenth of the 1242 slots hold names the installer\n"
    "                  refuses\n"
    "  package check   what installing PACKAGE_DIR into GAME_DIR would do: which\n"
    "                  files of data/ replace which entries, which match none, the\n"
    "                  rebuilt archive's size, the patch list against star.exe,\n"
    "                  the extra files; where PACKAGE_DIR has alone/versions.txt,\n"
    "                  which listed version GAME_DIR is (original, installed, half\n"
    "                  installed) or that it is none of them. Every check that\n"
    "                  package build makes of the content it makes too, in the\n"
    "                  same words\n"
    "  package build   makes the player's package OUT_DIR (a new folder) from\n"
    "                  CONTENT_DIR (data/ and alone/), the installer programs and\n"
    "                  the player's text CTIME.TXT beside this tool (each copied\n"
    "                  as it is), once the checks pass: names in data/ the\n"
    "                  installer accepts, no folder in data/, no backup or editor\n"
    "                  left-overs, data/ not empty, the four extra files, a\n"
    "                  well-formed patch list with CR LF line ends; with --game\n"
    "                  also the whole package check against GAME_DIR.\n"
    "                  Any problem: nothing is written. A symbolic link is copied\n"
    "                  as the file it leads to.\n"
    "                  --game is given once for each version of the game the\n"
    "                  translation fits (a clean copy of each), each followed by\n"
    "                  --label LABEL, the name the player is told (default: the\n"
    "                  folder's own name). Then every patch must match each\n"
    "                  version's star.exe fully, and the package gets\n"
    "                  alone/versions.txt: the size and SHA-256 of each version's\n"
    "                  star.exe and data/star.dat and of what an install makes of\n"
    "                  them, found by installing into a scratch copy. The\n"
    "                  installer then refuses any other game and can put the\n"
    "                  original back. Without --game the names in data/ are not\n"
    "                  checked against an archive and no version is listed: the\n"
    "                  last lines say so\n"
    "\n"
    "Both package commands warn about a text saved as UTF-8 or with a byte-order\n"
    "mark, where the game reads 8-bit texts (code page 1250): files of data/ ending\n"
    "in .TXT or .LTX, the four extra files, and the texts of the patch list. With\n"
    "--strict a warning counts as a problem.\n"
    "\n"
    "A name the installer accepts is a plain file name: not empty, no byte below 32\n"
    "and none of \\ / : * ? \" < > |, not \".\" or \"..\", not ending in a dot or a\n"
    "blank, and no Windows device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$,\n"
    "CONOUT$), alone or before an extension.\n"
    "\n"
    "Patch list lines are counted from 1, blank lines too, as an editor counts them.\n"
    "\n"
    "Lines beginning \"warning:\" (on stderr) do not change the exit status.\n"
    "Exit status: 0 all is well, 1 problems found or the operation failed,\n"
    "2 wrong usage.\n";

// The command line as parse recorded it. Options may stand before, between or after the words, so
// parse cannot yet know whether an option suits the command; dispatch decides that once the
// command is known.
struct Arguments {
  // In the order given: the two words of the command first, then its operands, which dispatch
  // takes as words[2] and words[3].
  std::vector<std::string> words;
  // Empty means that -o was not given. parse refuses an empty file name, so the two cases cannot
  // be mixed up.
  std::string output;
  // In the order given, which is also the order in which package build checks them. A label stays
  // "" when no --label follows its --game.
  std::vector<starcz::tool::GameToList> games;
  bool labelled = false;  // the last --game has its --label
  bool json = false;
  bool strict = false;
  bool force = false;
};

// Help and Version end the parsing with status 0, just as a good command line does, so main has to
// look at this before it dispatches.
enum class Asked { Run, Help, Version };

// Returns the exit status for wrong usage, so that a check can report and leave in one statement.
// It writes to stderr at once and not through Printed, since no command has run yet when it is
// called.
int usage_error(const std::string& reason) {
  std::fprintf(stderr, "star-cz-tool: %s\n%sTry 'star-cz-tool --help'.\n", reason.c_str(), kUsage);
  return 2;
}

// Returns 0 when the arguments are fine, else the exit status to end with.
int parse(const std::vector<std::string>& argv, Arguments& args, Asked& asked) {
  // Set by "--". From then on each argument is a plain word, so a file whose name begins with a
  // dash can still be given as an operand.
  bool options_done = false;
  bool have_output = false;
  const std::size_t argc = argv.size();
  // An option with a value moves i past that value, so the value is never read as an option
  // itself: "-o --json" names a file "--json" and does not set json.
  for (std::size_t i = 0; i < argc; ++i) {
    const std::string& a = argv[i];
    // Acts at once, and the arguments after it are not looked at: "--help --bogus" shows the help,
    // but "--bogus --help" is wrong usage, because the unknown option is met first.
    if (!options_done && (a == "--help" || a == "-h")) {
      asked = Asked::Help;
      return 0;
    }
    if (!options_done && a == "--version") {
      asked = Asked::Version;
      return 0;
    }
    if (!options_done && a == "--") {
      options_done = true;
    } else if (!options_done && (a == "-o" || a == "--output")) {
      if (i + 1 >= argc) return usage_error(a + " needs a file name");
      // -o and --output count as one option, so giving one of each is refused too, instead of the
      // later one winning silently.
      if (have_output) return usage_error("only one " + a + " is allowed");
      args.output = argv[++i];
      have_output = true;
      if (args.output.empty()) return usage_error(a + " needs a file name");
    } else if (!options_done && a == "--game") {
      // The count is tested first, so argv[i + 1] is read only when there is one.
      if (i + 1 >= argc || argv[i + 1].empty()) return usage_error(a + " needs a folder");
      args.games.push_back({argv[++i], ""});
      // The flag speaks of the newest --game only. Without this reset, "--game A --label x --game
      // B --label y" would be refused at the second label.
      args.labelled = false;
    } else if (!options_done && a == "--label") {
      if (i + 1 >= argc || argv[i + 1].empty()) return usage_error(a + " needs a text");
      // Must come before back() below, which is undefined on an empty vector.
      if (args.games.empty()) return usage_error(a + " follows the --game GAME_DIR it names");
      if (args.labelled) return usage_error("only one " + a + " for each --game");
      args.games.back().label = argv[++i];
      args.labelled = true;
    } else if (!options_done && a == "--json") {
      args.json = true;
    } else if (!options_done && a == "--strict") {
      args.strict = true;
    } else if (!options_done && a == "--force") {
      args.force = true;
    } else if (!options_done && a.size() > 1 && a[0] == '-') {
      // The size test lets a lone "-" through as a word, and an empty argument becomes a word as
      // well.
      return usage_error("unknown option " + a);
    } else {
      args.words.push_back(a);
    }
  }
  return 0;
}

// Checks the command, then the options, then the number of operands, and touches no file until all
// of them pass. Only the first mistake is reported. The result is the command's own exit status,
// or 2 from usage_error.
int dispatch(const Arguments& args, starcz::tool::Printed& printed) {
  const std::vector<std::string>& w = args.words;
  if (w.empty()) return usage_error("no command given");
  // Serves two checks: it is the hint shown when the second word is missing, and nullptr marks a
  // first word that no command has.
  const char* second = w[0] == "patch"     ? "make or check"
                       : w[0] == "archive" ? "list or extract"
                       : w[0] == "package" ? "check or build"
                                           : nullptr;
  if (second == nullptr) return usage_error("unknown command '" + w[0] + "'");
  // From here on w has at least two elements, which makes w[1] valid and keeps the subtraction for
  // operands from wrapping around.
  if (w.size() < 2) return usage_error("'" + w[0] + "' needs a command: " + second);
  const std::string command = w[0] + " " + w[1];
  const std::size_t operands = w.size() - 2;

  // The pair is tested as a whole: "archive check" has a known first word and a second word known
  // elsewhere, yet is no command.
  const bool known = command == "patch make" || command == "patch check" || command == "archive list" ||
                     command == "archive extract" || command == "package check" || command == "package build";
  if (!known) return usage_error("unknown command '" + command + "'");
  if (!args.output.empty() && command != "patch make") return usage_error("-o belongs to 'patch make' only");
  if (args.json && command != "archive list") return usage_error("--json belongs to 'archive list' only");
  // Without -o the list goes to stdout and there is no file to overwrite, so --force is refused
  // there as well.
  if (args.force && (command != "patch make" || args.output.empty()))
    return usage_error("--force belongs to 'patch make -o FILE' only");
  if (!args.games.empty() && command != "package build") {
    return usage_error(std::string(args.labelled ? "--game and --label belong" : "--game belongs") +
                       " to 'package build' only");
  }
  if (args.strict && w[0] != "package")
    return usage_error("--strict belongs to 'package check' and 'package build' only");

  // "archive list a b" is answered with "takes 1 file, not 2", and "patch check a" with "takes 2
  // arguments, not 1". Passing this check is what makes w[2], and w[3] for the other commands,
  // valid below.
  const std::size_t wanted = command == "archive list" ? 1 : 2;
  if (operands != wanted) {
    return usage_error("'" + command + "' takes " + std::to_string(wanted) +
                       (wanted == 1 ? " file" : " arguments") + ", not " + std::to_string(operands));
  }
  using namespace starcz::tool;
  starcz::files::FileSystem& fs = starcz::files::native();
  if (command == "patch make") return run_patch_make(fs, w[2], w[3], args.output, printed, args.force);
  if (command == "patch check") return run_patch_check(fs, w[2], w[3], printed);
  if (command == "archive list") return run_archive_list(fs, w[2], args.json, printed);
  if (command == "archive extract") return run_archive_extract(fs, w[2], w[3], printed);
  const CheckOptions options{args.strict};
  if (command == "package check") return run_package_check(fs, w[2], w[3], printed, options);
  // Needs no test because the known commands leave only "package build". A command added to that
  // list without a line of its own above would end up here and start a build.
  return run_package_build(fs, starcz::files::native_host(), w[2], w[3], args.games, printed, options);
}

// What a command collected, on its way out also after a failure.
void print(starcz::tool::Printed& printed) {
  starcz::tool::write_out(stdout, printed.out);
  starcz::tool::write_out(stderr, printed.err);
  // Emptied so that a second call does not write the same text again.
  printed = {};
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The patch list goes out with its CR LF as it stands.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  Arguments args;
  Asked asked = Asked::Run;
  starcz::prepare_console();
  // Ctrl+C takes the lock and the file being written away with the tool.
  starcz::files::interrupt::install();
  // Status 0 does not yet mean that there is a command to run: --help and --version return it too
  // and are handled next.
  if (const int status = parse(starcz::utf8_arguments(argc, argv), args, asked); status != 0) return status;
  if (asked == Asked::Help) {
    std::printf("%s%s", kUsage, kHelp);
    return 0;
  }
  if (asked == Asked::Version) {
    std::printf("%s", starcz::version_line("star-cz-tool").c_str());
    return 0;
  }
  starcz::tool::Printed printed;
  printed.out_stream = stdout;
  printed.err_stream = stderr;
  try {
    const int status = dispatch(args, printed);
    print(printed);
    return status;
  } catch (const std::exception& e) {
    // Printing may be the very thing that failed, so a second failure is swallowed here; the first
    // error is still reported below and the status is still 1.
    try {
      // What the command had collected goes out before the error line, so the reports made up to
      // the failure are kept and the error stands last.
      print(printed);
    } catch (const std::exception&) {
    }
    std::fprintf(stderr, "star-cz-tool: %s\n", starcz::error_box_text(e.what()).c_str());
    return 1;
  }
}
