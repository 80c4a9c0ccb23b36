// The folder dialog Form2: a drive selector, the folder list and OK/Zrušit.
// Made once at program start; it keeps its folder between openings.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>

#include <map>
#include <string>
#include <vector>

#include "shell/fltk/message_box.h"

class Fl_Button;
class Fl_Choice;

namespace starcz::fltk {

class FolderList;

class TForm2 {
 public:
  TForm2(const std::string& start_folder, BoxFn box);
  TForm2(const std::string& start_folder, BoxFn box, std::vector<std::string> roots);
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  // Shows the dialog modally; true when it closed with OK.
  bool ShowModal();
  // The list's current folder: the dialog's result.
  const std::string& folder() const { return current_; }
  // Makes a folder the current one; when it cannot be read, shows the error
  // box, keeps the list as it was and returns false.
  bool open_folder(const std::string& folder);
  // The folder a line of the list stands for (1-based).
  const std::string& folder_of_line(int line) const { return line_folders_.at(line - 1); }
  const std::vector<std::string>& roots() const { return roots_; }

  Fl_Double_Window window;
  Fl_Choice* DriveComboBox1;
  FolderList* DirectoryListBox1;
  Fl_Button* BitBtn1;
  Fl_Button* BitBtn2;

 private:
  bool open_folder_quietly(const std::string& folder);
  void show_list(const std::string& folder, const std::vector<std::string>& subfolders);
  void choose_drive(int index);

  BoxFn box_;
  std::vector<std::string> roots_;
  std::vector<std::string> root_labels_;
  std::vector<Fl_Menu_Item> drive_items_;
  std::vector<std::string> line_folders_;
  std::map<std::string, std::string> last_on_root_;  // each drive's own current folder
  std::string current_;
  bool ok_ = false;
};

}  // namespace starcz::fltk
