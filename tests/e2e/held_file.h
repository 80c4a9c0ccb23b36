// Another program holding a file for a while, as a scanner or the running
// game does: the hold-file helper, started by the test (Windows only).
#pragma once

#include <filesystem>
#include <string>

#include "support/test_util.h"

namespace starcz::test {

class HeldFile {
 public:
  static constexpr int kUntilLetGo = -1;

  // Holds `file`, granting others `sharing` ("r", "w", "d" combined, or "-"),
  // and lets go `ms` milliseconds after the start, or after `appears` shows
  // up when given; with kUntilLetGo, when let_go() is called.
  HeldFile(const fs::path& file, const std::string& sharing, int ms, const fs::path& appears = {});
  ~HeldFile();  // lets go and waits for the helper to end
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // True once the helper holds the file.
  bool holds() const { return holds_; }
  void let_go();

 private:
  TempDir scratch_;
  void* process_ = nullptr;
  bool holds_ = false;
};

}  // namespace starcz::test
