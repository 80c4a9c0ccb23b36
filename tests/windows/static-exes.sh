#!/usr/bin/env bash
# The exes need no DLL beyond Windows' own: static-exes.sh EXE...
set -euo pipefail
allowed='^(KERNEL32|USER32|GDI32|COMCTL32|SHELL32|ADVAPI32|msvcrt)\.dll$'
status=0
for exe in "$@"; do
  while read -r dll; do
    if ! [[ "$dll" =~ $allowed ]]; then
      echo "$(basename "$exe") needs $dll" >&2
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p')
done
[ $status -eq 0 ] && echo "$# passed, 0 failed"
exit $status
