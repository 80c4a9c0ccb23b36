#!/usr/bin/env bash
# The resources every exe must carry, read back from the built files:
# resources.sh VERSION EXE... A manifest that keeps Windows from redirecting
# writes (asInvoker), long paths and the supported systems; the window's
# DPI awareness and common controls 6; every version field, with VERSION;
# the icon at 16, 32, 48 and 256 pixels.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
version=$1
shift
IFS=. read -r major minor patch <<<"$version"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

has() { grep -qF -- "$2" "$1" || { echo "  missing in $(basename "$1"): $2" >&2; return 1; }; }

common_manifest=(
  '<requestedExecutionLevel level="asInvoker"'
  '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>'
  '<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>'  # 7
  '<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>'  # 8
  '<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>'  # 8.1
  '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'  # 10 and 11
)
window_manifest=(
  '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>'
  '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>'
  'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
)
version_fields=(
  "FILEVERSION $major, $minor, $patch, 0"
  "PRODUCTVERSION $major, $minor, $patch, 0"
  'VALUE "CompanyName", "star-cz"'
  'VALUE "FileDescription", "'
  "VALUE \"FileVersion\", \"$version\""
  'VALUE "ProductName", "star-cz"'
  "VALUE \"ProductVersion\", \"$version\""
  'VALUE "LegalCopyright", "Copyright (C) the star-cz authors"'
)
icon_sizes=(16 32 48 256)

for exe in "$@"; do
  name=$(basename "$exe")
  out=$tmp/$name
  mkdir -p "$out"
  wrestool -x --raw -t 24 "$exe" >"$out/manifest" 2>/dev/null
  i686-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null | sed -n '/VERSIONINFO/,/^END/p' >"$out/version"
  wrestool -x -t 14 "$exe" >"$out/icon.ico" 2>/dev/null
  icotool -l "$out/icon.ico" >"$out/icons" 2>/dev/null

  for line in "${common_manifest[@]}"; do check "$name: manifest" has "$out/manifest" "$line"; done
  if [ "$name" = star-cz.exe ]; then
    for line in "${window_manifest[@]}"; do check "$name: window manifest" has "$out/manifest" "$line"; done
  fi
  for line in "${version_fields[@]}"; do check "$name: version" has "$out/version" "$line"; done
  check "$name: OriginalFilename" has "$out/version" "VALUE \"OriginalFilename\", \"$name\""
  check "$name: FileDescription not empty" bash -c "! grep -qF 'VALUE \"FileDescription\", \"\"' '$out/version'"
  for size in "${icon_sizes[@]}"; do
    check "$name: icon $size" has "$out/icons" "--width=$size --height=$size --bit-depth=32"
  done
done
finish
