// The installers' command line: help (also Windows' /?), the version, the
// game folder, --restore and what is refused.
#include "shell/program_arguments.h"

#include <gtest/gtest.h>

namespace starcz {
namespace {

using Ask = ProgramArguments::Ask;

// Each row gives the arguments without the program's name and what must be read from them.
TEST(ProgramArguments, ReadAsTheInstallersTakeThem) {
  const struct {
    std::vector<std::string> args;
    // Decides whether --restore is an option at all: the same word is accepted with true and makes
    // the command line wrong with false.
    bool restore_allowed;
    Ask ask;
    // A refused line still holds what was read before the fault: for "a" "b" the folder is "a",
    // and the second one makes it wrong.
    std::optional<std::string> game_folder;
    bool restore;
  } cases[] = {
      {{}, false, Ask::Run, std::nullopt, false},
      {{"C:\\Hry\\STAR"}, false, Ask::Run, "C:\\Hry\\STAR", false},
      {{"--help"}, false, Ask::Help, std::nullopt, false},
      {{"-h"}, false, Ask::Help, std::nullopt, false},
      {{"/?"}, false, Ask::Help, std::nullopt, false},
      {{"/?"}, true, Ask::Help, std::nullopt, false},
      {{"game", "/?"}, false, Ask::Help, std::nullopt, false},  // help wherever it stands
      {{"--", "/?"}, false, Ask::Run, "/?", false},             // after --, a folder like any other
      {{"/"}, false, Ask::Run, "/", false},
      {{"/??"}, false, Ask::Run, "/??", false},
      {{"--version"}, false, Ask::Version, std::nullopt, false},
      {{"--restore", "game"}, true, Ask::Run, "game", true},
      {{"--restore"}, false, Ask::Wrong, std::nullopt, false},
      {{"-x"}, false, Ask::Wrong, std::nullopt, false},
      {{"a", "b"}, false, Ask::Wrong, "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProgramArguments read = read_program_arguments(c.args, c.restore_allowed);
    EXPECT_EQ(read.ask, c.ask);
    // Help ends the matter, so a folder read before it, as in "game" "/?", may be reported or not;
    // the nullopt in those rows is not checked.
    if (c.ask != Ask::Help) {
      EXPECT_EQ(read.game_folder, c.game_folder);
    }
    EXPECT_EQ(read.restore, c.restore);
  }
}

TEST(ProgramArguments, TheUsageNamesEveryWayToAskForHelp) {
  const std::string usage = program_usage("star-cz", "Opens the window.\n");
  // The closing newline is part of the search, so nothing may follow --version on that line.
  EXPECT_NE(usage.find("star-cz --help | /? | --version\n"), std::string::npos) << usage;
  EXPECT_NE(usage.find("Opens the window.\n"), std::string::npos) << usage;
}

}  // namespace
}  // namespace starcz
