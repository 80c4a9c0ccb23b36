// hold-file FILE SHARING READY RELEASE: holds FILE open for reading as
// another program would (a scanner, an indexer, the game), granting others
// SHARING ("r", "w", "d" combined, or "-" for nothing). Creates READY once
// it holds the file. RELEASE: "MS" lets go MS milliseconds later;
// "MS@PATH" MS milliseconds after PATH appears; "@PATH" when PATH appears.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void wait_for(const std::wstring& path) {
  for (int i = 0; i < 120000 && !exists(path); ++i) Sleep(1);  // two minutes at most
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fputws(L"usage: hold-file FILE SHARING READY RELEASE\n", stderr);
    return 2;
  }
  const std::wstring sharing = argv[2];
  DWORD share = 0;
  if (sharing.find(L'r') != std::wstring::npos) share |= FILE_SHARE_READ;
  if (sharing.find(L'w') != std::wstring::npos) share |= FILE_SHARE_WRITE;
  if (sharing.find(L'd') != std::wstring::npos) share |= FILE_SHARE_DELETE;
  HANDLE held = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fwprintf(stderr, L"hold-file: cannot open %ls: %lu\n", argv[1], GetLastError());
    return 1;
  }
  HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(ready);

  const std::wstring release = argv[4];
  const std::size_t at = release.find(L'@');
  if (at != std::wstring::npos) wait_for(release.substr(at + 1));
  if (at != 0) Sleep(static_cast<DWORD>(std::wcstoul(release.substr(0, at).c_str(), nullptr, 10)));
  CloseHandle(held);
  return 0;
}
