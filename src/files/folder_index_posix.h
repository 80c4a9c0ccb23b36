// Case-blind lookup of one name in a folder. A folder is read for each name
// it is asked for, except the folder whose lock the program holds (a run's
// working folder, where the unpacking creates some 1200 files): that one is
// read once, and its listing is kept up to date with our own changes.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace starcz::files::posix {

// The first entry of the folder, in byte order, that equals the name without
// regard to ASCII case; empty when there is none. `folder_info` is the
// folder's stat(); "" stands for the current folder.
std::string find_case_variant(const std::string& folder, const struct stat& folder_info,
                              const std::string& name);

// The name as the folder lists it, read from the folder itself: the name
// when it is listed so, else its first case variant in byte order; nullopt
// when it has neither or cannot be read. "" stands for the current folder.
std::optional<std::string> listed_name(const std::string& folder, const std::string& name);

// From now on the folder with this stat() is ours, until it is released:
// changes by others to it go unseen. A later hold takes the place of one
// still in force; releasing another folder than the held one does nothing.
// `path` is the folder as the file layer spells it (separators "/").
void hold_folder(const struct stat& folder_info, const std::string& path);
void release_folder(const struct stat& folder_info);

// For a name in the held folder, spelled as it was held: true, and
// `on_disk` the name itself when the listing holds it, else its first case
// variant, else empty (the file is not there: no need to ask the disk).
// False for any other folder.
bool find_in_held(std::string_view folder, const std::string& name, std::string& on_disk);

// Our own changes, with the path as it stands on the disk: a file now there,
// a file gone.
void note_added(const std::string& path);
void note_removed(const std::string& path);

}  // namespace starcz::files::posix
