// Long paths in their "\\?\" form: the conversion on fixed current folders,
// and the absolute form beside Windows' own for short paths.
#ifdef _WIN32
#include "files/long_path_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "files/files.h"
#include "files/wide_win32.h"
#include "support/test_util.h"

namespace starcz::files {
namespace {

// The current folder c:\work, and d:\games as the current folder of every other drive.
const PathBase kBase{[] { return std::wstring(L"c:\\work"); },
                     [](wchar_t drive) { return std::wstring{drive} + L":\\games"; }};

// Together with "c:\" and a separator the two names make 3 + 200 + 1 + 60 = 264 characters, above
// the 260 of MAX_PATH.
const std::wstring k200(200, L'x');  // one long name, so that a few more make a long path
const std::wstring k60(60, L'y');

TEST(LongPath, AbsoluteForms) {
  const struct {
    const wchar_t* path;
    const wchar_t* absolute;
  } cases[] = {
      {L"c:\\a\\b", L"c:\\a\\b"},
      {L"c:/a/./b/../c", L"c:\\a\\c"},
      {L"c:\\a\\\\b\\", L"c:\\a\\b\\"},
      {L"c:\\..\\..\\a", L"c:\\a"},
      {L"rel\\x", L"c:\\work\\rel\\x"},
      {L"..\\..\\..\\x", L"c:\\x"},
      {L"\\rooted\\x", L"c:\\rooted\\x"},
      {L"d:rel", L"d:\\games\\rel"},
      {L"d:", L"d:\\games"},
      {L"\\\\server\\share\\a\\..\\b", L"\\\\server\\share\\b"},
      {L"//server/share/a/../../..", L"\\\\server\\share"},
      {L"c:\\a\\name. . ", L"c:\\a\\name"},
      {L"c:\\a\\name. \\", L"c:\\a\\name. \\"},
      {L"c:\\dir.\\name", L"c:\\dir\\name"},
      {L"c:\\dir \\name", L"c:\\dir \\name"},
      {L"\\\\?\\c:\\a\\..\\b", L"\\\\?\\c:\\a\\..\\b"},
      {L"\\\\.\\COM1", L"\\\\.\\COM1"},
  };
  for (const auto& c : cases) EXPECT_EQ(absolute_path(c.path, kBase), c.absolute) << c.path;
}

TEST(LongPath, OnlyLongPathsTakeTheLongForm) {
  const struct {
    const char* what;
    std::wstring path;
    std::wstring form;
  } cases[] = {
      {"short drive path", L"c:/a/b", L"c:\\a\\b"},
      {"short relative path", L"rel/x", L"rel\\x"},
      {"short path with ..", L"c:\\a\\..\\b", L"c:\\a\\..\\b"},
      {"long drive path", L"c:\\" + k200 + L"\\" + k60, L"\\\\?\\c:\\" + k200 + L"\\" + k60},
      {"long path with . and ..", L"c:/" + k200 + L"/./skip/../" + k60 + L"/x",
       L"\\\\?\\c:\\" + k200 + L"\\" + k60 + L"\\x"},
      {"long UNC path", L"\\\\server\\share\\" + k200 + L"\\" + k60,
       L"\\\\?\\UNC\\server\\share\\" + k200 + L"\\" + k60},
      {"relative path long once made absolute", k200 + L"\\" + k60.substr(0, 40),
       L"\\\\?\\c:\\work\\" + k200 + L"\\" + k60.substr(0, 40)},
      {"long only before .. is resolved", L"c:\\a\\" + k200 + L"\\" + k60 + L"\\..\\..\\b",
       L"c:\\a\\" + k200 + L"\\" + k60 + L"\\..\\..\\b"},
      {"long with a trailing blank and dot", L"d:" + k200 + L"\\" + k60 + L"\\file. ",
       L"\\\\?\\d:\\games\\" + k200 + L"\\" + k60 + L"\\file"},
      {"already in long form", L"\\\\?\\c:\\" + k200 + L"\\" + k60 + L"\\..",
       L"\\\\?\\c:\\" + k200 + L"\\" + k60 + L"\\.."},
  };
  for (const auto& c : cases) EXPECT_EQ(long_path_form(c.path, kBase), c.form) << c.what;
}

// For short paths only: when the buffer is too small, Windows returns the size it needs instead of
// the length written, and the string would then be built from more than was filled in.
std::wstring windows_full_path(const std::wstring& path) {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
  return std::wstring(buffer, length);
}

TEST(LongPath, AbsoluteFormAgreesWithWindows) {
  for (const wchar_t* path : {L"c:\\a\\b", L"c:/a/./b/../c", L"rel\\x\\", L"..\\x", L"\\rooted", L"c:rel",
                              L"\\\\server\\share\\a\\..\\b", L"c:\\a\\name. . ", L"c:\\dir.\\name",
                              L"c:\\dir \\name", L"c:\\a\\\\b"}) {
    // Windows resolves against the real current folder, so this needs process_base() and not the
    // fixed kBase.
    EXPECT_EQ(absolute_path(path, process_base()), windows_full_path(path)) << path;
  }
}

TEST(LongPath, FilesDeeperThanThreeHundredCharacters) {
  test::TempDir tmp;
  std::string deep = tmp.dir();
  // Each level adds 41 characters, so the loop ends between 320 and 360. The levels are made one
  // by one because CreateDirectoryW does not create missing parents.
  while (deep.size() < 320) {
    deep += std::string(40, 'd') + "\\";
    // Windows is called directly here, so the path is converted by hand. The calls on native()
    // below get the plain path and must do that themselves.
    ASSERT_TRUE(CreateDirectoryW(long_path_form(to_wide(deep), process_base()).c_str(), nullptr)) << deep;
  }
  ASSERT_TRUE(native().folder_exists(deep));
  // The File is a temporary and goes at the end of the statement, so no handle is open when
  // star.dat is replaced later.
  native().create(deep + "star.dat").write("abc", 3);
  EXPECT_TRUE(native().file_exists(deep + "STAR.DAT"));
  EXPECT_EQ(native().list_plain_files(deep), std::vector<std::string>{"star.dat"});
  native().create(deep + "next").write("new", 3);
  native().replace_file(deep + "next", deep + "star.dat");
  char got[3];
  native().open(deep + "star.dat").read(got, 3);
  // "abc" here would mean that the replace had left the old file standing.
  EXPECT_EQ(std::string(got, 3), "new");
  EXPECT_TRUE(native().copy_file(deep + "star.dat", deep + "copy"));
  EXPECT_TRUE(native().delete_file(deep + "copy"));
  EXPECT_TRUE(native().delete_file(deep + "star.dat"));
  EXPECT_EQ(native().list_plain_files(deep), std::vector<std::string>{});
}

}  // namespace
}  // namespace starcz::files
#endif
