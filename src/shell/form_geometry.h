// Where the controls of the two forms lie, in pixels at 96 pixels per inch:
// one table for the FLTK and the Win32 window and for their tests.
#pragma once

namespace starcz::geometry {

struct Box {
  int left, top, width, height;
};

struct Size {
  int width, height;
};

// The main window. Both labels size themselves to their text from here.
struct Form1Layout {
  Size client;
  Box Label1, Label2, ProgressBar1, Button1, Button2, Button3;
};

inline constexpr Form1Layout kForm1{
    .client = {374, 113},
    .Label1 = {24, 16, 152, 13},
    .Label2 = {192, 16, 36, 13},
    .ProgressBar1 = {16, 48, 337, 17},
    .Button1 = {168, 80, 75, 25},
    .Button2 = {264, 80, 75, 25},
    .Button3 = {64, 80, 91, 25},
};

// The folder dialog.
struct Form2Layout {
  Size client;
  Box DriveComboBox1, DirectoryListBox1, BitBtn1, BitBtn2;
  int item_height;  // of the folder list's lines
};

inline constexpr Form2Layout kForm2{
    .client = {164, 249},
    .DriveComboBox1 = {8, 8, 145, 19},
    .DirectoryListBox1 = {8, 40, 145, 161},
    .BitBtn1 = {8, 216, 57, 25},
    .BitBtn2 = {80, 216, 75, 25},
    .item_height = 16,
};

}  // namespace starcz::geometry
