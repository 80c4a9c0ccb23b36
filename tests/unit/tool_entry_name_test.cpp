// The installer and the tool agree on every slot name: where the unpacking
// stops with "Invalid filename", archive list, archive extract and package
// check flag the slot, and where it unpacks the entry, they do too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "archive_view.h"
#include "commands.h"
#include "package_check.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/memory_files.h"
#include "tool_util.h"

namespace starcz::tool {
namespace {

using test::ArchiveBuilder;
using test::make_slot;

struct NameCase {
  std::string name;
  bool refused;
};

const NameCase kNames[] = {
    {".", true},
    {"..", true},
    {"NUL", true},
    {"nul.dat", true},
    {"Aux .TXT", true},
    {"AUX  ", true},
    {"COM1", true},
    {"com0.x", true},
    {"LPT9.LOG", true},
    {"COM10", false},
    {"COM\xB9", true},
    {"com\xB2.dat", true},
    {"LPT\xB3", true},
    {"lpt\xB9 .TXT", true},
    {"COM\xB4", false},
    {"LPT\xB9X", false},
    {"CONSOLE.DAT", false},
    {"ANULL.NUL", false},
    {"NULL", false},
    {"CONIN$", true},
    {"conout$.TXT", true},
    {"CON.TXT.BAK", true},
    {"ABC.", true},
    {"A B ", true},
    {"A B.TXT", false},
    {"*", true},
    {"?", true},
    {"<", true},
    {">", true},
    {"|", true},
    {"\"", true},
    {"A\x01"
     "B",
     true},
    {"\x1F", true},
    {"a/b", true},
    {"a\\b", true},
    {"c:x", true},
    {"", true},
    {"TOWN000.DAT", false},
    {"\xC8"
     "ESKY.TXT",
     false},
    {"DEL\x7F", false},
    {".PROFILE", false},
    {"~", false},
};

// A.DAT, then the slot under test holding "bb", then Z.DAT. The first byte
// of a slot name is dropped unless it is a capital, so "_" goes before the
// name; an empty name is a slot of zeros (its offset byte 4 is dropped too).
std::string archive_with(const std::string& name) {
  const std::string slot_bytes = name.empty() ? "" : "_" + name;
  return ArchiveBuilder()
      .entry("A.DAT", "aaaa")
      .raw(make_slot(slot_bytes, 4), "bb")
      .entry("Z.DAT", "z")
      .bytes();
}

// What the installer does: 0 when it unpacks, else the code it stops with;
// `held`, the entries it holds by then.
int unpack_code(files::MemoryFileSystem& fs, test::Snapshot& held) {
  test::SlotStateGuard fresh;
  test::RecordingProgress progress;
  fs.make_folder("/pkg/data");
  int code = 0;
  held = test::unpacked(fs, "/game/data/star.dat", "/pkg/data/", progress, &code);
  return code;
}

TEST(EntryNames, TheInstallerAndTheToolAgreeOnEverySlotName) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE("name \"" + printable(c.name) + "\"");
    files::MemoryFileSystem fs;
    fs.put("/game/data/star.dat", archive_with(c.name));

    // The installer: refused before anything is created for the slot.
    test::Snapshot held;
    const int code = unpack_code(fs, held);
    EXPECT_TRUE(fs.all_files("/pkg/data").empty());
    if (c.refused) {
      EXPECT_EQ(code, 3);
      EXPECT_EQ(held, (test::Snapshot{{"A.DAT", "aaaa"}}));
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(held[c.name], "bb");
    }

    // archive list
    test::SlotStateGuard fresh;
    const ArchiveView view = read_archive_view(fs, "/game/data/star.dat");
    ASSERT_EQ(view.slots[1].entry.name, c.name);
    EXPECT_EQ(view.slots[1].bad_name(), c.refused);
    Printed listed;
    run_archive_list(fs, "/game/data/star.dat", false, listed);
    EXPECT_EQ(listed.out.find("Invalid filename") != std::string::npos, c.refused)
        << listed.out.substr(0, 300);

    // archive extract: the slot is not extracted and the exit status says so.
    test::SlotStateGuard again;
    fs.make_folder("/out");
    Printed extracted;
    const int status = run_archive_extract(fs, "/game/data/star.dat", "/out", extracted);
    EXPECT_EQ(status, c.refused ? 1 : 0);
    std::vector<std::string> expected = {"A.DAT", "Z.DAT"};
    if (!c.refused) expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got = fs.all_files("/out");
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);

    // package check names the slot as a problem.
    test::SlotStateGuard third;
    fs.put("/package/data/DUMMY", "");
    const PackageCheck check = check_package(fs, "/package", "/game");
    const bool flagged = std::any_of(check.problems.begin(), check.problems.end(),
                                     [](const std::string& p) { return p.rfind("slot 1 \"", 0) == 0; });
    EXPECT_EQ(flagged, c.refused) << check.report;
  }
}

}  // namespace
}  // namespace starcz::tool
