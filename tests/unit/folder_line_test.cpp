// The folder line: a long game folder keeps its end, cut at its start.
#include "shell/folder_line.h"

#include <gtest/gtest.h>

namespace starcz {
namespace {

// One pixel a character, the ellipsis and each Czech letter counted once.
int characters(const std::string& text) {
  int n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(FolderLine, ALongFolderKeepsItsEnd) {
  const struct {
    const char* folder;
    int room;
    const char* shown;
  } cases[] = {
      {"c:\\star\\", 8, "c:\\star\\"},  // fits exactly
      {"c:\\star\\", 40, "c:\\star\\"},
      {"C:\\GOG Games\\Star Trail\\STARTRAIL\\", 24, "…\\Star Trail\\STARTRAIL\\"},
      {"C:\\GOG Games\\Star Trail\\STARTRAIL\\", 22, "…\\STARTRAIL\\"},  // whole names only
      {"/home/hráč/Hry/Hvězdná stezka/", 17, "…/Hvězdná stezka/"},
      {"C:/mixed\\seps/game/", 12, "…\\seps/game/"},
      // Only the last name, and too long for the line: its last characters.
      {"C:\\Realms of Arkania Star Trail\\", 10, "…ar Trail\\"},
      {"/Hvězdná stezka/", 5, "…zka/"},
      {"D:\\\\double\\\\", 11, "…\\double\\\\"},  // the cut before a name, not in a run of separators
      {"C:\\abc\\", 1, "…"},                      // no room but for the ellipsis
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string shown = folder_line(c.folder, c.room, characters);
    EXPECT_EQ(shown, c.shown);
    if (shown != "…") {
      EXPECT_LE(characters(shown), c.room);
    }
  }
}

}  // namespace
}  // namespace starcz
