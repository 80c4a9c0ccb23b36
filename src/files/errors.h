// The one failure of a file operation, with the game-era codes and texts.
#pragma once

#include <stdexcept>
#include <string>

namespace starcz {

// Codes that the text table knows; anything else reads "I/O error N".
enum IoCode : int {
  kFileNotFound = 2,
  kInvalidFilename = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kSharingViolation = 32,  // Windows' code, used for a held file on every system
  kReadBeyondEnd = 100,
  kDiskFull = 101,
  kInvalidNumericInput = 106,
};

std::string io_error_text(int code);

class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int code) : std::runtime_error(io_error_text(code)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The text an error box shows: a full stop is added when the text is not
// empty and its last character sorts after ".".
std::string error_box_text(const std::string& text);

}  // namespace starcz
