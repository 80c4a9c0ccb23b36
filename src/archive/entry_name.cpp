/*
 * Tests a slot name against one rule after another and returns the text of the first it breaks.
 * The texts are literals, so the caller frees nothing.
 */
#include "archive/entry_name.h"

#include <cstring>

#include "text/ascii.h"

namespace starcz {
namespace {

// Windows opens these as devices in any folder, with any extension.
bool is_device_name(const std::string& name) {
  // Without a dot, find gives npos and the whole name is the stem; "con .txt" is cut to "con" and
  // matches.
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (text::equal_ignoring_ascii_case(stem, device)) return true;
  }
  // Also superscript 1, 2, 3 (bytes B9, B2, B3 as Western Windows reads them).
  const auto digit = static_cast<unsigned char>(stem.size() == 4 ? stem[3] : 0);
  // A stem not four bytes long left digit at 0, so COM10 passes.
  if ((digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3) {
    const std::string port = stem.substr(0, 3);
    return text::equal_ignoring_ascii_case(port, "COM") || text::equal_ignoring_ascii_case(port, "LPT");
  }
  return false;
}

}  // namespace

const char* entry_name_problem(const std::string& name) {
  if (name.empty()) return "the name is empty";
  for (unsigned char c : name) {
    if (c < 32) return "the name holds a control byte";
    // strchr would also find the closing zero, but the test above has already refused a zero byte.
    if (std::strchr("\\/:*?\"<>|", c) != nullptr) return "the name holds one of \\ / : * ? \" < > |";
  }
  if (name == "." || name == "..") return "the name is \".\" or \"..\"";
  if (name.back() == '.' || name.back() == ' ') return "the name ends in a dot or a blank";
  if (is_device_name(name)) return "the name is a Windows device name";
  return nullptr;
}

}  // namespace starcz
