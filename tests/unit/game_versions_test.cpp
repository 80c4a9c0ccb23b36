// The package's list of game versions: what reads, what is refused (with its
// line), what is written and read back, and how a game's two files are
// matched against the list.
#include "game/game_versions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace starcz {
namespace {

// SHA-256 has 32 bytes, so 64 hex digits. Repeating one digit gives a digest of valid form that is
// easy to tell from the others.
std::string hex(char digit) {
  return std::string(64, digit);
}

// The four file lines of a version, sizes 100..103 and digits a..d.
std::string files(const std::string& eol = "\n") {
  return "original star.exe 100 " + hex('a') + eol + "original data/star.dat 101 " + hex('b') + eol +
         "translated star.exe 102 " + hex('c') + eol + "translated data/star.dat 103 " + hex('d') + eol;
}

// What parsing a version line with this label and the lines of files() should give; sizes and
// digits must be kept the same in both. The third field, the pieces' digest, is empty because
// those lines carry none.
GameVersion version(const std::string& label) {
  return {label, {100, hex('a'), ""}, {101, hex('b'), ""}, {102, hex('c'), ""}, {103, hex('d'), ""}};
}

TEST(GameVersions, GoodLists) {
  // Its original archive must differ from that of the first version: a list in which two versions
  // have the same two original files is refused.
  GameVersion second = version("Disk 1.02");
  second.original_dat = {7, hex('e'), ""};
  const struct {
    const char* what;
    std::string text;
    std::vector<GameVersion> versions;
  } cases[] = {
      {"empty", "", {}},
      {"comments and blank lines only", "# a comment\n\n   \t\n  # another\n", {}},
      {"one version", "version CD 1.04\n" + files(), {version("CD 1.04")}},
      {"CR LF", "# c\r\nversion CD 1.04\r\n" + files("\r\n") + "\r\n", {version("CD 1.04")}},
      {"byte-order mark", "\xEF\xBB\xBFversion CD 1.04\n" + files(), {version("CD 1.04")}},
      {"no line end at the end",
       "version CD 1.04\n" + files().substr(0, files().size() - 1),
       {version("CD 1.04")}},
      {"label trimmed, its inner blanks and # kept",
       "version  \t CD  #2\t \n" + files(),
       {version("CD  #2")}},
      {"blanks anywhere, lines in any order, upper-case hex, names in any case or with \\",
       "version CD 1.04\n  translated\tDATA\\STAR.DAT  103 " + hex('D') + " \n  original  Star.Exe 100 " +
           hex('A') + "\ntranslated star.exe 102 " + hex('c') + "\noriginal data/star.dat 101 " + hex('b') +
           "\n",
       {version("CD 1.04")}},
      {"two versions, no blank line between",
       "version CD 1.04\n" + files() + "version Disk 1.02\noriginal star.exe 100 " + hex('a') +
           "\noriginal data/star.dat 7 " + hex('e') + "\ntranslated star.exe 102 " + hex('c') +
           "\ntranslated data/star.dat 103 " + hex('d') + "\n",
       {version("CD 1.04"), second}},
      {"leading zeros and a size of 0",
       "version X\noriginal star.exe 0100 " + hex('a') + "\noriginal data/star.dat 101 " + hex('b') +
           "\ntranslated star.exe 102 " + hex('c') + "\ntranslated data/star.dat 0 " + hex('d') + "\n",
       {[] {
         // Starts from the usual version and changes only what the row's text changes, here the
         // size 0 of the translated archive.
         GameVersion v = version("X");
         v.translated_dat.size = 0;
         return v;
       }()}},
      {"a translation that leaves star.exe alone",
       "version X\noriginal star.exe 100 " + hex('a') + "\noriginal data/star.dat 101 " + hex('b') +
           "\ntranslated star.exe 100 " + hex('a') + "\ntranslated data/star.dat 103 " + hex('d') + "\n",
       {[] {
         GameVersion v = version("X");
         // One file may be the same before and after translation, as long as the other differs.
         // Both the same is refused, as the malformed lists show.
         v.translated_exe = v.original_exe;
         return v;
       }()}},
      {"UTF-8 label", "version Česká verze\n" + files(), {version("Česká verze")}},
      {"the pieces' digests, on some lines, in any case",
       "version X\noriginal star.exe 100 " + hex('a') + " pieces " + hex('1') +
           "\noriginal data/star.dat 101 " + hex('b') + "\ntranslated star.exe 102 " + hex('c') +
           "\ntranslated data/star.dat 103 " + hex('d') + "  pieces\t" + hex('F') + " \n",
       {[] {
         GameVersion v = version("X");
         // Only the two lines that carry a pieces' digest get one; the others keep it empty. The F
         // of the text is expected as f, since digests are stored in lower case.
         v.original_exe.pieces = hex('1');
         v.translated_dat.pieces = hex('f');
         return v;
       }()}},
  };
  for (const auto& c : cases) {
    // Catching here names the row that was refused and lets the remaining rows run; an exception
    // leaving the loop would end the test at the first bad one.
    try {
      EXPECT_EQ(parse_game_versions(c.text), c.versions) << c.what;
      // What reads is written back alike.
      EXPECT_EQ(parse_game_versions(format_game_versions(c.versions)), c.versions) << c.what;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.what << ": " << e.what();
    }
  }
}

TEST(GameVersions, MalformedListsNameTheLine) {
  // Must stay equal to the first line that files() gives, since its length is used to cut that
  // line off. With it in front of files(), the same line stands twice.
  const std::string exe = "original star.exe 100 " + hex('a') + "\n";
  // A version with its star.exe line missing.
  const std::string three = files().substr(exe.size());
  // Each digest row breaks one rule at a time. The "0x" row has 2 + 62 characters and the "g" row
  // 63 + 1, so both have the right length and only a character is wrong. The size too large is
  // 2^63, one more than a signed 64-bit number holds.
  const struct {
    const char* what;
    std::string text;
    long line;
    // A part of the message, enough to tell that the line was refused for the expected reason and
    // not for some other fault in it.
    const char* says;
  } cases[] = {
      {"unknown keyword", "# c\nversoin CD\n", 2, "unknown keyword \"versoin\""},
      {"keywords in lower case only", "Version CD\n" + files(), 1, "unknown keyword \"Version\""},
      {"a file line first", exe, 1, "original line before any version line"},
      {"no label", "version\n" + files(), 1, "without a label"},
      {"a blank label", "version \t \r\n" + files(), 1, "without a label"},
      {"control character in the label", "version CD\x01\n" + files(), 1, "control character"},
      {"a stray CR", "version CD\r\r\n" + files(), 1, "control character"},
      {"label twice", "version A\n" + files() + "\nversion A\n" + files(), 7, "listed already, on line 1"},
      {"no file name", "version A\noriginal\n", 2, "without a file name"},
      {"no size", "version A\noriginal star.exe\n", 2, "original star.exe without its size"},
      {"no digest", "version A\noriginal star.exe 100\n", 2, "without its SHA-256"},
      {"unknown file", "version A\noriginal star.dat 100 " + hex('a') + "\n", 2, "unknown file \"star.dat\""},
      {"the exe in the data folder", "version A\noriginal data/star.exe 100 " + hex('a') + "\n", 2,
       "unknown file"},
      {"negative size", "version A\noriginal star.exe -1 " + hex('a') + "\n", 2, "bad size \"-1\""},
      {"signed size", "version A\noriginal star.exe +1 " + hex('a') + "\n", 2, "bad size"},
      {"size with a point", "version A\noriginal star.exe 1.5 " + hex('a') + "\n", 2, "bad size"},
      {"size with a letter", "version A\noriginal star.exe 12a " + hex('a') + "\n", 2, "bad size"},
      {"size too large", "version A\noriginal star.exe 9223372036854775808 " + hex('a') + "\n", 2,
       "bad size"},
      {"63 digits", "version A\noriginal star.exe 1 " + hex('a').substr(1) + "\n", 2, "(63 characters)"},
      {"65 digits", "version A\noriginal star.exe 1 " + hex('a') + "a\n", 2, "bad SHA-256"},
      {"not hex", "version A\noriginal star.exe 1 " + hex('a').substr(1) + "g\n", 2, "bad SHA-256"},
      {"0x before the digits", "version A\noriginal star.exe 1 0x" + hex('a').substr(2) + "\n", 2,
       "bad SHA-256"},
      {"pieces without their digest", "version A\noriginal star.exe 1 " + hex('a') + " pieces\n", 2,
       "bad pieces' SHA-256 \"\" of original star.exe (0 characters)"},
      {"pieces' digest too short", "version A\noriginal star.exe 1 " + hex('a') + " pieces abc\n", 2,
       "bad pieces' SHA-256 \"abc\""},
      {"more after the pieces", "version A\noriginal star.exe 1 " + hex('a') + " pieces " + hex('b') + " x\n",
       2, "unexpected \"x\""},
      {"the pieces' digest twice",
       "version A\noriginal star.exe 1 " + hex('a') + " pieces " + hex('b') + " pieces " + hex('b') + "\n", 2,
       "unexpected \"pieces\""},
      {"more after the digest", "version A\noriginal star.exe 1 " + hex('a') + " x\n", 2, "unexpected \"x\""},
      {"a file line twice", "version A\n" + exe + files(), 3,
       "a second original star.exe line for version \"A\""},
      {"a line missing, at the end", "version A\n" + three, 1, "lacks its original star.exe line"},
      {"a line missing, before the next version", "# c\nversion A\n" + three + "version B\n" + files(), 2,
       "version \"A\" lacks its original star.exe line"},
      {"translated like the original",
       "version A\n" + exe + "original data/star.dat 101 " + hex('b') + "\ntranslated star.exe 100 " +
           hex('a') + "\ntranslated data/star.dat 101 " + hex('b') + "\n",
       1, "translated files are the same as its original ones"},
      {"the same original files twice", "version A\n" + files() + "\nversion B\n" + files(), 7,
       "version \"B\" has the same original files as version \"A\" on line 1"},
      {"line numbers with CR LF", "version A\r\n" + files("\r\n") + "\r\nbad\r\n", 7, "unknown keyword"},
  };
  for (const auto& c : cases) {
    try {
      parse_game_versions(c.text);
      // Reached only if nothing was thrown. ADD_FAILURE records the failure without throwing, so
      // the next row still runs.
      ADD_FAILURE() << c.what << ": read without an error";
    } catch (const GameVersionsError& e) {
      EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0) << e.what();
    }
  }
}

TEST(GameVersions, FormatWritesCrLfWithABlankLineBetweenVersions) {
  GameVersion b = version("Disk 1.02");
  // A different size and digest keep the two versions from having the same original files, which
  // the writer refuses. This is also the one fingerprint with a pieces' digest, so the word
  // "pieces" must appear on its line and on no other version line.
  b.original_dat = {7, hex('e'), hex('f')};
  const std::string text = format_game_versions({version("CD 1.04"), b});
  // Spelled out byte for byte, because reading the text back would not notice a changed heading, a
  // missing blank line or a bare LF. The blank line stands between the versions, with none after
  // the last.
  const std::string expected =
      "# The game versions this translation fits (star-cz-tool package build --game).\r\n"
      "# Each: its label, then size and SHA-256 of the original and of the translated files,\r\n"
      "# and the SHA-256 of the SHA-256s of their 256 KiB pieces, which the installer takes faster.\r\n"
      "\r\n"
      "version CD 1.04\r\n" +
      files("\r\n") +
      "\r\n"
      "version Disk 1.02\r\n"
      "original star.exe 100 " +
      hex('a') + "\r\noriginal data/star.dat 7 " + hex('e') + " pieces " + hex('f') +
      "\r\ntranslated star.exe 102 " + hex('c') + "\r\ntranslated data/star.dat 103 " + hex('d') + "\r\n";
  EXPECT_EQ(text, expected);
}

TEST(GameVersions, FormatRefusesWhatWouldNotReadBack) {
  // Begins with a list of one version that would be accepted and hands it to the change by
  // reference, so each row has just the fault it names.
  const auto with = [](auto change) {
    std::vector<GameVersion> list = {version("A")};
    change(list);
    return list;
  };
  // Some of these would be read without an error, but as something else: " A" would come back
  // trimmed, upper-case digits in lower case, and a line end in the label would begin a second
  // version line. The writer refuses them instead of changing them.
  const struct {
    const char* what;
    std::vector<GameVersion> versions;
  } cases[] = {
      {"empty label", with([](auto& l) { l[0].label = ""; })},
      {"blank before the label", with([](auto& l) { l[0].label = " A"; })},
      {"line end in the label", with([](auto& l) { l[0].label = "A\nversion B"; })},
      {"upper-case hex", with([](auto& l) { l[0].original_exe.sha256 = hex('A'); })},
      {"short hex", with([](auto& l) { l[0].translated_dat.sha256 = hex('a').substr(1); })},
      {"no digest", with([](auto& l) { l[0].original_dat.sha256.clear(); })},
      {"short pieces' digest", with([](auto& l) { l[0].original_dat.pieces = "abc"; })},
      {"negative size", with([](auto& l) { l[0].translated_exe.size = -1; })},
      {"label twice", with([](auto& l) {
         l.push_back(version("A"));
         // Makes the original files differ, so that the repeated label is the only thing wrong.
         // The row for the same original files does the reverse and uses another label.
         l[1].original_exe.size = 5;
       })},
      {"the same original files twice", with([](auto& l) { l.push_back(version("B")); })},
  };
  for (const auto& c : cases) EXPECT_THROW(format_game_versions(c.versions), std::invalid_argument) << c.what;
}

// A short text stands for a whole file's content. Matching works on fingerprints, so two files are
// the same here when their texts are. Both digests are taken.
Fingerprint fp(const char* bytes) {
  return fingerprint_of_bytes(bytes);
}

Fingerprint pieces_only(const char* bytes) {
  // Leaves out the whole digest, so sha256 is empty and a match has to rest on size and pieces'
  // digest.
  return fingerprint_of_bytes(bytes, {false, true, true});
}

TEST(GameVersions, MatchGame) {
  // CD and Disk share the original star.exe (and so its translation); GOG's
  // translation leaves its star.exe alone.
  const std::vector<GameVersion> list = {
      {"CD", fp("exe"), fp("cd dat"), fp("exe cz"), fp("cd dat cz")},
      {"Disk", fp("exe"), fp("disk dat"), fp("exe cz"), fp("disk dat cz")},
      {"GOG", fp("gog exe"), fp("gog dat"), fp("gog exe"), fp("gog dat cz")},
  };
  // Pointers into the list, compared by address below: the match must point at the caller's own
  // element. The list is const and stays in scope, so they remain valid.
  const GameVersion* cd = &list[0];
  const GameVersion* disk = &list[1];
  const GameVersion* gog = &list[2];
  // Both digests stay those of "exe" while the size goes from 3 to 4, so only a comparison that
  // includes the size can tell it from the listed file.
  Fingerprint longer = fp("exe");
  longer.size += 1;
  // The exe alone cannot settle the version: "exe" is the original of both CD and Disk, and the
  // archive decides between them. A match needs both files from one version, each in its own
  // place, so the exe of CD with the archive of GOG is unknown, and so are CD's two files swapped.
  const struct {
    const char* what;
    Fingerprint exe, dat;
    GameMatch::Kind kind;
    const GameVersion* version;
    // For GOG the exe fits both states, so its flag follows the archive: false beside "gog dat",
    // true beside "gog dat cz". That makes the pair wholly original or wholly translated, not
    // mixed.
    bool exe_translated, dat_translated;
  } cases[] = {
      {"original", fp("exe"), fp("cd dat"), GameMatch::Original, cd, false, false},
      {"translated", fp("exe cz"), fp("cd dat cz"), GameMatch::Translated, cd, true, true},
      {"archive translated only", fp("exe"), fp("cd dat cz"), GameMatch::Mixed, cd, false, true},
      {"exe translated only", fp("exe cz"), fp("cd dat"), GameMatch::Mixed, cd, true, false},
      {"the shared exe with the second's archive", fp("exe"), fp("disk dat"), GameMatch::Original, disk,
       false, false},
      {"the second translated", fp("exe cz"), fp("disk dat cz"), GameMatch::Translated, disk, true, true},
      {"the second half translated", fp("exe cz"), fp("disk dat"), GameMatch::Mixed, disk, true, false},
      {"exe left alone: original", fp("gog exe"), fp("gog dat"), GameMatch::Original, gog, false, false},
      {"exe left alone: translated", fp("gog exe"), fp("gog dat cz"), GameMatch::Translated, gog, true, true},
      {"files of two versions", fp("exe"), fp("gog dat"), GameMatch::Unknown, nullptr, false, false},
      {"translated files of two versions", fp("exe cz"), fp("gog dat cz"), GameMatch::Unknown, nullptr, false,
       false},
      {"two archives", fp("cd dat"), fp("disk dat"), GameMatch::Unknown, nullptr, false, false},
      {"the files swapped", fp("cd dat"), fp("exe"), GameMatch::Unknown, nullptr, false, false},
      {"unknown exe", fp("other"), fp("cd dat"), GameMatch::Unknown, nullptr, false, false},
      {"unknown archive", fp("exe"), fp("other"), GameMatch::Unknown, nullptr, false, false},
      {"same digest, other size", longer, fp("cd dat"), GameMatch::Unknown, nullptr, false, false},
      {"the pieces' digests alone, as the look takes them", pieces_only("exe"), pieces_only("cd dat cz"),
       GameMatch::Mixed, cd, false, true},
      {"the pieces' digests of an unknown archive", pieces_only("exe"), pieces_only("other"),
       GameMatch::Unknown, nullptr, false, false},
  };
  for (const auto& c : cases) {
    const GameMatch m = match_game(list, c.exe, c.dat);
    EXPECT_EQ(m.kind, c.kind) << c.what;
    EXPECT_EQ(m.version, c.version) << c.what;
    // An unknown pair has no version for the flags to refer to, so their values are not checked
    // for it.
    if (c.kind != GameMatch::Unknown) {
      EXPECT_EQ(m.exe_translated, c.exe_translated) << c.what;
      EXPECT_EQ(m.dat_translated, c.dat_translated) << c.what;
    }
  }
  // With an empty list the answer is still a plain Unknown and no error.
  EXPECT_EQ(match_game({}, fp("exe"), fp("cd dat")).kind, GameMatch::Unknown);
}

// A pair that fits two versions in different ways: a whole version beats a
// mix, the original beats the translated, and of equals the first listed wins.
TEST(GameVersions, MatchGamePrefersAWholeVersion) {
  // The pair "e", "d" is made to fit the first three versions in three ways: as both originals of
  // Whole, as original exe and translated archive of Mix, and as both translated files of
  // Translated.
  const GameVersion whole{"Whole", fp("e"), fp("d"), fp("e cz"), fp("d cz")};
  const GameVersion mix{"Mix", fp("e"), fp("other d"), fp("other e cz"), fp("d")};
  const GameVersion translated{"Translated", fp("old e"), fp("old d"), fp("e"), fp("d")};
  // Shares only its translated files with Whole. The pair "e cz", "d cz" is thus equally good for
  // both, and the order of the list decides.
  const GameVersion twin{"Twin", fp("twin e"), fp("twin d"), fp("e cz"), fp("d cz")};
  const struct {
    const char* what;
    std::vector<GameVersion> list;
    Fingerprint exe, dat;
    GameMatch::Kind kind;
    // Compared by label, not by address: each row's list holds copies of the versions above, so a
    // match never points at those variables themselves.
    const char* label;
  } cases[] = {
      {"original before a mix", {whole, mix}, fp("e"), fp("d"), GameMatch::Original, "Whole"},
      {"original after a mix", {mix, whole}, fp("e"), fp("d"), GameMatch::Original, "Whole"},
      {"original before translated", {translated, whole}, fp("e"), fp("d"), GameMatch::Original, "Whole"},
      {"translated before a mix", {mix, translated}, fp("e"), fp("d"), GameMatch::Translated, "Translated"},
      {"equals: the first", {twin, whole}, fp("e cz"), fp("d cz"), GameMatch::Translated, "Twin"},
      {"equals: the first, swapped", {whole, twin}, fp("e cz"), fp("d cz"), GameMatch::Translated, "Whole"},
  };
  for (const auto& c : cases) {
    // The row is taken by reference, so its list outlives this call and the pointer in the result
    // can be followed in the checks below.
    const GameMatch m = match_game(c.list, c.exe, c.dat);
    EXPECT_EQ(m.kind, c.kind) << c.what;
    // The next lines follow the pointer, so a null one has to end the test here.
    ASSERT_NE(m.version, nullptr) << c.what;
    EXPECT_EQ(m.version->label, c.label) << c.what;
    // Together with the next check, this puts the pointer from the first element up to, but not
    // including, the end of the row's own list.
    EXPECT_GE(m.version, c.list.data()) << c.what;  // into the list given, not a copy
    EXPECT_LT(m.version, c.list.data() + c.list.size()) << c.what;
  }
}

}  // namespace
}  // namespace starcz
