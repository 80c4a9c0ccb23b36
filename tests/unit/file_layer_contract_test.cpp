// The file layer's contract, one table run over every layer the installer is
// tested on: the system's own, the in-memory one, the in-memory one under
// the fault wrapper (disarmed, it must change nothing) and the simulated
// disk of the power cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/files.h"
#include "support/test_util.h"
#include "test_layers/fault.h"
#include "test_layers/memory_files.h"
#include "test_layers/power_cut_files.h"

namespace starcz::files {
namespace {

using test::code_of;

// A file system and an empty folder on it, kept alive for one row.
struct Layer {
  virtual ~Layer() = default;
  virtual FileSystem& fs() = 0;
  virtual std::string root() = 0;  // with a trailing separator
  // As the player (or the system) sets it: there is no such file operation.
  virtual void set_read_only(const std::string& path, bool read_only) = 0;
  // A file as another program makes it: under exactly this name where the
  // system keeps names that differ in case only, else under the one it has.
  virtual void put_as_named(const std::string& path, const std::string& content) = 0;
  // Names that differ in case only name one file (memory, Windows, exFAT).
  virtual bool one_spelling_per_name() = 0;
};

// The temporary folder is a member, so each row that builds its own layer works in a folder no
// earlier row has touched.
struct NativeLayer : Layer {
  test::TempDir tmp;
  FileSystem& fs() override { return native(); }
  std::string root() override { return tmp.dir(); }
  void set_read_only(const std::string& path, bool read_only) override {
    test::set_read_only(path, read_only);
  }
  void put_as_named(const std::string& path, const std::string& content) override {
    test::write_bytes(path, content);
  }
  bool one_spelling_per_name() override {
    // The probe writes two names that differ in case only and counts the entries. One entry means
    // the second write landed on the first file, two mean the disk keeps both names. It uses a
    // folder of its own, because a file added to the row's root would show up in the listings.
    test::TempDir probe;
    test::write_bytes(probe.path() / "Probe", "");
    test::write_bytes(probe.path() / "pROBE", "");
    return std::distance(test::fs::directory_iterator(probe.path()), test::fs::directory_iterator()) == 1;
  }
};

struct MemoryLayer : Layer {
  MemoryFileSystem memory;
  // The folder has to stand before run_rows puts a, b and sub into it, since a layer refuses to
  // create anything in a missing folder (code 3).
  MemoryLayer() { memory.make_folder("/root"); }
  FileSystem& fs() override { return memory; }
  std::string root() override { return "/root/"; }
  void set_read_only(const std::string& path, bool read_only) override {
    memory.set_read_only(path, read_only);
  }
  void put_as_named(const std::string& path, const std::string& content) override {
    memory.put(path, content);
  }
  bool one_spelling_per_name() override { return true; }
};

// The base class, and with it memory, is built before faulty, so the wrapper gets a reference to a
// finished object. set_read_only and put_as_named stay those of MemoryLayer and go straight to
// memory, while everything a row does through fs() passes the wrapper.
struct FaultyLayer : MemoryLayer {
  FaultyFileSystem faulty{memory};
  FileSystem& fs() override { return faulty; }
};

// Built like FaultyLayer: the rows act through disk, and the preparation by set_read_only and
// put_as_named reaches the memory below it directly.
struct PowerCutLayer : MemoryLayer {
  test::PowerCutFileSystem disk{memory};
  FileSystem& fs() override { return disk; }
};

void put(FileSystem& fs, const std::string& path, const std::string& content) {
  // Goes through the layer under test, so a name the folder already lists in another case is taken
  // over. Layer::put_as_named is the one for making a second spelling.
  File f = fs.create(path);
  f.write(content.data(), content.size());
  f.close();
}

// The content of a file, or "-" when there is none.
std::string got(FileSystem& fs, const std::string& path) {
  // Asking first keeps a missing file from raising error 2, so a row can show "gone" as part of
  // its answer instead of failing.
  if (!fs.file_exists(path)) return "-";
  File f = fs.open(path);
  std::string content(static_cast<std::size_t>(f.size()), '\0');
  // This is the full form of read, which raises an error when fewer bytes arrive than size()
  // promised. A layer whose size and content disagree therefore fails the row.
  f.read(content.data(), content.size());
  return content;
}

std::string yes_no(bool answer) {
  return answer ? "yes" : "no";
}

// What listed_path gives for paths in root, each without root and followed
// by a space.
std::string listed_in(FileSystem& fs, const std::string& root, std::initializer_list<const char*> paths) {
  std::string seen;
  for (const char* path : paths) {
    const std::string listed = fs.listed_path(root + path);
    // rfind with position 0 is a test for the prefix. A path that lost or changed root is written
    // out whole, so the failure message shows what came back.
    seen += (listed.rfind(root, 0) == 0 ? listed.substr(root.size()) : "not in root: " + listed) + " ";
  }
  return seen;
}

// The plain files of a folder, each followed by a space.
std::string listed(FileSystem& fs, const std::string& folder) {
  std::string seen;
  for (const std::string& name : fs.list_plain_files(folder)) seen += name + " ";
  return seen;
}

// An operation's answer, then the contents of files in root: the answer is
// had before any file is looked at.
std::string answer_then(bool answer, FileSystem& fs, const std::string& root,
                        std::initializer_list<const char*> names) {
  std::string seen = yes_no(answer);
  for (const char* name : names) seen += got(fs, root + name);
  return seen;
}

// Each row works in root (holding a = "alpha", b = "bravo" and the folder
// sub/) and says what it saw, in words compared with the row's answer.
struct Row {
  const char* what;
  // Gets the layer's file system and root with its trailing separator, so names are simply
  // appended. An EInOutError that escapes it becomes the text "failed: ..." in run_rows.
  std::function<std::string(FileSystem&, const std::string&)> run;
  const char* seen;
  bool a_read_only = false;  // a is made read-only before the row, and writable after it
  // What another program puts in root before the row.
  std::function<void(Layer&, const std::string&)> put_before = nullptr;
  // The answer where names that differ in case only name one file, if it differs.
  const char* seen_with_one_spelling = nullptr;
};

// Answers are joined without separators, so "yesnono" reads yes, no, no, and "noalphabravo" is a
// refusal followed by the contents of a and b.
const Row kRows[] = {
    {"a file written is read back whole",
     [](FileSystem& fs, const std::string& r) {
       put(fs, r + "c", "charlie");
       return got(fs, r + "c");
     },
     "charlie"},
    {"create empties an existing file",
     [](FileSystem& fs, const std::string& r) {
       fs.create(r + "a").close();
       return std::to_string(fs.identity(r + "a").size);
     },
     "0"},
    {"only files exist as files",
     [](FileSystem& fs, const std::string& r) {
       return yes_no(fs.file_exists(r + "a")) + yes_no(fs.file_exists(r + "sub")) +
              yes_no(fs.file_exists(r + "none"));
     },
     "yesnono"},
    {"file_size: of files only, found in any case",
     [](FileSystem& fs, const std::string& r) {
       std::string seen;
       // Both spellings of a give 5, the length of "alpha", while the folder and the missing name
       // give no size at all: "5", "5", "-", "-".
       for (const char* name : {"a", "A", "sub", "none"}) {
         const std::optional<std::int64_t> size = fs.file_size(r + name);
         seen += size ? std::to_string(*size) : "-";
       }
       return seen;
     },
     "55--"},
    {"only folders exist as folders",
     [](FileSystem& fs, const std::string& r) {
       return yes_no(fs.folder_exists(r + "sub")) + yes_no(fs.folder_exists(r + "a"));
     },
     "yesno"},
    {"a folder is found as files are: with \\ as the separator, a trailing one, another case",
     [](FileSystem& fs, const std::string& r) {
       return yes_no(fs.folder_exists(r + "sub\\")) + yes_no(fs.folder_exists(r + "SUB")) +
              yes_no(fs.folder_exists(r + "sub\\missing"));
     },
     "yesyesno"},
    {"a missing file cannot be opened",
     [](FileSystem& fs, const std::string& r) {
       return std::to_string(code_of([&] { fs.open(r + "none"); }));
     },
     "2"},
    {"delete_file answers whether the file went",
     [](FileSystem& fs, const std::string& r) {
       // The three parts are yes for the file that went, no for the name that never was, and "-"
       // because a is really gone. Neither refusal may be an exception.
       std::string seen = yes_no(fs.delete_file(r + "a"));
       seen += yes_no(fs.delete_file(r + "none"));
       return seen + got(fs, r + "a");
     },
     "yesno-"},
    {"read_only tells a read-only file, and such a file is not deleted",
     [](FileSystem& fs, const std::string& r) {
       return yes_no(fs.read_only(r + "a")) + yes_no(fs.read_only(r + "b")) +
              yes_no(fs.read_only(r + "none")) + yes_no(fs.read_only(r + "sub")) +
              yes_no(fs.delete_file(r + "a"));
     },
     "yesnononono", true},
    {"rename_new never replaces a file",
     [](FileSystem& fs, const std::string& r) {
       return answer_then(fs.rename_new(r + "a", r + "b"), fs, r, {"a", "b"});
     },
     "noalphabravo"},
    {"rename_new gives a free name",
     [](FileSystem& fs, const std::string& r) {
       return answer_then(fs.rename_new(r + "a", r + "c"), fs, r, {"a", "c"});
     },
     "yes-alpha"},
    {"replace_file puts the new file in the old one's place",
     [](FileSystem& fs, const std::string& r) {
       fs.replace_file(r + "a", r + "b");
       return got(fs, r + "a") + got(fs, r + "b");
     },
     "-alpha"},
    {"copy_file replaces an existing target and keeps the source",
     [](FileSystem& fs, const std::string& r) {
       return answer_then(fs.copy_file(r + "a", r + "b"), fs, r, {"a", "b"});
     },
     "yesalphaalpha"},
    {"a rewritten file has another identity",
     [](FileSystem& fs, const std::string& r) {
       const FileIdentity before = fs.identity(r + "a");
       const bool same = fs.identity(r + "a") == before;
       // The new content has 13 bytes against the 5 of "alpha", so the two identities differ in
       // size even if both writes fall into the same tick of the clock.
       put(fs, r + "a", "alpha, longer");
       return yes_no(same) + yes_no(fs.identity(r + "a") == before);
     },
     "yesno"},
    {"plain files are listed in byte order, without folders",
     [](FileSystem& fs, const std::string& r) {
       // An upper-case B (0x42) sorts before a lower-case a (0x61), so a listing sorted without
       // regard to case would give "a B2 b" or similar and fail.
       put(fs, r + "B2", "");
       return listed(fs, r);
     },
     "B2 a b "},
    {"subfolders are listed, and none is hidden unless the system says so",
     [](FileSystem& fs, const std::string& r) {
       fs.create_folder(r + "B2");
       std::vector<Subfolder> listed = fs.list_subfolders(r);
       // The contract promises no order for subfolders, so the row sorts them itself before
       // comparing.
       std::sort(listed.begin(), listed.end(),
                 [](const Subfolder& x, const Subfolder& y) { return x.name < y.name; });
       std::string seen;
       for (const Subfolder& sub : listed) seen += sub.name + (sub.hidden ? "(hidden) " : " ");
       return seen + std::to_string(code_of([&] { fs.list_subfolders(r + "none"); }));
     },
     "B2 sub 3"},
    {"a folder is made where nothing stands, inside an existing one",
     [](FileSystem& fs, const std::string& r) {
       fs.create_folder(r + "new");
       const int missing_parent = code_of([&] { fs.create_folder(r + "x/y"); });
       // Only the fact of a failure is compared here, not its code, whereas the missing parent
       // must give exactly 3.
       const bool over_a_file = code_of([&] { fs.create_folder(r + "a"); }) != 0;
       return yes_no(fs.folder_exists(r + "new")) + std::to_string(missing_parent) + yes_no(over_a_file);
     },
     "yes3yes"},
    {"only an empty folder is removed",
     [](FileSystem& fs, const std::string& r) {
       put(fs, r + "sub/c", "");
       // The first attempt meets sub/c and must answer no without removing anything. Only after
       // the file is deleted does the same call answer yes.
       const bool full = fs.remove_folder(r + "sub");
       fs.delete_file(r + "sub/c");
       const bool empty = fs.remove_folder(r + "sub");
       return yes_no(full) + yes_no(empty) + yes_no(fs.folder_exists(r + "sub"));
     },
     "noyesno"},
    {"listed_path: a path spelt as its folders list it stays as it is",
     [](FileSystem& fs, const std::string& r) {
       put(fs, r + "sub/Mixed.Case", "");
       return yes_no(fs.listed_path(r) == r) + listed_in(fs, r, {"a", "sub", "sub/Mixed.Case"});
     },
     "yesa sub sub/Mixed.Case "},
    {"listed_path: each name in another case as its folder lists it",
     [](FileSystem& fs, const std::string& r) {
       put(fs, r + "sub/Mixed.Case", "");
       return listed_in(fs, r, {"A", "SUB", "sUB/mIXED.cASE", "SUB/MIXED.CASE"});
     },
     "a sub sub/Mixed.Case sub/Mixed.Case "},
    {"listed_path: a missing name keeps its spelling, and so does everything below it",
     [](FileSystem& fs, const std::string& r) {
       put(fs, r + "sub/Mixed.Case", "");
       return listed_in(fs, r, {"SUB/None.Txt", "NONE/Mixed.Case", "SUB/NONE/MIXED.CASE", "A/B", "SUB/*"});
     },
     "sub/None.Txt NONE/Mixed.Case sub/NONE/MIXED.CASE a/B sub/* "},
    {"listed_path: \\ separates like /, and every separator stays as given",
     [](FileSystem& fs, const std::string& r) {
       put(fs, r + "sub/Mixed.Case", "");
       // The dots are followed when the next folder is looked up but are kept in the result, so
       // "SUB/./../Sub" becomes "sub/./../sub" and is not shortened.
       return listed_in(fs, r, {"SUB\\MIXED.CASE", "SUB\\\\mixed.case", "SUB\\", "SUB/./../Sub\\MIXED.CASE"});
     },
     "sub\\Mixed.Case sub\\\\Mixed.Case sub\\ sub/./../sub\\Mixed.Case "},
    {"listed_path: of names that differ in case only, the name itself, else the first in byte order",
     [](FileSystem& fs, const std::string& r) {
       // With Ab and aB both present, "AB" and "ab" have no exact match and get Ab, since A (0x41)
       // comes before a (0x61). "aB" and "Ab" each get themselves.
       return listed(fs, r) + "| " + listed_in(fs, r, {"AB", "ab", "aB", "Ab"});
     },
     "Ab a aB b | Ab Ab aB Ab ", false,
     [](Layer& layer, const std::string& r) {
       layer.put_as_named(r + "Ab", "");
       // Where one spelling is kept, this write lands on the file Ab made just before. The listing
       // then has three names, and all four questions lead to Ab.
       layer.put_as_named(r + "aB", "");
     },
     "Ab a b | Ab Ab Ab Ab "},
    {"replace_file over a name its folder lists in another case keeps the listed name",
     [](FileSystem& fs, const std::string& r) {
       put(fs, r + "SOUND.BAT", "old");
       put(fs, r + "new", "new");
       fs.replace_file(r + "new", r + "sound.bat");
       return listed(fs, r) + got(fs, r + "sound.bat");
     },
     "SOUND.BAT a b new"},
    {"copy_file over a name its folder lists in another case keeps the listed name",
     [](FileSystem& fs, const std::string& r) {
       put(fs, r + "SOUND.BAT", "old");
       const bool copied = fs.copy_file(r + "a", r + "sound.bat");
       return yes_no(copied) + listed(fs, r) + got(fs, r + "sound.bat");
     },
     "yesSOUND.BAT a b alpha"},
};

template <typename L>
void run_rows() {
  for (const Row& row : kRows) {
    // A new layer for each row keeps the rows independent: one may delete or rename a and b
    // without changing what the next one starts from.
    L layer;
    FileSystem& fs = layer.fs();
    const std::string root = layer.root();
    put(fs, root + "a", "alpha");
    put(fs, root + "b", "bravo");
    fs.create_folder(root + "sub");
    // Runs once a, b and sub stand, and before the row itself, so the row finds the foreign files
    // already in place.
    if (row.put_before) row.put_before(layer, root);
    if (row.a_read_only) layer.set_read_only(root + "a", true);
    std::string seen;
    // Turning the error into text lets the comparison below report it under the row's name, makes
    // sure a becomes writable again, and lets the remaining rows run.
    try {
      seen = row.run(fs, root);
    } catch (const EInOutError& e) {
      seen = std::string("failed: ") + e.what();
    }
    if (row.a_read_only) layer.set_read_only(root + "a", false);  // Windows deletes no read-only file
    // The layer is asked only for rows that have a second answer, which spares the native layer
    // its probe folder for all the others.
    const bool one_spelling = row.seen_with_one_spelling != nullptr && layer.one_spelling_per_name();
    EXPECT_EQ(seen, one_spelling ? row.seen_with_one_spelling : row.seen) << row.what;
  }
}

TEST(FileLayerContract, TheSystemsOwn) {
  run_rows<NativeLayer>();
}
TEST(FileLayerContract, InMemory) {
  run_rows<MemoryLayer>();
}
TEST(FileLayerContract, InMemoryUnderTheFaultWrapper) {
  run_rows<FaultyLayer>();
}
TEST(FileLayerContract, OnTheSimulatedDiskOfThePowerCuts) {
  run_rows<PowerCutLayer>();
}

}  // namespace
}  // namespace starcz::files
