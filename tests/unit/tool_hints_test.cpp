// The tool's new findings on an in-memory file system: the UTF-8 hint of
// patch make and patch check, archive extract refusing what is no archive,
// and package check on an empty data/, left-overs and a game that already
// holds the translation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "package_check.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"
#include "utf8_hint.h"

namespace starcz::tool {
namespace {

using files::MemoryFileSystem;
using test::ArchiveBuilder;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A text counts as UTF-8 only when it holds at least one sequence of several bytes and all its
// high bytes form valid sequences. So plain ASCII and the empty text give false, and one bad byte
// outweighs a good pair: DA 8E is a valid pair, but the closing C9 asks for a second byte that
// does not come.
TEST(Utf8Hint, TellsUtf8FromTheGamesEightBitTexts) {
  struct Case {
    const char* text;
    bool utf8;
  } cases[] = {
      {"V\xC3\xADtejte ve m\xC4\x9Bst\xC4\x9B", true},  // "Vítejte ve městě" typed in UTF-8
      {"\xF0\x9F\x98\x80 ok", true},                    // four bytes
      {"V\xEDtejte ve m\xECst\xEC", false},             // the same in code page 1250
      {"Ulo\x9Eit hru", false},
      {"\xDA\x8E"
       "ASN\xC9",
       false},  // "ÚŽASNÉ": two letters that form a sequence, and one that cannot
      {"plain ASCII", false},
      {"", false},
      {"\xC0\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"ab\xC3", false},            // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(looks_like_utf8(c.text), c.utf8) << c.text;
}

// Shared by patch make and patch check, which must print the same line. Position 4 counts from 1:
// in "..Vitej.." the letter after V is the fourth byte.
constexpr const char* kWarning =
    "warning: the text at position 4 looks like UTF-8; the game expects its own 8-bit encoding\n";

TEST(Utf8Hint, PatchMakeAndPatchCheckWarnWithoutChangingTheirStatus) {
  MemoryFileSystem fs;
  fs.put("/a.exe", "..Vitej..");
  // Both programs are 9 bytes long, as the two bytes of the UTF-8 letter take the place of "it".
  // The literal is split because the e after \xAD would be read as one more hex digit.
  fs.put("/b.exe",
         "..V\xC3\xAD"
         "ej..");  // "Víej" typed in UTF-8
  Printed made;
  ASSERT_EQ(run_patch_make(fs, "/a.exe", "/b.exe", "/star.txt", made), 0) << made.err;
  // A list holds three CR LF lines for each patch: the position, the replacement, then the
  // expected old text.
  EXPECT_EQ(fs.content("/star.txt"), "4\r\n\xC3\xAD\r\nit\r\n");
  // The summary goes to err too, after the warning, so the whole of err is compared and not just a
  // part.
  EXPECT_EQ(made.err, std::string(kWarning) + "1 patches, 2 changed bytes\n");

  Printed checked;
  EXPECT_EQ(run_patch_check(fs, "/star.txt", "/a.exe", checked), 0) << checked.out;
  EXPECT_EQ(checked.err, kWarning);
  // ED replaces the single i at position 4. Alone it is no UTF-8 sequence, so the patch still
  // applies to /a.exe and err stays empty.
  fs.put("/l.txt", "4\r\n\xED\r\ni\r\n");  // code page 1250: no warning
  Printed quiet;
  EXPECT_EQ(run_patch_check(fs, "/l.txt", "/a.exe", quiet), 0) << quiet.out;
  EXPECT_EQ(quiet.err, "");
}

// Two measures decide: the file must hold the whole directory, and at most a tenth of the slots
// may have refused names. kDataStart counts from 1, so kDataStart - 1 bytes are exactly the
// directory and one byte less is too short.
TEST(ArchiveExtract, RefusesWhatCannotBeTheGamesArchiveBeforeWritingAnything) {
  // An archive whose first `bad` slots hold names the installer refuses.
  auto with_bad_names = [](int bad) {
    ArchiveBuilder b;
    // The colon makes the name a refused one, and the number keeps the names apart. Slot numbers
    // run up to 1241, so a tenth is a little over 124: 124 bad names pass and 125 do not.
    for (int k = 0; k < bad; ++k) b.entry("A:" + std::to_string(k), "x");
    return b.entry("LAST.DAT", "").bytes();
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool refused;
  } cases[] = {
      {"random bytes", test::pattern(300000, 7), true},
      {"shorter than the directory", ArchiveBuilder().entry("A", "").bytes().substr(0, kDataStart - 2), true},
      {"just the directory", ArchiveBuilder().entry("A", "").bytes().substr(0, kDataStart - 1), false},
      {"a tenth of the slots refused", with_bad_names(124), false},
      {"more than a tenth", with_bad_names(125), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.put("/star.dat", c.bytes);
    fs.make_folder("/out");
    Printed printed;
    test::SlotStateGuard fresh;
    if (c.refused) {
      try {
        run_archive_extract(fs, "/star.dat", "/out", printed);
        ADD_FAILURE() << "extracted";
      } catch (const std::exception& e) {
        EXPECT_TRUE(has(e.what(), "/star.dat: not an archive of the game: ")) << e.what();
        EXPECT_TRUE(has(e.what(), "; nothing extracted")) << e.what();
      }
      // An empty folder shows that the refusal came before the first entry was written, not
      // halfway through.
      EXPECT_TRUE(fs.all_files("/out").empty());
    } else {
      EXPECT_NO_THROW(run_archive_extract(fs, "/star.dat", "/out", printed));
    }
  }
}

// A package that installs cleanly into its game: A.DAT translated, one patch.
void set_up(MemoryFileSystem& fs) {
  // Patch position 5 is the O of "xxxxOLDxxx". B.DAT has no file in data/, which is no problem:
  // the clean case below expects none.
  fs.put("/package/data/A.DAT", "new!");
  fs.put("/package/data/DUMMY", "");
  fs.put("/package/alone/star.txt", "5\r\nNEW\r\nOLD\r\n");
  for (const char* extra : kExtraFiles) fs.put(std::string("/package/alone/") + extra, extra);
  fs.put("/game/data/star.dat", ArchiveBuilder().entry("A.DAT", "old!").entry("B.DAT", "bbb").bytes());
  fs.put("/game/star.exe", "xxxxOLDxxx");
}

// The translation counts as installed only when the patch is in star.exe and the shipped entries
// are in the archive. The last two cases each fulfil one half and must give false.
TEST(PackageCheckFindings, NewProblemsAndTheInstalledTranslation) {
  const std::string installed = "Information: the game already holds this translation";
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> change;
    std::vector<std::string> problems;
    bool already_installed;
  } cases[] = {
      {"a clean package", [](MemoryFileSystem&) {}, {}, false},
      {"an empty data/",
       [](MemoryFileSystem& fs) {
         // DUMMY has to go as well, since data/ is empty only without it. Its loss brings the
         // second problem, about the placeholder slots.
         fs.delete_file("/package/data/A.DAT");
         fs.delete_file("/package/data/DUMMY");
       },
       {"data/ is empty: the install would put no translated file into the archive",
        "no file \"DUMMY\" for slots 2-1241: the rebuild would stop with \"File not found\" (placeholders "
        "need "
        "a file DUMMY in data/)"},
       false},
      {"left-overs, one of them hidden",
       [](MemoryFileSystem& fs) {
         fs.put("/package/data/A.DAT~", "x");
         fs.put("/package/data/.DS_Store", "x");
       },
       {"data/: 1 editor backup (*~): remove it from the package: A.DAT~",
        "data/: 1 macOS folder file (.DS_Store): remove it from the package: .DS_Store"},
       false},
      {"a game that holds the translation",
       [](MemoryFileSystem& fs) {
         fs.put("/game/data/star.dat", ArchiveBuilder().entry("A.DAT", "new!").entry("B.DAT", "bbb").bytes());
         fs.put("/game/star.exe", "xxxxNEWxxx");
       },
       {},
       true},
      {"patched, but one entry still the old one",
       [](MemoryFileSystem& fs) { fs.put("/game/star.exe", "xxxxNEWxxx"); },
       {},
       false},
      {"the entries translated, the patch not yet",
       [](MemoryFileSystem& fs) {
         fs.put("/game/data/star.dat", ArchiveBuilder().entry("A.DAT", "new!").entry("B.DAT", "bbb").bytes());
       },
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    set_up(fs);
    c.change(fs);
    test::SlotStateGuard fresh;
    const PackageCheck check = check_package(fs, "/package", "/game");
    EXPECT_EQ(check.problems, c.problems) << check.report;
    EXPECT_EQ(check.already_installed, c.already_installed);
    // The report must carry the information line exactly when the flag is set, so the text and the
    // flag cannot drift apart.
    EXPECT_EQ(has(check.report, installed), c.already_installed) << check.report;
    // Only problems raise the status: a game that already holds the translation still gives 0.
    EXPECT_EQ(check.status(), c.problems.empty() ? 0 : 1);
  }
}

}  // namespace
}  // namespace starcz::tool
