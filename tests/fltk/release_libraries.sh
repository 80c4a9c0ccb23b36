#!/usr/bin/env bash
# The packaged programs need no library a desktop may lack: star-cz-cli only
# the C library; star-cz besides that only X11, Xft, fontconfig and freetype
# (with the companions those bring). No C++ runtime, no libgcc, no FLTK.
#   release_libraries.sh PACKAGE.tar.gz
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xzf "$1" -C "$work"

c_library='linux-vdso|linux-gate|ld-linux.*|libc|libm|libpthread|libdl|librt'
desktop='libX11|libXext|libXrender|libXft|libXfixes|libXcursor|libXinerama|libfontconfig|libfreetype'
# What the desktop libraries above load in turn.
companions='libX11-xcb|libxcb.*|libXau|libXdmcp|libexpat|libz|libpng16|libbrotlidec|libbrotlicommon|libbz2|libbsd|libmd'

failed=0
# Reads library names; fails on a name (libfoo.so.1 -> libfoo) that ALLOWED does not match.
judge() {  # WHAT ALLOWED < NAMES
  local what=$1 allowed=$2 name
  while read -r name; do
    [ -z "$name" ] && continue
    if ! [[ ${name%%.so*} =~ ^($allowed)$ ]]; then
      echo "release_libraries: $what needs $name" >&2
      failed=1
    fi
  done
}
for program in star-cz-cli star-cz; do
  path=$work/star-cz/$program
  [ -x "$path" ] || { echo "release_libraries: no $program in the package" >&2; exit 1; }
  echo "== ldd $program"
  ldd "$path"
  allowed=$c_library
  [ "$program" = star-cz ] && allowed="$c_library|$desktop"
  judge "$program (directly)" "$allowed" < <(readelf -d "$path" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ "$program" = star-cz ] && allowed="$allowed|$companions"
  judge "$program" "$allowed" < <(ldd "$path" | awk '{print $1}' | sed 's|.*/||')
done
exit $failed
