// The game folder without the folder dialog: star-cz [GAMEDIR] and a folder
// dropped onto the main window (FLTK's paste event with a file manager's
// URI list), each shown ready for Start.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <gtest/gtest.h>

#include <vector>

#include "install_fixture.h"
#include "shell/find_game.h"
#include "shell/fltk/auto_label.h"
#include "shell/fltk/command_line.h"
#include "shell/fltk/form1.h"
#include "shell/texts.h"
#include "support/test_util.h"
#include "window_test_util.h"

namespace starcz::test {
namespace {

using fltk::BoxKind;
using fltk::TForm1;

// args is a copy that owns the strings argv points into. The pointers are taken after the insert,
// which may move the strings. The closing null is not counted: {"/a", "/b"} gives a count of 3.
fltk::CommandLine command_line(std::vector<std::string> args) {
  args.insert(args.begin(), "star-cz");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return fltk::read_command_line(static_cast<int>(args.size()), argv.data());
}

// The game lies in a folder whose name has a space and Czech letters, so a URI for it needs
// escapes.
class GameFolderTest : public ::testing::Test {
 protected:
  GameFolderTest()
      : package(tmp.path() / "package"),
        game(tmp.path() / "Hry" / "Hvězdná stezka"),
        form((init_once(), recorder.fn()),
             InstallerFolders{package.string() + "/", package.string() + "/data/"}) {
    make_package(package);
    make_game(game);
    fs::create_directories(tmp.path() / "plain dir");
    form.show();
  }
  // A drop as FLTK delivers it: the drag's events, then the paste of its text.
  void drop(const std::string& text) {
    // FLTK sends the paste only to a window that has taken the drag and its release, so each event
    // must be answered with 1.
    for (int event : {FL_DND_ENTER, FL_DND_DRAG, FL_DND_RELEASE}) {
      Fl::e_number = event;
      EXPECT_EQ(form.window.handle(event), 1) << "the window does not take a drop";
    }
    Fl::e_text = const_cast<char*>(text.c_str());
    // The length goes with the text because the text may hold a NUL, as one of the cases below
    // does.
    Fl::e_length = static_cast<int>(text.size());
    Fl::e_number = FL_PASTE;
    EXPECT_EQ(form.window.handle(FL_PASTE), 1);
  }
  std::string uri(const std::string& escaped_below_tmp) const {
    return "file://" + tmp.path().string() + escaped_below_tmp;
  }
  void expect_game_dir(const std::string& game_dir) {
    EXPECT_EQ(form.GameDir, game_dir);
    EXPECT_EQ(form.Label2->text(), game_dir);
  }
  // Looks for the result in game, whatever GameDir says, so it also fails if the form points to
  // another folder.
  void expect_installed() {
    recorder.boxes.clear();
    form.Button1->do_callback();
    EXPECT_EQ(recorder.boxes, (std::vector<ShownBox>{{BoxKind::Message, texts::kCompletion}}));
    EXPECT_EQ(read_bytes(game / "star.exe"), installed_exe());
  }

  TempDir tmp;
  fs::path package, game;
  BoxRecorder recorder;
  TForm1 form;
};

TEST(CommandLine, AnOptionalGameFolder) {
  EXPECT_FALSE(command_line({}).game_folder);
  EXPECT_FALSE(command_line({}).exit_status);
  EXPECT_EQ(command_line({"/home/ann/Hry/star"}).game_folder, "/home/ann/Hry/star");
  EXPECT_FALSE(command_line({"/home/ann/Hry/star"}).exit_status);
  EXPECT_EQ(command_line({"--help"}).exit_status, 0);
  EXPECT_EQ(command_line({"-h"}).exit_status, 0);
  // Two folders are refused with status 2; neither is picked.
  EXPECT_EQ(command_line({"/a", "/b"}).exit_status, 2);
}

TEST_F(GameFolderTest, TheCommandLineFolderIsShownReadyForStart) {
  // The same rule as star-cz-cli: one separator, unless it ends in one.
  const struct {
    std::string given, game_dir;
  } cases[] = {
      {"/home/ann/star", "/home/ann/star/"},
      {"/home/ann/star/", "/home/ann/star/"},
      {"c:\\star\\", "c:\\star\\"},
      {"/", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    // A new form for each case, so no folder from the case before can make the check pass.
    TForm1 fresh(recorder.fn());
    // The temporary result lives until the end of this statement, so its folder can be passed on
    // directly.
    fresh.set_game_dir(*command_line({c.given}).game_folder);
    EXPECT_EQ(fresh.GameDir, c.game_dir);
    EXPECT_EQ(fresh.Label2->text(), c.game_dir);
    EXPECT_EQ(fresh.Label1->text(), texts::kReady);
    EXPECT_TRUE(fresh.Button1->active());
  }
  form.set_game_dir(game.string());
  expect_installed();
}

TEST_F(GameFolderTest, ACommandLineFolderWithoutAGameGivesTheGameFolderMessage) {
  // The folder is taken without a check; that it has no game is found at Start.
  form.set_game_dir((tmp.path() / "nothing here").string());
  form.Button1->do_callback();
  EXPECT_EQ(recorder.boxes, (std::vector<ShownBox>{{BoxKind::Message, wrong_folder_text({})}}));
  EXPECT_TRUE(form.Button3->active());
}

TEST_F(GameFolderTest, ADroppedFolderOrFileBecomesTheGameFolder) {
  const std::string base = tmp.path().string();
  // The escapes %C4%9B and %C3%A1 in the cases below are the UTF-8 bytes of the two accented
  // letters here, in either case of the hex digits.
  const std::string czech = base + "/Hry/Hvězdná stezka/";
  // In the case of several lines the comment, the relative text, the http address, the other host,
  // the missing path and the two bad escapes are passed over. /Hry is the first folder that
  // exists, so the line after it is not used.
  const struct {
    const char* what;
    std::string text, game_dir;
  } cases[] = {
      {"a plain path", base + "/plain dir", base + "/plain dir/"},
      {"a URI with escapes and Czech letters", uri("/Hry/Hv%C4%9Bzdn%C3%A1%20stezka\r\n"), czech},
      {"lower-case escapes, localhost, a trailing slash", "file://localhost" + base + "/plain%20dir/",
       base + "/plain dir/"},
      {"file:/ with one slash", "file:" + base + "/plain%20dir", base + "/plain dir/"},
      {"a dropped file sets its folder", uri("/Hry/Hv%c4%9bzdn%c3%a1%20stezka/data/star.dat"),
       czech + "data/"},
      {"several lines: the first usable one",
       "# from a file manager\r\nnot a path\r\nhttp://example.com/Hry\r\nfile://otherhost" + base +
           "/Hry\r\n" + uri("/missing\r\n") + uri("/Hry%zz\r\n") + uri("/Hry%00\r\n") + uri("/Hry\r\n") +
           uri("/plain%20dir\r\n"),
       base + "/Hry/"},
      {"a query and a NUL at the end", uri("/plain%20dir?x=1") + std::string(1, '\0'), base + "/plain dir/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases expect the same folder; without this reset an ignored drop could pass on the
    // result of the one before.
    form.set_game_dir("/before");
    drop(c.text);
    EXPECT_EQ(form.GameDir, c.game_dir);
    EXPECT_EQ(form.Label2->text(), c.game_dir);
  }
  drop(uri("/Hry/Hv%C4%9Bzdn%C3%A1%20stezka/star.exe"));
  expect_game_dir(czech);
  expect_installed();
}

TEST_F(GameFolderTest, AnythingElseDroppedIsIgnored) {
  const std::string base = tmp.path().string();
  for (const std::string& text :
       {std::string(), std::string("\r\n"), std::string("hello world"), std::string("Hry/plain dir"),
        std::string("http://example.com/x"), "file://otherhost" + base + "/Hry", uri("/missing"),
        uri("/plain%2"), uri("/plain%20dir%"), uri("/plain%00dir"), "file://" + base.substr(1),
        "file:" + base.substr(1), std::string("# only a comment")}) {
    SCOPED_TRACE(text);
    // Ignored means that the folder stays: drop() still expects the window to take the events.
    drop(text);
    expect_game_dir(TForm1::default_game_dir(files::native()));
  }
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(GameFolderTest, NoDropChangesTheFolderOnceStartHasPassedTheCheck) {
  drop(uri("/Hry/Hv%C4%9Bzdn%C3%A1%20stezka"));
  expect_installed();
  const std::string installed_into = form.GameDir;
  // An earlier test accepts this same folder, so it is the finished install that keeps it out
  // here.
  drop(uri("/plain%20dir"));
  expect_game_dir(installed_into);
}

}  // namespace
}  // namespace starcz::test
