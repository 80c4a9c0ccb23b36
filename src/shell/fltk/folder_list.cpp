#include "shell/fltk/folder_list.h"

#include <FL/Fl.H>

#include "shell/fltk/application.h"

namespace starcz::fltk {

FolderList::FolderList(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {
  textsize(font_size());
  format_char(0);  // folder names are shown as they are, "@" included
  column_char(0);
  callback([](Fl_Widget*, void*) {});
}

int FolderList::item_height(void*) const {
  return px(kItemHeight);
}

int FolderList::handle(int event) {
  if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
    return on_enter && value() > 0 && on_enter(value()) ? 1 : 0;
  }
  if (event == FL_KEYBOARD && Fl::event_key() == FL_BackSpace) {
    if (on_back) on_back();
    return 1;
  }
  const int handled = Fl_Hold_Browser::handle(event);
  if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE && Fl::event_clicks() > 0) {
    void* item = find_item(Fl::event_y());
    if (item != nullptr && on_double_click) {
      Fl::event_clicks(0);  // the list changes under the pointer: a third click starts anew
      on_double_click(lineno(item));
    }
  }
  return handled;
}

}  // namespace starcz::fltk
