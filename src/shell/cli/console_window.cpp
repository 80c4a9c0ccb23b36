#include "shell/cli/console_window.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

#include <cstdio>

#include "program/console_setup.h"
#include "shell/texts.h"

namespace starcz {

// Descriptor 2 is stderr; when it is redirected, draw() writes nothing.
ConsoleWindow::ConsoleWindow() : terminal_(isatty(2) != 0) {}

void ConsoleWindow::set_status(const std::string& text) {
  end_progress_line();
  write_console(ConsoleStream::Out, text + "\n");
}

void ConsoleWindow::set_progress_max(int max) {
  max_ = max;
  draw();
}

void ConsoleWindow::set_progress_position(int position) {
  position_ = position;
  draw();
}

void ConsoleWindow::hide_progress() {
  end_progress_line();
  hidden_ = true;
}

void ConsoleWindow::show_message(const std::string& text) {
  end_progress_line();
  std::string shown = text;
  for (char& c : shown) {
    if (c == '\r') c = '\n';
  }
  write_console(ConsoleStream::Out, shown + "\n");
}

// Scripts cannot answer: the question goes to stderr, with the statuses'
// stream left to what the run did, and the answer is Ne. The caller says
// how to get the other answer.
bool ConsoleWindow::ask_yes_no(const std::string& text) {
  end_progress_line();
  write_console(ConsoleStream::Err, text + "\n");
  return false;
}

void ConsoleWindow::end_progress_line() {
  if (!drawn_) return;
  write_console(ConsoleStream::Err, "\n");
  drawn_ = false;
  shown_percent_ = -1;
}

void ConsoleWindow::draw() {
  if (!terminal_ || hidden_ || max_ <= 0) return;
  int percent = static_cast<int>(100LL * position_ / max_);
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  if (percent == shown_percent_) return;  // redraw only when the figure changes
  shown_percent_ = percent;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  char line[64];
  std::snprintf(line, sizeof line, "\r[%.*s%*s] %3d%%", filled, "########################################",
                kWidth - filled, "", percent);
  write_console(ConsoleStream::Err, line);
  drawn_ = true;
}

}  // namespace starcz
