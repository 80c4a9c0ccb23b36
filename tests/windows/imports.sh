#!/usr/bin/env bash
# Every function the exes import is on the checked-in list of functions that
# Windows 7 has: imports.sh LIST EXE... A new one fails, named; a function
# newer than Windows 7 must be loaded with GetProcAddress instead.
# The list also keeps out any DLL beyond Windows' own.
set -euo pipefail
list=$1
shift
status=0
for exe in "$@"; do
  imports=$(i686-w64-mingw32-objdump -p "$exe" |
    awk '/DLL Name:/ { dll = tolower($3) } /^\t[0-9a-f]+\t/ && dll != "" { print dll "!" $3 }' | sort -u)
  [ -n "$imports" ] || { echo "$(basename "$exe"): no imports read" >&2; status=1; continue; }
  while read -r import; do
    if ! grep -qxF "$import" "$list"; then
      echo "$(basename "$exe") imports $import, which is not on $(basename "$list")" >&2
      status=1
    fi
  done <<<"$imports"
done
[ $status -eq 0 ] && echo "$# passed, 0 failed"
exit $status
