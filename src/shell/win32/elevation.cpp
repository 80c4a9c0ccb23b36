// The probe of the game folder and the decision to start again elevated (elevation.h).
#include "shell/win32/elevation.h"

#include "files/errors.h"

namespace starcz::win32 {
namespace {

const char kProbeName[] = "star-cz-probe.tmp";

}  // namespace

WriteProbe probe_game_folder(files::FileSystem& fs, const std::string& GameDir) {
  const std::string probe = GameDir + "data\\" + kProbeName;
  const std::string archive = GameDir + "data\\star.dat";
  try {
    {
      files::File made = fs.create(probe);
      made.close();
    }
    fs.delete_file(probe);
    fs.open(archive).close();
    return WriteProbe::Writable;
  } catch (const EInOutError& e) {
    if (fs.file_exists(probe)) fs.delete_file(probe);  // made, but its close failed
    if (e.code() != kAccessDenied) return WriteProbe::Unknown;
    return fs.read_only(archive) ? WriteProbe::Unknown : WriteProbe::Refused;
  }
}

BeforeStart before_start(files::FileSystem& fs, const std::string& GameDir, ElevationSystem& system) {
  if (!fs.file_exists(GameDir + "data\\star.dat")) return BeforeStart::Install;  // the install says why
  if (probe_game_folder(fs, GameDir) != WriteProbe::Refused) return BeforeStart::Install;
  if (system.is_elevated()) return BeforeStart::Install;
  if (!system.ask(kElevationQuestion)) return BeforeStart::Install;
  // A relaunch that did not start (the player cancelled the prompt) goes on as No.
  return system.relaunch_elevated(GameDir) ? BeforeStart::Relaunched : BeforeStart::Install;
}

std::wstring quoted_argument(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote are doubled, the quote escaped; elsewhere they stand.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace starcz::win32
