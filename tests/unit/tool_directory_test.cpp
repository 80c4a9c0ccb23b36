// The directory walk must show exactly what the unpacking extracts: checked
// against UnpackArchive itself on archives with the walk's quirks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "archive/directory.h"
#include "archive/unpack.h"
#include "files/files.h"
#include "support/test_util.h"
#include "synthetic/archive_fixture.h"

namespace starcz {
namespace {

namespace fs = std::filesystem;
using test::ArchiveBuilder;
using test::make_slot;
using test::write_bytes;

std::vector<DirectoryEntry> walk_file(const fs::path& archive) {
  test::SlotStateGuard fresh;
  files::File f = files::native().open_text(archive.string());
  return walk_directory(read_directory_header(f));
}

// Lengths of the entries UnpackArchive holds, by name.
std::map<std::string, std::uintmax_t> unpack_sizes(const fs::path& archive, const fs::path& data) {
  test::SlotStateGuard fresh;
  test::RecordingProgress progress;
  fs::create_directories(data);
  std::map<std::string, std::uintmax_t> sizes;
  for (const auto& [name, bytes] :
       test::unpacked(files::native(), archive.string(), data.string() + "/", progress)) {
    sizes[name] = bytes.size();
  }
  return sizes;
}

// What the walk says the unpacking writes: first entry of each name.
std::map<std::string, std::uintmax_t> walk_sizes(const std::vector<DirectoryEntry>& entries) {
  std::map<std::string, std::uintmax_t> sizes;
  for (const DirectoryEntry& e : entries) {
    if (!e.placeholder) sizes.emplace(e.name, static_cast<std::uintmax_t>(e.length));
  }
  return sizes;
}

struct WalkCase {
  const char* what;
  std::function<std::string()> archive;
};

class DirectoryWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(DirectoryWalk, AgreesWithTheUnpacking) {
  test::TempDir tmp;
  const fs::path archive = tmp.path() / "star.dat";
  write_bytes(archive, GetParam().archive());
  const auto entries = walk_file(archive);
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kSlotCount));
  EXPECT_EQ(walk_sizes(entries), unpack_sizes(archive, tmp.path() / "data"));
}

INSTANTIATE_TEST_SUITE_P(
    Archives, DirectoryWalk,
    ::testing::Values(
        WalkCase{"entries then placeholders",
                 [] {
                   return ArchiveBuilder().entry("A.DAT", "aaaa").entry("B.DAT", "bb").placeholder().bytes();
                 }},
        WalkCase{"a full offset turns later DUMMY slots into entries",
                 [] {
                   return ArchiveBuilder()
                       .entry("A.DAT", std::string(0x010101, 'a'))
                       .entry("B.DAT", "bbb")
                       .placeholder()
                       .entry("C.DAT", "cc")
                       .bytes();
                 }},
        WalkCase{"last slot with an offset",
                 [] { return ArchiveBuilder().fill_with_empty_entries().bytes(); }},
        WalkCase{"duplicate names and an entry past the end",
                 [] {
                   std::string a =
                       ArchiveBuilder().entry("A.DAT", "1234").entry("A.DAT", "56").entry("C", "z").bytes();
                   return a.substr(0, a.size() - 5);  // A.DAT runs past the end
                 }},
        WalkCase{"offsets going down make empty entries",
                 [] {
                   return ArchiveBuilder()
                       .raw(make_slot("HI.DAT", 8), "01234567")
                       .raw(make_slot("LO.DAT", 2), "89")
                       .raw(make_slot("MID.DAT", 5), "ab")
                       .bytes();
                 }}),
    [](const auto& info) { return std::to_string(info.index).insert(0, "Case"); });

TEST(DirectoryWalkDetails, CarriesNextOffsetOverAPlaceholderAndKeepsItsOwnName) {
  test::TempDir tmp;
  // Slot 1 has no offset and is named DUMMY: a placeholder; slot 0's next
  // offset comes from slot 1... which has none, so it stays 0 (empty entry).
  write_bytes(tmp.path() / "a", ArchiveBuilder()
                                    .raw(make_slot("X.DAT", 10), "0123456789")
                                    .placeholder()
                                    .raw(make_slot("Y.DAT", 20), "abcdefghij")
                                    .bytes());
  const auto e = walk_file(tmp.path() / "a");
  EXPECT_EQ(e[0].name, "X.DAT");
  EXPECT_EQ(e[0].offset, 10);
  EXPECT_EQ(e[0].length, 0);  // successor without an offset: NextOffset keeps 0
  EXPECT_TRUE(e[1].placeholder);
  EXPECT_EQ(e[1].length, 0);
  EXPECT_EQ(e[2].offset, 20);
  EXPECT_FALSE(e[2].placeholder);
  EXPECT_TRUE(e[kSlotCount - 1].placeholder);
}

TEST(DirectoryWalkDetails, LastSlotsSuccessorIsACopyWithAZeroFirstByte) {
  test::TempDir tmp;
  ArchiveBuilder b;
  for (int k = 0; k < kSlotCount - 1; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "E%d", k);
    // Slot 1's offset 0x010101 has three non-zero bytes: from then on a
    // successor of zeros would count as offset 0, so the copy shows.
    b.entry(name, k == 0 ? std::string(0x010101, 'x') : std::string(1, 'y'));
  }
  b.entry("LAST", "tail");
  write_bytes(tmp.path() / "a", b.bytes());
  const auto e = walk_file(tmp.path() / "a");
  const DirectoryEntry& last = e[kSlotCount - 1];
  EXPECT_EQ(last.name, "LAST");
  EXPECT_EQ(last.offset, 0x010101 + kSlotCount - 2);
  EXPECT_EQ(last.next_offset, last.offset);  // its successor carries its own offset
  EXPECT_EQ(last.length, 0);
}

TEST(DirectoryWalkDetails, HeaderIsTheStarCzeLayout) {
  test::TempDir tmp;
  const std::string bytes = ArchiveBuilder().entry("A", "q").bytes(0x11, 0x99);
  write_bytes(tmp.path() / "a", bytes);
  files::File f = files::native().open_text((tmp.path() / "a").string());
  const std::vector<std::uint8_t> header = read_directory_header(f);
  ASSERT_EQ(header.size(), static_cast<std::size_t>(kDataStart));
  EXPECT_EQ(header[0], 0x11);
  EXPECT_EQ(header.back(), 0);  // never the archive's byte 24841
  EXPECT_TRUE(std::equal(header.begin() + 1, header.end() - 1, bytes.begin() + 1));
}

}  // namespace
}  // namespace starcz
