// The listing of the folder whose lock the program holds (a run's working
// folder), kept up to date with our own changes, so that a name it lacks
// needs no question to the system: a look-up of a missing name makes the
// system read the whole folder (under Wine, for every such look-up).
#pragma once

#include <string>

namespace starcz::files::win32 {

// From now on the folder of the lock file at `lock_path` is ours, until it is
// released: changes by others to it go unseen. Paths are those of wide_path().
void hold_listing(const std::wstring& lock_path);
void release_listing(const std::wstring& lock_path);

// True only when the path lies in the held folder, spelled as it was held,
// and no file of that name (without regard to ASCII case) is there. Names
// with other than ASCII letters are never answered here.
bool known_missing(const std::wstring& path);

// Our own changes: a name now there, a name gone.
void note_added(const std::wstring& path);
void note_removed(const std::wstring& path);

}  // namespace starcz::files::win32
