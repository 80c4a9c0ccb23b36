// A Windows command line split into words (command_line.h).
#include "program/command_line.h"

#include <cstddef>

namespace starcz {
namespace {

bool blank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

}  // namespace

std::vector<std::wstring> command_line_words(const std::wstring& line) {
  std::vector<std::wstring> words;
  std::size_t at = 0;
  const std::size_t end = line.size();

  // The program's name: no escapes in it.
  std::wstring name;
  if (at < end && line[at] == L'"') {
    ++at;
    while (at < end && line[at] != L'"') name += line[at++];
    if (at < end) ++at;
  } else {
    while (at < end && !blank(line[at])) name += line[at++];
  }
  words.push_back(name);

  while (true) {
    while (at < end && blank(line[at])) ++at;
    if (at == end) break;
    std::wstring word;
    bool quoted = false;
    std::size_t slashes = 0;
    while (at < end && (quoted || !blank(line[at]))) {
      const wchar_t c = line[at++];
      if (c == L'\\') {
        ++slashes;
        continue;
      }
      if (c != L'"') {
        word.append(slashes, L'\\');
        slashes = 0;
        word += c;
        continue;
      }
      word.append(slashes / 2, L'\\');
      if (slashes % 2 == 1) {
        word += L'"';  // an escaped quote
        slashes = 0;
        continue;
      }
      slashes = 0;
      // A run of quotes: the first opens or closes; in the run, each third
      // stands for a quote of the word.
      int run = quoted ? 2 : 1;
      while (at < end && line[at] == L'"') {
        ++at;
        if (++run == 3) {
          word += L'"';
          run = 0;
        }
      }
      quoted = run == 1;
    }
    word.append(slashes, L'\\');
    words.push_back(word);
  }
  return words;
}

}  // namespace starcz
