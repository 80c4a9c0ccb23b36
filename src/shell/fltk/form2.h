// The folder dialog Form2: a drive selector, the folder list and OK/Zrušit,
// drawing the shared folder-dialog model. Made once at program start; it
// keeps its folder between openings.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>

#include <string>
#include <vector>

#include "files/files.h"
#include "shell/fltk/message_box.h"
#include "shell/folder_model.h"

class Fl_Button;
class Fl_Choice;

namespace starcz::fltk {

class AutoLabel;
class FolderList;

// The dialog's title once more, as a line above the table's controls: in a
// tool window of 164 pixels a window manager's title bar cuts it ("Vybe…
// resář"), and no X11 call tells the title bar's font to size the window by.
// The controls keep their table's layout, this much lower (at 96 pixels per inch).
inline constexpr int kTitleLineHeight = 20;

class TForm2 {
 public:
  // The drive selector offers "/", the home folder and the mounted volumes.
  TForm2(const std::string& start_folder, BoxFn box);
  TForm2(const std::string& start_folder, BoxFn box, std::vector<std::string> roots,
         files::FileSystem& fs = files::native());
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  // Shows the dialog modally; true when it closed with OK.
  bool ShowModal();
  // The list's current folder: the dialog's result.
  const std::string& folder() const { return model_.current(); }
  // Makes a folder the current one; when it cannot be read, shows the error
  // box, keeps the list as it was and returns false.
  bool open_folder(const std::string& folder);
  // The folder a line of the list stands for (1-based).
  const std::string& folder_of_line(int line) const { return model_.entries().at(line - 1).path; }
  const std::vector<std::string>& roots() const { return model_.roots(); }
  const FolderModel& model() const { return model_; }

  Fl_Double_Window window;
  AutoLabel* TitleLine;
  Fl_Choice* DriveComboBox1;
  FolderList* DirectoryListBox1;
  Fl_Button* BitBtn1;
  Fl_Button* BitBtn2;

 private:
  void show_list();
  void choose_drive(int index);

  BoxFn box_;
  FolderModel model_;
  std::vector<std::string> root_labels_;
  std::vector<Fl_Menu_Item> drive_items_;
  bool ok_ = false;
};

}  // namespace starcz::fltk
