// The names the install gives files and folders of its own: the archive's
// working files in the game's data folder, and the package's folders beside
// the installer (with "\", which every system takes).
#pragma once

namespace starcz {

// The old archive's first byte, and its whole header, kept between the
// unpacking and the rebuild.
inline constexpr const char* kFirstByteFile = "AA.tmp";
inline constexpr const char* kHeaderFile = "star.cze";

// The package's translated entries, and the files that stand alone (the
// patch list, the extra files).
inline constexpr const char* kPackageDataFolder = "data\\";
inline constexpr const char* kPackageAloneFolder = "alone\\";
inline constexpr const char* kPatchListName = "star.txt";
// The files the last stage copies from alone\ into the game folder, in order.
inline constexpr const char* kExtraFiles[] = {"sound.bat", "cti_mne.txt", "config.bsp", "svitek.txt"};

}  // namespace starcz
