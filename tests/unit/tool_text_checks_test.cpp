// The encoding of the texts a package puts into the game, as package check
// and package build warn about it, and --strict, which refuses them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "package_build.h"
#include "package_check.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"
#include "text_encoding.h"
#include "tool_util.h"

namespace starcz::tool {
namespace {

using files::MemoryFileSystem;

// The tool as started from /kit/, beside the installer programs and the text set_up puts there.
files::MemoryHost kit("/kit/star-cz-tool");

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(EncodingScan, FindsUtf8AndMarksWhateverThePieces) {
  struct Case {
    std::string text;
    bool utf8;
    // Offset of the first multi-byte sequence, counted from 0. The test compares it only for texts
    // that are UTF-8.
    std::int64_t first;
    const char* mark;
  } cases[] = {
      {"plain ASCII", false, -1, nullptr},
      {"Vit\xC3\xA1m t\xC4\x9B", true, 3, nullptr},
      {"P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD", false, 1, nullptr},  // code page 1250
      {"ok \xC3\xA1 then \xA1", false, 3, nullptr},                  // one stray byte: not UTF-8
      {"cut \xE2\x82", false, 4, nullptr},                           // a sequence cut short at the end
      {"\xE0\x80\x80 overlong", false, -1, nullptr},
      {"\xED\xA0\x80 surrogate", false, -1, nullptr},
      {"\xF0\x9F\x98\x80 four bytes", true, 0, nullptr},
      {"\xEF\xBB\xBFplain", true, 0, "UTF-8"},
      {"\xFF\xFEp\0l\0", false, -1, "UTF-16"},
  };
  // A single stray byte is enough to rule out UTF-8 for the whole text, even after a valid
  // sequence. The UTF-8 mark EF BB BF is itself a valid three-byte sequence, so a text with that
  // mark counts as UTF-8 from offset 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.text));
    EncodingScan whole, bytewise;
    whole.feed(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    // One byte per call puts a boundary inside every sequence, so the scan has to carry its state
    // from one call to the next and give the same answer as for the whole text.
    for (char ch : c.text) bytewise.feed(reinterpret_cast<const std::uint8_t*>(&ch), 1);
    for (const EncodingScan* scan : {&whole, &bytewise}) {
      EXPECT_EQ(scan->utf8(), c.utf8);
      if (c.utf8) {
        EXPECT_EQ(scan->first_multi_byte(), c.first);
      }
      // The mark is a C string that is null when there is none; STREQ compares the characters and
      // takes two nulls as equal.
      EXPECT_STREQ(scan->byte_order_mark(), c.mark);
    }
  }
}

// A package that installs cleanly into its game, with two of the game's texts translated.
void set_up(MemoryFileSystem& fs) {
  for (const std::string& program : installer_programs()) fs.put("/kit/" + program, "program");
  fs.put("/kit/CTIME.TXT", "text");
  fs.put("/package/data/A.DAT", "new!");
  fs.put("/package/data/TOWN001.TXT", "Vit\xE1m t\xEC");  // code page 1250
  // A second text with another extension, so that the encoding check is tried on .LTX as well as
  // .TXT.
  fs.put("/package/data/MAP.LTX", "mapa");
  fs.put("/package/data/DUMMY", "");
  // One patch only: OLD begins at position 5 of xxxxOLDxxx and is replaced by a text of equal
  // length.
  fs.put("/package/alone/star.txt", "5\r\nNEW\r\nOLD\r\n");
  for (const char* extra : kExtraFiles) fs.put(std::string("/package/alone/") + extra, extra);
  fs.put("/game/data/star.dat", test::ArchiveBuilder()
                                    .entry("A.DAT", "old!")
                                    .entry("TOWN001.TXT", "Welcome")
                                    .entry("MAP.LTX", "map")
                                    .bytes());
  fs.put("/game/star.exe", "xxxxOLDxxx");
  fs.make_folder("/work");
}

// The common end of the warnings about whole files. The patch list's warning has its own wording,
// because it speaks of one text in the list and not of a file to save again.
const std::string kAdvice = "; the game expects its own 8-bit code page 1250: save it as Windows-1250";

TEST(TextChecks, WarnWithFileAndOffsetAndStrictRefuses) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> change;
    std::string warning;  // empty: none
  } cases[] = {
      {"texts in code page 1250", [](MemoryFileSystem&) {}, ""},
      {"a data text in UTF-8",
       [](MemoryFileSystem& fs) { fs.put("/package/data/TOWN001.TXT", "Vit\xC3\xA1m"); },
       "data/TOWN001.TXT looks like UTF-8 (first multi-byte sequence at offset 3)" + kAdvice},
      {"a data text with a byte-order mark, any case of extension",
       [](MemoryFileSystem& fs) {
         // The upper-case file has to go first: an exact name wins over a case variant, so map.ltx
         // would otherwise match no entry and add a problem of its own.
         fs.delete_file("/package/data/MAP.LTX");
         fs.put("/package/data/map.ltx", "\xEF\xBB\xBFmapa");
       },
       "data/map.ltx starts with a UTF-8 byte-order mark (offset 0)" + kAdvice +
           ", without a byte-order mark"},
      {"UTF-8 bytes in a file that is no text",
       [](MemoryFileSystem& fs) { fs.put("/package/data/A.DAT", "\xC3\xA1\xC3\xA1"); }, ""},
      {"an extra file in UTF-8",
       [](MemoryFileSystem& fs) { fs.put("/package/alone/svitek.txt", "svitek \xC5\xA1"); },
       "alone/svitek.txt looks like UTF-8 (first multi-byte sequence at offset 7)" + kAdvice},
      {"the patch list's text in UTF-8",
       [](MemoryFileSystem& fs) { fs.put("/package/alone/star.txt", "5\r\nN\xC3\x89\r\nOLD\r\n"); },
       "alone/star.txt line 1: the text at position 5 looks like UTF-8; the game expects its own 8-bit "
       "encoding (code page 1250)"},
  };
  // The UTF-8 patch text is N and a two-byte letter, three bytes like OLD, so its length gives no
  // further problem. The offset 7 for svitek.txt is the length of the word and the blank before
  // the sequence.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each change is tried twice, since the same finding is a warning without --strict and a
    // problem with it.
    for (const bool strict : {false, true}) {
      SCOPED_TRACE(strict ? "--strict" : "");
      // The option alone refuses nothing: a package without a warning passes under --strict too.
      const bool refused = strict && !c.warning.empty();
      // New files for every run, because an accepted build leaves its output in /work/out and the
      // next run must not find it there.
      MemoryFileSystem fs;
      set_up(fs);
      c.change(fs);
      test::SlotStateGuard fresh;

      Printed checked;
      EXPECT_EQ(run_package_check(fs, "/package", "/game", checked, {strict}), refused ? 1 : 0)
          << checked.out;
      Printed built;
      EXPECT_EQ(run_package_build(fs, kit, "/package", "/work/out", {{"/game", ""}}, built, {strict}),
                refused ? 1 : 0)
          << built.out;
      if (c.warning.empty()) {
        // With nothing to warn of, the error stream stays empty and the result line has no count
        // of warnings.
        EXPECT_EQ(checked.err, "");
        EXPECT_EQ(built.err, "");
        EXPECT_TRUE(has(checked.out, "Result: the package is complete and every patch applies.\n"))
            << checked.out;
      } else if (refused) {
        // Under --strict the warning's text moves unchanged into the list of problems, without the
        // word warning before it.
        EXPECT_TRUE(has(checked.out, "Result: 1 problem:\n  - " + c.warning + "\n")) << checked.out;
        EXPECT_TRUE(has(built.out, "\nproblem: " + c.warning + "\n1 problem: nothing written.\n"))
            << built.out;
        // Refusal comes before any writing, so not even the output folder is made.
        EXPECT_FALSE(fs.folder_exists("/work/out"));
      } else {
        // A warning goes to the error stream as well as into the report and its result, while the
        // status stays 0.
        EXPECT_EQ(checked.err, "warning: " + c.warning + "\n");
        EXPECT_TRUE(has(checked.out, "  WARNING: " + c.warning + "\n")) << checked.out;
        EXPECT_TRUE(has(checked.out,
                        "Result: the package is complete and every patch applies; 1 warning:\n"
                        "  - warning: " +
                            c.warning + "\n"))
            << checked.out;
        EXPECT_EQ(built.err, "warning: " + c.warning + "\n");  // named once, though both checks see it
        EXPECT_TRUE(
            has(built.out, "\n1 warning (the lines beginning \"warning:\"; --strict refuses them).\n"))
            << built.out;
      }
    }
  }
}

TEST(TextChecks, ABuildWithoutAGameSaysThatNamesWereNotChecked) {
  MemoryFileSystem fs;
  set_up(fs);
  fs.put("/package/data/MONST08.TXT", "x");  // the entry would be MONST008.TXT
  Printed printed;
  test::SlotStateGuard fresh;
  // Without a game there are no entry names to compare with, so the wrong name passes and the
  // build succeeds.
  EXPECT_EQ(run_package_build(fs, kit, "/package", "/work/out", {}, printed), 0) << printed.out;
  const std::string last = std::string("warning: ") + kNamesNotChecked + "\n";
  // Must hold before the next line: the subtraction is unsigned and would wrap round if the output
  // were shorter than the expected ending.
  ASSERT_GE(printed.out.size(), last.size());
  // Compared with the end of the output, because this warning has to be the last thing the user
  // reads.
  EXPECT_EQ(printed.out.substr(printed.out.size() - last.size()), last);
  Printed with_game;
  // Another output folder, since the first build succeeded and has filled /work/out.
  EXPECT_EQ(run_package_build(fs, kit, "/package", "/work/out2", {{"/game", ""}}, with_game), 1);
  EXPECT_TRUE(has(with_game.out, "problem: MONST08.TXT matches no entry")) << with_game.out;
  // With a game the names were checked, so the closing remark would be untrue and must not appear.
  EXPECT_FALSE(has(with_game.out, kNamesNotChecked));
}

}  // namespace
}  // namespace starcz::tool
