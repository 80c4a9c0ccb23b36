// The one failure of a file operation, with the game-era codes and texts.
#pragma once

#include <cstdint>
#include <optional>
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

// What the player is told besides the code: the text (what()) stays the
// code's alone, the rest rides along for the Czech lines below it.
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int code, std::string path = {})
      : std::runtime_error(io_error_text(code)), code_(code), path_(std::move(path)) {}
  int code() const { return code_; }

  // The file or folder the failed operation was on, as the layer named it;
  // "" when unknown. The first one set stays: the innermost knows best.
  const std::string& path() const { return path_; }
  void set_path_if_unknown(const std::string& path) {
    if (path_.empty()) path_ = path;
  }

  // A room check that stopped the run: the folder, the bytes it was to take
  // and the bytes free there.
  struct Room {
    std::string folder;
    std::int64_t needed = 0;
    std::int64_t free = 0;
  };
  const std::optional<Room>& room() const { return room_; }
  EInOutError& with_room(Room room) {
    room_ = std::move(room);
    return *this;
  }

  // The archive's directory asks for more bytes than any archive holds: a
  // damaged file, not a full disk.
  bool damaged_archive() const { return damaged_archive_; }
  EInOutError& as_damaged_archive() {
    damaged_archive_ = true;
    return *this;
  }

 private:
  int code_;
  std::string path_;
  std::optional<Room> room_;
  bool damaged_archive_ = false;
};

// The text an error box shows: a full stop is added when the text is not
// empty and its last character sorts after ".".
std::string error_box_text(const std::string& text);

}  // namespace starcz
