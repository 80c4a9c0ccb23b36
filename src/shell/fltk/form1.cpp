#include "shell/fltk/form1.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>

#include <cstdlib>
#include <exception>

#include "files/errors.h"
#include "files/files.h"
#include "files/path_pieces.h"
#include "shell/fltk/application.h"
#include "shell/fltk/auto_label.h"
#include "shell/fltk/dropped_folder.h"
#include "shell/fltk/form2.h"
#include "shell/fltk/push_button.h"
#include "shell/fltk/segmented_progress.h"
#include "shell/folder_line.h"
#include "shell/form_geometry.h"
#include "shell/sequence.h"
#include "shell/start.h"
#include "shell/texts.h"

namespace starcz::fltk {
namespace {

using geometry::kForm1;

// The button joins the group open at that moment, here the window, which then owns and deletes it.
Fl_Button* make_button(const geometry::Box& at_96, const char* text) {
  const geometry::Box box = px(at_96);
  return new PushButton(box.left, box.top, box.width, box.height, text);
}

int percent_of(int position, int max) {
  if (max <= 0) return 0;
  // Position 1 of 3 gives 33; the multiplication is done in long long so that large positions do
  // not overflow.
  const long long p = 100LL * position / max;
  return static_cast<int>(p < 0 ? 0 : p > 100 ? 100 : p);
}

}  // namespace

TForm1::TForm1(BoxFn box, std::optional<InstallerFolders> folders, files::FileSystem& fs)
    : window(px(kForm1.client.width), px(kForm1.client.height), texts::kMainCaption),
      box_(std::move(box)),
      folders_(std::move(folders)),
      fs_(fs) {
  window.iconlabel(texts::kApplicationTitle);  // the task bar's name for the program
  window.xclass("star-cz");
  Label1 = new AutoLabel(px(kForm1.Label1.left), px(kForm1.Label1.top), texts::kReady);
  Label2 = new AutoLabel(px(kForm1.Label2.left), px(kForm1.Label2.top), "");
  // A long folder shows its end, where the game's own folder is, inside the window.
  Label2->keep_end_within(px(kFolderLineWidth));
  const geometry::Box bar = px(kForm1.ProgressBar1);
  ProgressBar1 = new SegmentedProgress(bar.left, bar.top, bar.width, bar.height);
  // Created in tab order: Start, Zavřít, Změna adresáře.
  Button1 = make_button(kForm1.Button1, texts::kStart);
  Button2 = make_button(kForm1.Button2, texts::kClose);
  Button3 = make_button(kForm1.Button3, texts::kChangeFolder);
  window.end();
  window.on_drop = [this](const std::string& text) { drop(text); };

  ProgressBar1->minimum(0);
  ProgressBar1->maximum(100);
  ProgressBar1->value(0);
  Button1->callback([](Fl_Widget*, void* self) { static_cast<TForm1*>(self)->Button1Click(); }, this);
  Button2->callback([](Fl_Widget*, void* self) { static_cast<TForm1*>(self)->Button2Click(); }, this);
  Button3->callback([](Fl_Widget*, void* self) { static_cast<TForm1*>(self)->Button3Click(); }, this);
  // The close box ends the program; Esc does not close a main window.
  window.callback(
      [](Fl_Widget*, void* self) {
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        static_cast<TForm1*>(self)->Button2Click();
      },
      this);
  FormCreate();
}

std::string TForm1::default_game_dir(files::FileSystem& fs) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0' || !fs.folder_exists(home)) return texts::kDefaultGameDir;
  return files::with_trailing_separator(home, '/');
}

void TForm1::FormCreate() {
  GameDir = default_game_dir(fs_);
  Label2->text(GameDir);
}

void TForm1::set_game_dir(const std::string& folder) {
  GameDir = files::with_trailing_separator(folder, '/');
  Label2->text(GameDir);
}

void TForm1::drop(const std::string& text) {
  if (!Button3->active()) return;  // Start has passed the game-folder check
  // A drop that names no folder leaves the present choice as it was.
  if (const auto folder = dropped_folder(text, fs_)) set_game_dir(*folder);
}

void TForm1::show() {
  centre_on_screen(window);
  window.show();
  Button1->take_focus();
}

void TForm1::Button1Click() {
  // Returns when the sequence has ended; until then it calls this form's methods.
  const StartOutcome outcome = press_start(fs_, GameDir, *this, folders_);
  if (outcome.error) box_(BoxKind::Error, *outcome.error);
  // The box took the focus with it; a button gets it back, so that the keyboard works on.
  (Button1->active() ? Button1 : Button2)->take_focus();
}

void TForm1::Button2Click() {
  // Once no window is shown, Fl::run returns.
  window.hide();
}

void TForm1::Button3Click() {
  // A cancelled dialog keeps the old folder.
  if (Form2 == nullptr || !Form2->ShowModal()) return;
  set_game_dir(Form2->folder());
}

void TForm1::set_status(const std::string& text) {
  Label1->text(text);
  // The sequence keeps the event loop from running: paint now.
  window.redraw();
  // Flush paints without handling input, so no click is acted on in the middle of the sequence.
  Fl::flush();
}

void TForm1::set_progress_max(int max) {
  max_ = max;
  // A new maximum moves the figure too: position 50 falls from 50% to 25% when the maximum goes
  // from 100 to 200.
  show_progress();
}

void TForm1::set_progress_position(int position) {
  position_ = position;
  show_progress();
}

void TForm1::show_progress() {
  // The bar gets the exact values even when the paint below is skipped, so a repaint for another
  // reason shows the true state.
  ProgressBar1->maximum(static_cast<float>(max_));
  ProgressBar1->value(static_cast<float>(position_));
  // Painting costs more than a stage's step: only when the figure moves.
  const int percent = percent_of(position_, max_);
  // With a maximum of 1000, positions 10 to 19 all give 1% and cost one paint.
  if (percent == shown_percent_) return;
  shown_percent_ = percent;
  Fl::flush();
}

void TForm1::hide_progress() {
  ProgressBar1->hide();
}

void TForm1::disable_folder_button() {
  // This also shuts out drops, since drop() looks at this button's state.
  Button3->deactivate();
}

void TForm1::disable_start_button() {
  // From here on Button1Click gives the focus to Button2 when it ends.
  Button1->deactivate();
}

void TForm1::show_message(const std::string& text) {
  box_(BoxKind::Message, text);
}

bool TForm1::ask_yes_no(const std::string& text) {
  return box_(BoxKind::Question, text);
}

}  // namespace starcz::fltk
