// The folder dialog driven through its real widgets, and Button3Click with it.
#include "shell/fltk/form2.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "shell/fltk/auto_label.h"
#include "shell/fltk/folder_list.h"
#include "shell/fltk/form1.h"
#include "shell/form_geometry.h"
#include "shell/texts.h"
#include "support/test_util.h"
#include "window_test_util.h"

namespace starcz::test {
namespace {

using fltk::BoxKind;
using fltk::FolderList;
using fltk::TForm1;
using fltk::TForm2;

// Lines of an FLTK browser count from 1, so the loop runs up to and including size(), and line n
// of the list is element n - 1 of the result.
std::vector<std::string> lines_of(const FolderList& list) {
  std::vector<std::string> lines;
  for (int i = 1; i <= list.size(); ++i) lines.emplace_back(list.text(i));
  return lines;
}

// A double click with the left button on a line, as the event loop delivers it.
void double_click(FolderList& list, int line) {
  // On failure this returns from the helper alone and the test goes on. A line scrolled out of
  // view has no position to click.
  ASSERT_TRUE(list.displayed(line));
  // Setting the top line to itself scrolls it flush with the upper edge; if it were partly
  // scrolled away, the sum below would miss the row.
  list.topline(list.topline());
  Fl::e_x = list.x() + 20;
  Fl::e_y = list.y() + Fl::box_dy(list.box()) + (line - list.topline()) * fltk::px(FolderList::kItemHeight) +
            fltk::px(FolderList::kItemHeight) / 2;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = 0;
  // FLTK counts the clicks after the first one, so 1 means a double click and 0 a single one.
  Fl::e_clicks = 1;
  Fl::e_number = FL_PUSH;
  list.handle(FL_PUSH);
  Fl::e_number = FL_RELEASE;
  list.handle(FL_RELEASE);
  // The event fields are global, and a later push would otherwise still count as a double click.
  Fl::e_clicks = 0;
}

// Runs an action once the dialog's own event loop is running.
void when_open(std::function<void()> action) {
  // The timeout takes a plain function pointer and a void*, and it fires after this helper has
  // returned, so the action has to live on the heap.
  auto* held = new std::function<void()>(std::move(action));
  Fl::add_timeout(
      0.05,
      [](void* p) {
        auto* f = static_cast<std::function<void()>*>(p);
        (*f)();
        // A timeout fires once, so the action can be freed right after its call.
        delete f;
      },
      held);
}

class Form2Test : public ::testing::Test {
 protected:
  Form2Test() {
    init_once();
    // The names test the listing: mixed case for the order, nested folders to enter, and a leading
    // dot for a hidden one. create_directories() makes the parents too, so "gamma/inner" also
    // gives gamma.
    for (const char* name : {"alpha", "Beta", "gamma/inner", ".hidden", "vol/disk"}) {
      fs::create_directories(tmp.path() / name);
    }
    write_bytes(tmp.path() / "plain.txt", "x");
    // A link to a folder is expected in the list like a real folder, while plain.txt is not.
    fs::create_directory_symlink(tmp.path() / "alpha", tmp.path() / "link");
    start = tmp.path().string();
  }
  // Builds the lines the list should show for the way down to a folder, two more spaces for each
  // level: "/tmp/x" gives "/", "  tmp" and "    x". As list lines count from 1, the length of the
  // result is also the line of the folder itself.
  std::vector<std::string> expected_chain(const std::string& folder) const {
    std::vector<std::string> lines{"/"};
    int depth = 1;
    for (const auto& part : fs::path(folder).relative_path()) {
      lines.push_back(std::string(2 * depth++, ' ') + part.string());
    }
    return lines;
  }
  // Compares full paths, since the text of a line holds just the indented last part. The result 0
  // means not found, as no line has that number.
  int line_of(const TForm2& form, const std::string& folder) {
    for (int i = 1; i <= form.DirectoryListBox1->size(); ++i) {
      if (form.folder_of_line(i) == folder) return i;
    }
    return 0;
  }

  TempDir tmp;
  std::string start;
  BoxRecorder recorder;
};

TEST_F(Form2Test, ShowsTheChainThenTheSubfoldersInNameOrder) {
  // The list of drives is passed in, so the result does not depend on the machine that runs the
  // test.
  TForm2 form(start, recorder.fn(), {"/"});
  EXPECT_STREQ(form.window.label(), texts::kFolderCaption);
  EXPECT_EQ(form.window.w(), 164);
  EXPECT_EQ(form.window.h(), 249 + fltk::kTitleLineHeight);
  EXPECT_STREQ(form.BitBtn1->label(), "OK");
  EXPECT_STREQ(form.BitBtn2->label(), texts::kCancel);
  EXPECT_EQ(form.folder(), start);

  std::vector<std::string> expected = expected_chain(start);
  // Taken before the loop makes the vector longer. Subfolders stand one level below the folder:
  // with a chain of three lines they get six spaces.
  const std::string indent(2 * expected.size(), ' ');
  for (const char* name : {"alpha", "Beta", "gamma", "link", "vol", ".hidden"})
    expected.push_back(indent + name);
  EXPECT_EQ(lines_of(*form.DirectoryListBox1), expected);  // no file; the hidden folder after the others
  // The last line of the chain, the open folder, is the highlighted one.
  EXPECT_EQ(form.DirectoryListBox1->value(), static_cast<int>(expected_chain(start).size()));
  EXPECT_EQ(form.folder_of_line(1), "/");
}

TEST_F(Form2Test, EveryControlLiesWhereTheFormsTableSays) {
  using geometry::kForm2;
  TForm2 form(start, recorder.fn(), {"/"});
  EXPECT_EQ(form.window.w(), kForm2.client.width);
  // The window is taller than the table by the title line, and the controls move down by the same
  // amount; widths and left edges stay as in the table.
  EXPECT_EQ(form.window.h(), kForm2.client.height + fltk::kTitleLineHeight);
  const struct {
    Fl_Widget* control;
    geometry::Box box;
  } controls[] = {{form.DriveComboBox1, kForm2.DriveComboBox1},
                  {form.DirectoryListBox1, kForm2.DirectoryListBox1},
                  {form.BitBtn1, kForm2.BitBtn1},
                  {form.BitBtn2, kForm2.BitBtn2}};
  for (const auto& c : controls) {
    SCOPED_TRACE(c.box.top);
    EXPECT_EQ(c.control->x(), c.box.left);
    EXPECT_EQ(c.control->y(), c.box.top + fltk::kTitleLineHeight);  // below the title line
    EXPECT_EQ(c.control->w(), c.box.width);
    EXPECT_EQ(c.control->h(), c.box.height);
  }
  // The title line before them; Tab moves in child order: drive selector, list, OK, Zrušit.
  EXPECT_LT(form.window.find(form.TitleLine), form.window.find(form.DriveComboBox1));
  EXPECT_LT(form.window.find(form.DriveComboBox1), form.window.find(form.DirectoryListBox1));
  EXPECT_LT(form.window.find(form.DirectoryListBox1), form.window.find(form.BitBtn1));
  EXPECT_LT(form.window.find(form.BitBtn1), form.window.find(form.BitBtn2));
}

// A window manager cuts the title in the narrow title bar: the dialog shows it
// whole inside, above the drive selector, at every scale.
TEST_F(Form2Test, TheTitleStandsWholeInsideTheDialog) {
  for (const double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    // The scale is global and must be set before the form is built, since the constructor lays out
    // the controls.
    fltk::set_ui_scale(scale);
    TForm2 form(start, recorder.fn(), {"/"});
    // Set back before the checks, so that other tests, which compare with unscaled numbers, find
    // 1.0 again.
    fltk::set_ui_scale(1.0);
    EXPECT_EQ(form.TitleLine->text(), texts::kFolderCaption);
    // shown() is what is drawn and text() what was set; they are equal only if nothing was cut to
    // fit.
    EXPECT_EQ(form.TitleLine->shown(), texts::kFolderCaption);
    EXPECT_GE(form.TitleLine->x(), 0);
    EXPECT_LE(form.TitleLine->x() + form.TitleLine->w(), form.window.w());
    EXPECT_LE(form.TitleLine->y() + form.TitleLine->h(), form.DriveComboBox1->y());
  }
}

TEST_F(Form2Test, DoubleClickEntersAFolderAndClimbsTheChain) {
  TForm2 form(start, recorder.fn(), {"/"});
  double_click(*form.DirectoryListBox1, line_of(form, start + "/gamma"));
  EXPECT_EQ(form.folder(), start + "/gamma");
  std::vector<std::string> expected = expected_chain(start + "/gamma");
  // The argument is built before push_back() adds it, so size() still counts the chain alone. The
  // other subfolders of start are gone from the list.
  expected.push_back(std::string(2 * expected.size(), ' ') + "inner");
  EXPECT_EQ(lines_of(*form.DirectoryListBox1), expected);

  double_click(*form.DirectoryListBox1, 1);  // up to the root
  EXPECT_EQ(form.folder(), "/");
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(Form2Test, ASingleClickOnlyHighlights) {
  TForm2 form(start, recorder.fn(), {"/"});
  // The highlight and the current folder are two things: moving the first leaves folder() as it
  // was.
  form.DirectoryListBox1->select(line_of(form, start + "/alpha"));
  EXPECT_EQ(form.folder(), start);
}

TEST_F(Form2Test, AFolderThatCannotBeEnteredGivesTheErrorBoxAndTheListStays) {
  TForm2 form(start, recorder.fn(), {"/"});
  const auto before = lines_of(*form.DirectoryListBox1);
  // The line is looked up while the folder exists; the list is not told of the removal and still
  // shows it. fs::remove() deletes a folder only when it is empty, as Beta is.
  const int line = line_of(form, start + "/Beta");
  fs::remove(tmp.path() / "Beta");
  double_click(*form.DirectoryListBox1, line);
  EXPECT_EQ(recorder.boxes, (std::vector<ShownBox>{{BoxKind::Error, "Invalid filename."}}));
  EXPECT_EQ(form.folder(), start);
  // The old list stays whole, the line of the removed folder included.
  EXPECT_EQ(lines_of(*form.DirectoryListBox1), before);
}

TEST_F(Form2Test, TheDriveSelectorOpensADriveAndRemembersItsFolder) {
  const std::string vol = start + "/vol", gone = start + "/gone";
  // The third drive has to exist while the dialog is built and is removed later, to make opening
  // it fail.
  fs::create_directory(gone);
  TForm2 form(start, recorder.fn(), {"/", vol, gone});
  // Entries of the selector count from 0, unlike the lines of the list. The start folder lies
  // outside vol and gone, so "/" is the drive shown.
  EXPECT_EQ(form.DriveComboBox1->value(), 0);
  // value() only changes the entry shown; the callback is what a user's choice would run, and it
  // opens the drive.
  form.DriveComboBox1->value(1);
  form.DriveComboBox1->do_callback();
  EXPECT_EQ(form.folder(), vol);
  double_click(*form.DirectoryListBox1, line_of(form, vol + "/disk"));
  ASSERT_EQ(form.folder(), vol + "/disk");

  form.DriveComboBox1->value(0);
  form.DriveComboBox1->do_callback();
  EXPECT_EQ(form.folder(), start);  // the root's own folder
  form.DriveComboBox1->value(1);
  form.DriveComboBox1->do_callback();
  // The drive reopens in the subfolder entered before, not at its top.
  EXPECT_EQ(form.folder(), vol + "/disk");

  // A drive that cannot be entered: the error, the selector shows it all the same.
  fs::remove(gone);
  form.DriveComboBox1->value(2);
  form.DriveComboBox1->do_callback();
  EXPECT_EQ(recorder.boxes, (std::vector<ShownBox>{{BoxKind::Error, "Invalid filename."}}));
  // The two now differ: the list keeps the last folder that could be entered, while the selector
  // names the drive that failed.
  EXPECT_EQ(form.folder(), vol + "/disk");
  EXPECT_EQ(form.DriveComboBox1->value(), 2);
}

TEST_F(Form2Test, AHiddenFolderIsEnteredLikeAnyOther) {
  // Adds levels below the .hidden that the fixture made; create_directories() accepts the parts
  // that exist.
  fs::create_directories(tmp.path() / ".hidden" / ".wine" / "drive_c");
  TForm2 form(start, recorder.fn(), {"/"});
  double_click(*form.DirectoryListBox1, line_of(form, start + "/.hidden"));
  EXPECT_EQ(form.folder(), start + "/.hidden");
  double_click(*form.DirectoryListBox1, line_of(form, start + "/.hidden/.wine"));
  EXPECT_EQ(form.folder(), start + "/.hidden/.wine");
  const std::vector<std::string> lines = lines_of(*form.DirectoryListBox1);
  // drive_c is the one subfolder here, so it is the last line, right after the chain.
  EXPECT_EQ(lines.back(), std::string(2 * expected_chain(start + "/.hidden/.wine").size(), ' ') + "drive_c");
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(Form2Test, TheDriveSelectorOffersTheHomeFolderBesideTheRoot) {
  const std::string home = start + "/vol";
  const char* old_home = std::getenv("HOME");
  // A copy, because setenv() may invalidate the pointer that getenv() returned.
  const std::string kept = old_home != nullptr ? old_home : "";
  // HOME has to be changed before the form is built, since the constructor without a drive list
  // gathers the places itself.
  setenv("HOME", home.c_str(), 1);
  TForm2 form(start, recorder.fn());  // the places the program itself offers
  if (old_home != nullptr) setenv("HOME", kept.c_str(), 1);

  // Stops the test before the second menu entry is read. Further places may follow, so the number
  // is a minimum.
  ASSERT_GE(form.roots().size(), 2u);
  EXPECT_STREQ(form.DriveComboBox1->menu()[0].label(), "/");
  EXPECT_EQ(form.DriveComboBox1->menu()[1].label(), home);
  // The dialog still opens in the working folder, on "/".
  EXPECT_EQ(form.folder(), start);
  EXPECT_EQ(form.DriveComboBox1->value(), 0);
  form.DriveComboBox1->value(1);
  form.DriveComboBox1->do_callback();
  EXPECT_EQ(form.folder(), home);
  EXPECT_EQ(lines_of(*form.DirectoryListBox1).back(),
            std::string(2 * expected_chain(home).size(), ' ') + "disk");
}

// Adds the main window to the dialog tests. The base constructor has already run init_once() and
// filled start when these two forms are built.
class Button3Test : public Form2Test {
 protected:
  // The fixture owns the dialog; the main window just gets its address.
  Button3Test() : main_form(recorder.fn()), dialog(start, recorder.fn(), {"/"}) { main_form.Form2 = &dialog; }
  TForm1 main_form;
  TForm2 dialog;
};

TEST_F(Button3Test, OkSetsGameDirToTheCurrentFolderWithOneSeparator) {
  // Must be arranged before Button3 is pressed: the press returns only after the dialog has
  // closed, so the action has to run inside it.
  when_open([this] {
    EXPECT_TRUE(dialog.window.shown());
    double_click(*dialog.DirectoryListBox1, line_of(dialog, start + "/alpha"));
    // OK must take the current folder, alpha, and not the highlighted line.
    dialog.DirectoryListBox1->select(line_of(dialog, "/"));  // highlighted only
    // Closes the dialog and so lets the press of Button3 below return.
    dialog.BitBtn1->do_callback();
  });
  main_form.Button3->do_callback();
  EXPECT_EQ(main_form.GameDir, start + "/alpha/");
  EXPECT_EQ(main_form.Label2->text(), start + "/alpha/");
}

TEST_F(Button3Test, TheRootGetsNoSecondSeparator) {
  when_open([this] {
    double_click(*dialog.DirectoryListBox1, 1);
    dialog.BitBtn1->do_callback();
  });
  main_form.Button3->do_callback();
  // The root already ends in a separator; adding one as for other folders would give "//".
  EXPECT_EQ(main_form.GameDir, "/");
  EXPECT_EQ(main_form.Label2->text(), "/");
}

TEST_F(Button3Test, CancelEscAndTheCloseBoxKeepGameDirAndTheNextOpeningShowsTheListAsLeft) {
  // The window callback serves Esc and the close box alike here, while the main window ignores
  // Esc.
  const std::vector<std::function<void()>> ways = {
      [this] { dialog.BitBtn2->do_callback(); },
      [this] {
        Fl::e_number = FL_SHORTCUT;
        Fl::e_keysym = FL_Escape;
        dialog.window.do_callback();
      },
      [this] {
        Fl::e_number = FL_CLOSE;
        dialog.window.do_callback();
      },
  };
  std::string left_at = start;
  for (std::size_t i = 0; i < ways.size(); ++i) {
    SCOPED_TRACE(i);
    // Everything but i is captured by reference, which holds because the action runs before the
    // press of Button3 returns, in the same round of the loop.
    when_open([&, i] {
      EXPECT_EQ(dialog.folder(), left_at);
      // Alternates between gamma, start and gamma, so each opening has a different folder to find
      // from the one before: the second must open in gamma. A line for the target exists either
      // way, as a subfolder or as part of the chain.
      left_at = i % 2 == 0 ? start + "/gamma" : start;
      double_click(*dialog.DirectoryListBox1, line_of(dialog, left_at));
      ways[i]();
    });
    main_form.Button3->do_callback();
    // The dialog has moved to another folder, yet without OK nothing of that reaches the main
    // window.
    EXPECT_EQ(main_form.GameDir, TForm1::default_game_dir(files::native()));
    EXPECT_EQ(main_form.Label2->text(), main_form.GameDir);
    EXPECT_FALSE(dialog.window.shown());
  }
}

}  // namespace
}  // namespace starcz::test
