// The real star-cz-cli, copied into a package folder and run on a game folder,
// as a player's script would run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "support/test_util.h"

namespace starcz::test {
namespace {

constexpr int kDataStart = 24842;

// An independent reader of the archive for checking results: name (first
// 17 bytes up to a zero, as the demo writes them), offset and length.
struct Slot {
  std::string name;
  std::uint32_t offset;
};

std::vector<Slot> read_directory(const std::string& archive) {
  std::vector<Slot> slots;
  for (int k = 0; k < 1242; ++k) {
    const char* s = archive.data() + 1 + 20 * k;
    std::string name(s, strnlen(s, 17));
    const auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])); };
    slots.push_back({name, b(17) | (b(18) << 8) | (b(19) << 16)});
  }
  return slots;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult made = run(STARCZ_DEMO_PATH, {tmp.dir() + "demo"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    package = tmp.path() / "demo/package";
    game = tmp.path() / "demo/game";
    fs::copy_file(STARCZ_CLI_PATH, package / "star-cz-cli");
  }

  RunResult install(const std::string& game_dir) {
    return run((package / "star-cz-cli").string(), {game_dir});
  }
  RunResult install() { return install(game.string() + "/"); }

  std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string::size_type start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
      out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }

  TempDir tmp;
  fs::path package;
  fs::path game;
};

TEST_F(CliTest, InstallsTheDemoToTheEnd) {
  const std::string original_exe = read_bytes(game / "star.exe");
  std::map<std::string, std::string> translated;
  for (const auto& e : fs::directory_iterator(package / "data")) {
    translated[e.path().filename().string()] = read_bytes(e.path());
  }

  RunResult r = install();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> out = lines(r.out);
  const std::vector<std::string> expected_start = {
      "Rozkládám původní soubor...", "Skládám nový soubor...",    "Uklízím po sobě...",
      "Upravuji EXE soubor...",      "Kopíruji další soubory...", "Hotovo",
  };
  ASSERT_GE(out.size(), expected_start.size() + 2);
  for (std::size_t i = 0; i < expected_start.size(); ++i) EXPECT_EQ(out[i], expected_start[i]);
  EXPECT_EQ(out[6].rfind("   Instalace je dokoncena.", 0), 0u);
  EXPECT_EQ(out[7], "   Trelomir");

  // Every translated file now stands in the archive where its slot says.
  const std::string archive = read_bytes(game / "data/star.dat");
  const std::vector<Slot> slots = read_directory(archive);
  int found = 0;
  for (std::size_t k = 0; k + 1 < slots.size(); ++k) {
    auto it = translated.find(slots[k].name);
    if (it == translated.end() || it->first == "DUMMY") continue;
    const std::uint32_t length = slots[k + 1].offset - slots[k].offset;
    EXPECT_EQ(archive.substr(kDataStart + slots[k].offset, length), it->second) << slots[k].name;
    ++found;
  }
  EXPECT_EQ(found, static_cast<int>(translated.size()) - 1);

  // The working folder holds what it was shipped with, the extra files are in the game folder.
  std::map<std::string, std::string> left;
  for (const auto& e : fs::directory_iterator(package / "data")) {
    left[e.path().filename().string()] = read_bytes(e.path());
  }
  EXPECT_EQ(left, translated);
  for (const char* name : {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"}) {
    EXPECT_EQ(read_bytes(game / name), read_bytes(package / "alone" / name)) << name;
  }
  // The patch list changed the executable, and only where its texts stand.
  const std::string exe = read_bytes(game / "star.exe");
  ASSERT_EQ(exe.size(), original_exe.size());
  EXPECT_EQ(exe.substr(0x1000, 19), "V\xEDtejte ve m\xECst\xEC   ");
  EXPECT_EQ(exe.substr(0x2000, 19), original_exe.substr(0x2000, 19));  // expected text matched nowhere
  std::size_t changed = 0;
  for (std::size_t i = 0; i < exe.size(); ++i) changed += exe[i] != original_exe[i];
  EXPECT_GT(changed, 0u);
  EXPECT_LT(changed, 5u * 19u);
}

TEST_F(CliTest, SecondRunOnTheRebuiltArchiveGivesTheSameArchive) {
  const fs::path saved = tmp.path() / "data-saved";
  fs::copy(package / "data", saved);
  ASSERT_EQ(install().exit_code, 0);
  const std::string first = read_bytes(game / "data/star.dat");
  fs::copy(saved, package / "data", fs::copy_options::overwrite_existing);
  RunResult again = install();
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(read_bytes(game / "data/star.dat"), first);
}

TEST_F(CliTest, AGameFolderWithoutTheArchiveIsRefusedUntouched) {
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& game);
  } cases[] = {
      {"no archive", [](const fs::path& g) { fs::remove(g / "data/star.dat"); }},
      {"archive is a folder",
       [](const fs::path& g) {
         fs::remove(g / "data/star.dat");
         fs::create_directory(g / "data/star.dat");
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.prepare(game);
    const std::string exe = read_bytes(game / "star.exe");
    RunResult r = install();
    EXPECT_EQ(r.exit_code, 2) << c.what;
    EXPECT_EQ(r.out, "Vyberte, prosim, spravnou cestu ke hre...\n") << c.what;
    EXPECT_EQ(read_bytes(game / "star.exe"), exe);
    EXPECT_FALSE(fs::exists(package / "data/AA.tmp"));
    EXPECT_FALSE(fs::exists(game / "svitek.txt"));
  }
}

TEST_F(CliTest, TheDefaultGameFolderIsCStar) {
  RunResult r = run((package / "star-cz-cli").string(), {}, {}, tmp.dir());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "Vyberte, prosim, spravnou cestu ke hre...\n");
  // With a folder "c:" holding the game, the default path finds it.
  fs::create_directories(tmp.path() / "c:");
  fs::rename(game, tmp.path() / "c:/star");
  r = run((package / "star-cz-cli").string(), {}, {}, tmp.dir());
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(CliTest, AGameFolderWithoutTrailingSeparatorWorks) {
  RunResult r = install(game.string());
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(CliTest, AMissingExecutableStopsAtThePatchStage) {
  fs::remove(game / "star.exe");
  RunResult r = install();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "File not found.\n");
  const std::vector<std::string> out = lines(r.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "Upravuji EXE soubor...");
  EXPECT_FALSE(fs::exists(game / "svitek.txt"));
}

TEST_F(CliTest, CleaningLeavesEverythingThatWasThere) {
  const fs::path shipped = tmp.path() / "shipped";
  fs::copy(package / "data", shipped);
  write_bytes(package / "data/.hidden", "h");
  write_bytes(package / "data/KEEP.RO", "r");
  set_read_only(package / "data/KEEP.RO", true);
  fs::create_directory(package / "data/sub");
  write_bytes(package / "data/sub/inner.txt", "i");
  RunResult r = install();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(package / "data")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {".hidden", "KEEP.RO", "sub"};
  for (const auto& e : fs::directory_iterator(shipped)) expected.push_back(e.path().filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(read_bytes(package / "data/sub/inner.txt"), "i");
}

TEST_F(CliTest, AMissingExtraFileIsSkippedSilentlyAndOthersReplaced) {
  fs::remove(package / "alone/config.bsp");
  write_bytes(game / "SOUND.BAT", "old");  // replaced whatever its case
  fs::remove(game / "sound.bat");
  RunResult r = install();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(lines(r.out)[5], "Hotovo");
  EXPECT_FALSE(fs::exists(game / "config.bsp"));
  EXPECT_EQ(read_bytes(game / "SOUND.BAT"), read_bytes(package / "alone/sound.bat"));
  EXPECT_FALSE(fs::exists(game / "sound.bat"));
  EXPECT_EQ(read_bytes(game / "svitek.txt"), read_bytes(package / "alone/svitek.txt"));
}

TEST_F(CliTest, AnUnwritableArchiveStopsTheRunAndStaysAsItWas) {
  set_read_only(game / "data/star.dat", true);
  const std::string before = read_bytes(game / "data/star.dat");
  RunResult r = install();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "File access denied.\n");
  EXPECT_EQ(lines(r.out), std::vector<std::string>{"Rozkládám původní soubor..."});
  EXPECT_EQ(read_bytes(game / "data/star.dat"), before);
}

}  // namespace
}  // namespace starcz::test
