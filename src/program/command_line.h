// The words of a Windows command line, split as CommandLineToArgvW splits
// them, without loading the shell library for it (under Wine that alone
// costs a console program a good part of its start).
#pragma once

#include <string>
#include <vector>

namespace starcz {

// The program's name first, then its arguments. The name ends at the next
// quote when it begins with one, else at a blank; the arguments follow the
// backslash and quote rules of the C runtime, where backslashes count only
// before a quote and every third quote in a row is a quote of the word.
std::vector<std::wstring> command_line_words(const std::wstring& line);

}  // namespace starcz
