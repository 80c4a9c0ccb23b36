# The player's text as a release of one system ships it, made from docs/:
#   cmake -DDOCS=DIR -DWINDOWS=ON|OFF -DOUTPUT=FILE [-DEMBED=NAME] -P player_text.cmake
# Windows gets docs/CTIME.TXT as UTF-8 with a byte-order mark and CR LF
# (Notepad reads a marked UTF-8 file right from Windows 7 on, in every
# language), Linux docs/CTIME-linux.txt as it stands. With EMBED, OUTPUT is a
# C++ source whose function NAME() returns those bytes.
if(WINDOWS)
  file(READ "${DOCS}/CTIME.TXT" text)
  string(REPLACE "\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 mark)
  set(text "${mark}${text}")
else()
  file(READ "${DOCS}/CTIME-linux.txt" text)
endif()

if(NOT DEFINED EMBED)
  file(WRITE "${OUTPUT}.part" "${text}")
  file(RENAME "${OUTPUT}.part" "${OUTPUT}")
  return()
endif()

file(WRITE "${OUTPUT}.part" "${text}")
file(READ "${OUTPUT}.part" hex HEX)
file(REMOVE "${OUTPUT}.part")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}"
     "// Made by tools/star-cz-tool/player_text.cmake from docs/.\n"
     "#include <string>\n\n"
     "std::string ${EMBED}() {\n"
     "  static const unsigned char bytes[] = {${bytes}};\n"
     "  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);\n"
     "}\n")
