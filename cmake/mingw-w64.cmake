# Cross-build for 32-bit Windows with mingw-w64 (Debian's posix-threads
# variant), statically linked so the exes need no DLL beyond Windows' own:
# one program set for 32- and 64-bit Windows 7 to 11.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(STARCZ_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${STARCZ_MINGW_PREFIX}-gcc-posix ${STARCZ_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${STARCZ_MINGW_PREFIX}-g++-posix ${STARCZ_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${STARCZ_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${STARCZ_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Unicode Win32 API, Windows 10 declarations (GetDpiForWindow, FileRenameInfoEx);
# what Windows 7 lacks is loaded at run time, which tests/windows/imports checks.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

set(STARCZ_FLTK OFF CACHE BOOL "No FLTK window on Windows" FORCE)
set(STARCZ_SANITIZE OFF CACHE BOOL "No sanitizers with mingw-w64" FORCE)
