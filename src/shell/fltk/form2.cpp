/*
 * Shows a modal dialog for choosing a folder from a root selector and an indented list. Clicks and
 * keys are turned into a call on the folder model, and show_list then rebuilds both controls from
 * the model, which alone holds the current folder. When the model throws, the error goes to the
 * box function. The window's callbacks only hide it, which ends the event loop in ShowModal; ok_
 * tells its caller whether OK was the reason.
 */
#include "shell/fltk/form2.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>

#include <exception>

#include "files/errors.h"
#include "shell/fltk/application.h"
#include "shell/fltk/auto_label.h"
#include "shell/fltk/folder_list.h"
#include "shell/fltk/push_button.h"
#include "shell/form_geometry.h"
#include "shell/texts.h"
#include "shell/volume_roots.h"

namespace starcz::fltk {

using geometry::kForm2;

namespace {

// A box of the table below the title line, at the scale.
geometry::Box below_title(geometry::Box box) {
  // Shifted before scaling, as the window's height is, so that px rounds the sum once. The box is
  // a copy; the table stays as it is.
  box.top += kTitleLineHeight;
  return px(box);
}

}  // namespace

TForm2::TForm2(const std::string& start_folder, BoxFn box)
    : TForm2(start_folder, std::move(box), posix_roots(files::native())) {}

TForm2::TForm2(const std::string& start_folder, BoxFn box, std::vector<std::string> roots,
               files::FileSystem& fs)
    : window(px(kForm2.client.width), px(kForm2.client.height + kTitleLineHeight), texts::kFolderCaption),
      box_(std::move(box)),
      model_(fs, PathStyle::Posix, std::move(roots), start_folder) {
  const geometry::Box combo = below_title(kForm2.DriveComboBox1),
                      list = below_title(kForm2.DirectoryListBox1);
  const geometry::Box ok = below_title(kForm2.BitBtn1), cancel = below_title(kForm2.BitBtn2);
  // Widgets made before window.end() become the window's children, and their order is the tab
  // order.
  TitleLine =
      new AutoLabel(px(kForm2.DriveComboBox1.left), px(kForm2.DriveComboBox1.top), texts::kFolderCaption);
  DriveComboBox1 = new Fl_Choice(combo.left, combo.top, combo.width, combo.height);
  DirectoryListBox1 = new FolderList(list.left, list.top, list.width, list.height);
  BitBtn1 = new PushButton(ok.left, ok.top, ok.width, ok.height, texts::kOk);
  BitBtn2 = new PushButton(cancel.left, cancel.top, cancel.width, cancel.height, texts::kCancel);
  window.end();
  window.set_modal();

  DriveComboBox1->textsize(font_size());
  // All labels are stored before the menu is built: the items keep only c_str() pointers, which a
  // later push_back could invalidate.
  for (std::size_t i = 0; i < model_.roots().size(); ++i)
    root_labels_.push_back(literal_label(model_.root_label(i)));
  for (const std::string& label : root_labels_) {
    Fl_Menu_Item item{};
    item.text = label.c_str();
    item.labelsize_ = static_cast<Fl_Fontsize>(font_size());
    drive_items_.push_back(item);
  }
  // An item without text ends an FLTK menu. menu() does not copy the array, so drive_items_ must
  // not change while the selector uses it.
  drive_items_.push_back(Fl_Menu_Item{});
  DriveComboBox1->menu(drive_items_.data());
  DriveComboBox1->callback(
      [](Fl_Widget* w, void* self) {
        static_cast<TForm2*>(self)->choose_drive(static_cast<Fl_Choice*>(w)->value());
      },
      this);

  DirectoryListBox1->on_double_click = [this](int line) { open_folder(folder_of_line(line)); };
  // Enter on the current folder itself is the dialog's OK.
  DirectoryListBox1->on_enter = [this](int line) {
    // Lines count from 1, entries from 0. False makes FolderList::handle return 0, and FLTK then
    // offers the key to the OK button's shortcut.
    if (static_cast<std::size_t>(line - 1) == model_.current_entry()) return false;
    // After a failure the rebuilt list highlights the current folder again. Enter still counts as
    // taken, or it would also press OK.
    if (!open_folder(folder_of_line(line))) show_list();
    return true;
  };
  DirectoryListBox1->on_back = [this] {
    if (model_.current_entry() > 0) open_folder(folder_of_line(static_cast<int>(model_.current_entry())));
  };

  BitBtn1->shortcut(FL_Enter);
  BitBtn1->callback(
      [](Fl_Widget*, void* self) {
        auto* form = static_cast<TForm2*>(self);
        // Set only here, so every other way of closing leaves the false from ShowModal.
        form->ok_ = true;
        form->window.hide();
      },
      this);
  BitBtn2->callback([](Fl_Widget*, void* w) { static_cast<Fl_Window*>(w)->hide(); }, &window);
  // Esc and the close box cancel.
  window.callback([](Fl_Widget* w, void*) { w->hide(); });

  show_list();
}

bool TForm2::open_folder(const std::string& folder) {
  try {
    model_.enter(folder);
  } catch (const std::exception& e) {
    box_(BoxKind::Error, error_box_text(e.what()));
    return false;
  }
  show_list();
  return true;
}

void TForm2::show_list() {
  DriveComboBox1->value(static_cast<int>(model_.chosen_root()));
  DirectoryListBox1->clear();
  for (const FolderModel::Entry& entry : model_.entries()) {
    // Two spaces per level show the nesting: an entry at level 3 is indented by six.
    DirectoryListBox1->add((std::string(2 * entry.level, ' ') + entry.name).c_str());
  }
  const int current_line = static_cast<int>(model_.current_entry()) + 1;
  DirectoryListBox1->select(current_line);
  // The list starts at its top and is scrolled only if the current line would then be out of view.
  DirectoryListBox1->topline(1);
  if (!DirectoryListBox1->displayed(current_line)) DirectoryListBox1->middleline(current_line);
  DirectoryListBox1->redraw();
}

void TForm2::choose_drive(int index) {
  if (index < 0 || index >= static_cast<int>(model_.roots().size())) return;
  try {
    model_.choose_root(static_cast<std::size_t>(index));
  } catch (const std::exception& e) {
    box_(BoxKind::Error, error_box_text(e.what()));
    // The selector keeps showing the chosen drive, the list its old folder.
    DriveComboBox1->value(index);
    return;
  }
  show_list();
}

bool TForm2::ShowModal() {
  // The same dialog is shown again on each use, so an earlier OK must be cleared; the model's
  // folder is kept, even after a cancel.
  ok_ = false;
  centre_on_screen(window);
  window.show();
  while (window.shown()) Fl::wait();
  return ok_;
}

}  // namespace starcz::fltk
