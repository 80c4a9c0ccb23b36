#include "shell/fltk/form2.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>

#include <algorithm>
#include <exception>

#include "files/errors.h"
#include "files/files.h"
#include "shell/fltk/application.h"
#include "shell/fltk/folder_list.h"
#include "shell/fltk/folder_paths.h"
#include "shell/fltk/push_button.h"
#include "shell/fltk/volume_roots.h"
#include "shell/texts.h"

namespace starcz::fltk {

TForm2::TForm2(const std::string& start_folder, BoxFn box)
    : TForm2(start_folder, std::move(box), file_system_roots()) {}

TForm2::TForm2(const std::string& start_folder, BoxFn box, std::vector<std::string> roots)
    : window(164, 249, texts::kFolderCaption), box_(std::move(box)), roots_(std::move(roots)) {
  DriveComboBox1 = new Fl_Choice(8, 8, 145, 19);
  DirectoryListBox1 = new FolderList(8, 40, 145, 161);
  BitBtn1 = new PushButton(8, 216, 57, 25, texts::kOk);
  BitBtn2 = new PushButton(80, 216, 75, 25, texts::kCancel);
  window.end();
  window.set_modal();

  DriveComboBox1->textsize(kFontSize);
  for (const std::string& root : roots_) root_labels_.push_back(literal_label(root));
  for (const std::string& label : root_labels_) {
    Fl_Menu_Item item{};
    item.text = label.c_str();
    item.labelsize_ = static_cast<Fl_Fontsize>(kFontSize);
    drive_items_.push_back(item);
  }
  drive_items_.push_back(Fl_Menu_Item{});
  DriveComboBox1->menu(drive_items_.data());
  DriveComboBox1->callback(
      [](Fl_Widget* w, void* self) {
        static_cast<TForm2*>(self)->choose_drive(static_cast<Fl_Choice*>(w)->value());
      },
      this);

  DirectoryListBox1->on_double_click = [this](int line) { open_folder(folder_of_line(line)); };

  BitBtn1->shortcut(FL_Enter);
  BitBtn1->callback(
      [](Fl_Widget*, void* self) {
        auto* form = static_cast<TForm2*>(self);
        form->ok_ = true;
        form->window.hide();
      },
      this);
  BitBtn2->callback([](Fl_Widget*, void* w) { static_cast<Fl_Window*>(w)->hide(); }, &window);
  // Esc and the close box cancel.
  window.callback([](Fl_Widget* w, void*) { w->hide(); });

  // At start the list shows the working folder, even one it cannot read.
  const std::string start = folder_chain(start_folder.empty() ? "/" : start_folder).back();
  if (!open_folder_quietly(start)) show_list(start, {});
}

bool TForm2::open_folder_quietly(const std::string& folder) {
  try {
    const std::string f = folder_chain(folder).back();
    show_list(f, files::native().list_subfolders(f));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TForm2::open_folder(const std::string& folder) {
  std::vector<std::string> subfolders;
  const std::string f = folder_chain(folder).back();
  try {
    subfolders = files::native().list_subfolders(f);
  } catch (const std::exception& e) {
    box_(BoxKind::Error, error_box_text(e.what()));
    return false;
  }
  show_list(f, subfolders);
  return true;
}

void TForm2::show_list(const std::string& folder, const std::vector<std::string>& subfolders) {
  current_ = folder;
  const std::string root = root_of(folder, roots_);
  last_on_root_[root] = folder;
  const auto drive = std::find(roots_.begin(), roots_.end(), root);
  if (drive != roots_.end()) DriveComboBox1->value(static_cast<int>(drive - roots_.begin()));

  DirectoryListBox1->clear();
  line_folders_.clear();
  const std::vector<std::string> chain = folder_chain(folder);
  for (std::size_t depth = 0; depth < chain.size(); ++depth) {
    DirectoryListBox1->add((std::string(2 * depth, ' ') + folder_name(chain[depth])).c_str());
    line_folders_.push_back(chain[depth]);
  }
  const std::string indent(2 * chain.size(), ' ');
  for (const std::string& name : subfolders) {
    DirectoryListBox1->add((indent + name).c_str());
    line_folders_.push_back(subfolder(folder, name));
  }
  const int current_line = static_cast<int>(chain.size());
  DirectoryListBox1->select(current_line);
  DirectoryListBox1->topline(1);
  if (!DirectoryListBox1->displayed(current_line)) DirectoryListBox1->middleline(current_line);
  DirectoryListBox1->redraw();
}

void TForm2::choose_drive(int index) {
  if (index < 0 || index >= static_cast<int>(roots_.size())) return;
  const std::string& root = roots_[index];
  const auto last = last_on_root_.find(root);
  // On failure the selector keeps showing the chosen drive, the list its old folder.
  if (!open_folder(last != last_on_root_.end() ? last->second : root)) DriveComboBox1->value(index);
}

bool TForm2::ShowModal() {
  ok_ = false;
  centre_on_screen(window);
  window.show();
  while (window.shown()) Fl::wait();
  return ok_;
}

}  // namespace starcz::fltk
