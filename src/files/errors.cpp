/*
 * Words the failures that EInOutError carries and punctuates texts for an error box.
 */
#include "files/errors.h"

namespace starcz {

std::string io_error_text(int code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kInvalidFilename: return "Invalid filename";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "File access denied";
    case kReadBeyondEnd: return "Read beyond end of file";
    case kDiskFull: return "Disk full";
    case kInvalidNumericInput: return "Invalid numeric input";
    // kSharingViolation has no case, so it reads "I/O error 32".
    default: return "I/O error " + std::to_string(code);
  }
}

std::string error_box_text(const std::string& text) {
  // Unsigned, so that UTF-8 bytes from 0x80 up sort after "."; "Disk full" gains a stop, "Done!"
  // does not.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') return text + ".";
  return text;
}

}  // namespace starcz
