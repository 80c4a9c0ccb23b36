// The fault-injecting file system: which operations it counts, failing the
// N-th once or from then on, the 'r'/'q' trace, yes/no operations answering
// "no" whatever the code, and a failed operation never reaching the file
// system below.
#include <gtest/gtest.h>

#include <functional>

#include "support/test_util.h"
#include "test_layers/fault.h"
#include "test_layers/memory_files.h"

namespace starcz::files {
namespace {

using test::code_of;

// Runs operations through faulty, which wraps memory, and then looks into memory directly to see
// what got through. The direct looks are not counted, and neither is SetUp, which fills memory
// before faulty is used. Arm and disarm restart the count that operations() gives, so a test arms
// first and numbers its operations from there. GoogleTest builds a new fixture for each test, but
// the rows and loops inside one test share the same files.
class FaultFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    memory.put("/d/a.txt", "alpha");
    memory.put("/d/b.txt", "bravo");
    memory.make_folder("/d/sub");
  }
  // Has to stand before faulty, which is built over it and must be destroyed first.
  MemoryFileSystem memory;
  FaultyFileSystem faulty{memory};
};

TEST_F(FaultFiles, EachOperationThatMovesOrTestsDataCountsOnce) {
  char buffer[4];
  const struct {
    const char* what;
    std::function<void(FaultyFileSystem&, File&)> action;
    long counted;
    // One letter for each counted operation: r for one that fails with an error, q for one that
    // answers yes or no.
    const char* kinds;
  } cases[] = {
      {"open", [](FaultyFileSystem& f, File&) { f.open("/d/a.txt"); }, 1, "r"},
      {"create", [](FaultyFileSystem& f, File&) { f.create("/d/c.txt"); }, 1, "r"},
      {"open_text", [](FaultyFileSystem& f, File&) { f.open_text("/d/a.txt"); }, 1, "r"},
      {"read", [&](FaultyFileSystem&, File& a) { a.read(buffer, 4); }, 1, "r"},
      {"read_some", [&](FaultyFileSystem&, File& a) { a.read_some(buffer, 4); }, 1, "r"},
      {"write", [](FaultyFileSystem&, File& a) { a.write("x", 1); }, 1, "r"},
      {"write_some", [](FaultyFileSystem&, File& a) { a.write_some("x", 1); }, 1, "r"},
      {"seek", [](FaultyFileSystem&, File& a) { a.seek(2); }, 1, "r"},
      {"size", [](FaultyFileSystem&, File& a) { a.size(); }, 1, "r"},
      {"eof", [](FaultyFileSystem&, File& a) { a.eof(); }, 1, "r"},
      {"flush", [](FaultyFileSystem&, File& a) { a.flush(); }, 1, "r"},
      {"close", [](FaultyFileSystem&, File& a) { a.close(); }, 1, "r"},
      {"list_plain_files", [](FaultyFileSystem& f, File&) { f.list_plain_files("/d"); }, 1, "r"},
      {"replace_file", [](FaultyFileSystem& f, File&) { f.replace_file("/d/b.txt", "/d/c.txt"); }, 1, "r"},
      {"file_exists", [](FaultyFileSystem& f, File&) { f.file_exists("/d/a.txt"); }, 1, "q"},
      {"delete_file", [](FaultyFileSystem& f, File&) { f.delete_file("/d/b.txt"); }, 1, "q"},
      {"copy_file", [](FaultyFileSystem& f, File&) { f.copy_file("/d/a.txt", "/d/c.txt"); }, 1, "q"},
      // Neither moves nor tests file data.
      {"the quiet close of a destructor", [](FaultyFileSystem&, File& a) { File gone = std::move(a); }, 0,
       ""},
      {"start_writeback and read_ahead",
       [](FaultyFileSystem&, File& a) {
         // Both calls are only hints to the system, so a fault test need not reckon with them.
         a.start_writeback();
         a.read_ahead();
       },
       0, ""},
      {"copy_some_from, which leaves the copy to a buffer, after the target's create",
       [](FaultyFileSystem& f, File& a) {
         File target = f.create("/d/t.txt");
         // Zero bytes copied tells the caller to move the data through a buffer, where each read
         // and write is counted and can be failed. The one r of this row is the create.
         EXPECT_EQ(target.copy_some_from(a, 0, 4), 0u);
       },
       1, "r"},
      {"folder queries",
       [](FaultyFileSystem& f, File&) {
         f.folder_exists("/d");
         f.list_subfolders("/d");
       },
       0, ""},
      {"listed_path, a name query like follow_links",
       [](FaultyFileSystem& f, File&) { EXPECT_EQ(f.listed_path("/D/A.TXT"), "/d/a.txt"); }, 0, ""},
  };
  for (const auto& c : cases) {
    // Opened before arm restarts the count, so this open is not part of the row's number.
    File wrapped = faulty.open("/d/a.txt");
    std::string kinds;
    // Operation 0 never comes, so this only sets the count back and fails nothing.
    faulty.arm(0, kAccessDenied);
    faulty.trace(&kinds);
    c.action(faulty, wrapped);
    // Takes the pointer back before kinds goes out of scope, since faulty lives on into the next
    // row.
    faulty.trace(nullptr);
    EXPECT_EQ(faulty.operations(), c.counted) << c.what;
    EXPECT_EQ(kinds, c.kinds) << c.what;
  }
}

TEST_F(FaultFiles, TheArmedOperationFailsOnceWithItsCode) {
  // The braces make all three values int, as the list needs one type. 999 shows that an arbitrary
  // code passes through unchanged.
  for (const int code : {int{kAccessDenied}, int{kDiskFull}, 999}) {
    faulty.arm(2, code);
    File f = faulty.open("/d/a.txt");  // 1
    char buffer[5];
    EXPECT_EQ(code_of([&] { f.read(buffer, 5); }), code);  // 2
    // position() is not counted, or the total below would be more than 3.
    EXPECT_EQ(f.position(), 0) << "the failed read reached nothing below";
    f.read(buffer, 5);  // 3: once only
    EXPECT_EQ(std::string(buffer, 5), "alpha");
    EXPECT_EQ(faulty.operations(), 3);
  }
}

TEST_F(FaultFiles, FromThenOnEveryLaterOperationFails) {
  // The third argument keeps the fault on: create is operation 1 and works, then write, seek, open
  // and file_exists are 2 to 5 and all fail.
  faulty.arm(2, 999, true);
  File f = faulty.create("/d/c.txt");
  EXPECT_EQ(code_of([&] { f.write("new", 3); }), 999);
  EXPECT_EQ(code_of([&] { f.seek(0); }), 999);
  EXPECT_EQ(code_of([&] { faulty.open("/d/a.txt"); }), 999);
  // The file is there; a failed yes/no operation throws nothing and says no.
  EXPECT_FALSE(faulty.file_exists("/d/a.txt"));
  // The create did get through, so the file exists and is empty.
  EXPECT_EQ(memory.content("/d/c.txt"), "") << "nothing was written below";
  faulty.disarm();
  EXPECT_TRUE(faulty.file_exists("/d/a.txt"));
  EXPECT_EQ(faulty.operations(), 1) << "disarm restarts the count";
}

TEST_F(FaultFiles, AChosenYesNoOperationAnswersNoWhateverTheCodeAndDoesNothing) {
  for (const int code : {int{kAccessDenied}, int{kDiskFull}, 999}) {
    faulty.arm(1, code);
    EXPECT_FALSE(faulty.file_exists("/d/a.txt")) << code;
    // Armed again before each call, because the count has moved past 1 and the fault fires only
    // once.
    faulty.arm(1, code);
    EXPECT_FALSE(faulty.delete_file("/d/b.txt")) << code;
    // Asks memory and not faulty, so the answer is the true state.
    EXPECT_TRUE(memory.file_exists("/d/b.txt")) << code;
    faulty.arm(1, code);
    EXPECT_FALSE(faulty.copy_file("/d/a.txt", "/d/c.txt")) << code;
    EXPECT_FALSE(memory.file_exists("/d/c.txt")) << code;
  }
}

TEST_F(FaultFiles, AFailedOpenOrCreateOrReplaceLeavesTheFilesAsTheyWere) {
  faulty.arm(1, kDiskFull);
  EXPECT_EQ(code_of([&] { faulty.create("/d/c.txt"); }), kDiskFull);
  EXPECT_FALSE(memory.file_exists("/d/c.txt"));
  faulty.arm(1, kAccessDenied);
  // Creating over an existing file would empty it, so the content shows whether the fault came
  // before the call below.
  EXPECT_EQ(code_of([&] { faulty.create("/d/a.txt"); }), kAccessDenied);
  EXPECT_EQ(memory.content("/d/a.txt"), "alpha") << "not emptied";
  faulty.arm(1, 999);
  // Both names are checked afterwards, as a replace that half happened could lose either file.
  EXPECT_EQ(code_of([&] { faulty.replace_file("/d/b.txt", "/d/a.txt"); }), 999);
  EXPECT_EQ(memory.content("/d/a.txt"), "alpha");
  EXPECT_EQ(memory.content("/d/b.txt"), "bravo");
}

TEST_F(FaultFiles, AWatcherSeesEachOperationAndMayFailIt) {
  std::string seen;
  faulty.watch([&](long n, char kind) {
    seen += std::to_string(n) + kind + " ";
    // The watcher's result decides: 0 lets the operation run, another number becomes the code it
    // fails with.
    return n == 3 ? 999 : 0;
  });
  File f = faulty.open("/d/a.txt");
  EXPECT_TRUE(faulty.file_exists("/d/b.txt"));
  EXPECT_EQ(code_of([&] { f.size(); }), 999);
  faulty.watch(nullptr);
  // Goes through now that the watcher is gone, and adds nothing to seen.
  f.size();
  EXPECT_EQ(seen, "1r 2q 3r ");
}

}  // namespace
}  // namespace starcz::files
