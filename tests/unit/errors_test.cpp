/*
 * Checks the texts given for I/O error codes and the rule by which the error box adds a full stop.
 */
#include "files/errors.h"

#include <gtest/gtest.h>

namespace starcz {
namespace {

// Codes without a text of their own, such as 22 and 999, get the number instead.
TEST(IoErrorText, EveryCodeOfTheTable) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"}, {131, "I/O error 131"},           {22, "I/O error 22"},
      {999, "I/O error 999"},
  };
  for (const auto& c : cases) {
    EInOutError e(c.code);
    EXPECT_EQ(e.code(), c.code);
    EXPECT_STREQ(e.what(), c.text) << c.code;
  }
}

TEST(ErrorBoxText, FullStopOnlyAfterACharacterAboveTheDot) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"File not found", "File not found."},
      {"I/O error 131", "I/O error 131."},  // '1' sorts after '.'
      {"Done.", "Done."},
      {"Wait-", "Wait-"},  // '-' sorts before '.'
      {"", ""},
      {"x!", "x!"},
  };
  // The last character decides: '!' (33) lies below '.' (46), so "x!" stays as it is, and an empty
  // text gets nothing added.
  for (const auto& c : cases) EXPECT_EQ(error_box_text(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace starcz
