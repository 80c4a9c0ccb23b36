// The Windows command line split into words, as the system's own splitter
// splits it: a table here, and on Windows every line of it (and more) read
// by CommandLineToArgvW as well.
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>
#endif

namespace starcz {
namespace {

struct Split {
  const wchar_t* line;
  std::vector<std::wstring> words;
};

const std::vector<Split> kSplits = {
    {L"star-cz-cli.exe", {L"star-cz-cli.exe"}},
    {L"star-cz-cli.exe c:\\star\\", {L"star-cz-cli.exe", L"c:\\star\\"}},
    {L"\"C:\\Program Files\\star-cz.exe\" d:\\", {L"C:\\Program Files\\star-cz.exe", L"d:\\"}},
    // The name has no escapes: a backslash before its closing quote is part of it.
    {L"\"c:\\a b\\\" x", {L"c:\\a b\\", L"x"}},
    {L"\"c:\\a b\"tail x", {L"c:\\a b", L"tail", L"x"}},
    {L"prog  \t a\t\tb  ", {L"prog", L"a", L"b"}},
    {L"prog \"C:\\GOG Games\\Star Trail\"", {L"prog", L"C:\\GOG Games\\Star Trail"}},
    // The old trap: a quoted folder ending in a backslash keeps the quote.
    {L"prog \"C:\\GOG Games\\Star Trail\\\"", {L"prog", L"C:\\GOG Games\\Star Trail\""}},
    {L"prog \"C:\\GOG Games\\Star Trail\\\\\"", {L"prog", L"C:\\GOG Games\\Star Trail\\"}},
    {L"prog c:\\star\\\\ x", {L"prog", L"c:\\star\\\\", L"x"}},
    {L"prog a\\\\\\\"b", {L"prog", L"a\\\"b"}},
    {L"prog a\\\\\\\\\"b c\"", {L"prog", L"a\\\\b c"}},
    {L"prog \"\"", {L"prog", L""}},
    {L"prog \"\" x", {L"prog", L"", L"x"}},
    {L"prog a\"b\"c", {L"prog", L"abc"}},
    {L"prog \"a\"\"b\"", {L"prog", L"a\"b"}},
    {L"prog \"a\"\"\"b\"", {L"prog", L"a\"b"}},
    {L"prog \"\"\"a\"\"\" b", {L"prog", L"\"a\"", L"b"}},
    {L"prog \"\"\"\"\"\" b", {L"prog", L"\"\"", L"b"}},
    {L"prog \"open to the end", {L"prog", L"open to the end"}},
    {L"prog -- -x", {L"prog", L"--", L"-x"}},
    {L"prog Hv\u011Bzdn\u00E1\\", {L"prog", L"Hv\u011Bzdn\u00E1\\"}},
    {L" prog x", {L"", L"prog", L"x"}},
    {L"", {L""}},
};

TEST(CommandLine, SplitsAsTheSystemDoes) {
  for (std::size_t k = 0; k < kSplits.size(); ++k) {
    EXPECT_EQ(command_line_words(kSplits[k].line), kSplits[k].words) << "row " << k;
  }
}

#ifdef _WIN32
// The system's own answer; an empty line it answers with the program's path,
// which no program of ours is ever given.
std::vector<std::wstring> system_words(const std::wstring& line) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> out(words, words + count);
  LocalFree(words);
  return out;
}

TEST(CommandLine, AgreesWithCommandLineToArgvW) {
  for (const Split& split : kSplits) {
    if (*split.line == L'\0') continue;
    EXPECT_EQ(command_line_words(split.line), system_words(split.line));
  }
  // Every line of up to five of these characters after a program name.
  const std::wstring pieces = L"a\\\" \t";
  std::vector<std::wstring> lines = {L""};
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::wstring> longer;
    for (const std::wstring& line : lines) {
      for (wchar_t c : pieces) longer.push_back(line + c);
    }
    for (const std::wstring& line : longer) {
      const std::wstring whole = L"prog " + line;
      ASSERT_EQ(command_line_words(whole), system_words(whole));
    }
    lines = std::move(longer);
  }
}
#endif

}  // namespace
}  // namespace starcz
