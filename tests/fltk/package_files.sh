#!/usr/bin/env bash
# The Linux package's files: package_files.sh SOURCE_DIR PACKAGE.tar.gz
# star-cz/ holds the two programs, the player's text CTIME.TXT (UTF-8, as in
# docs/), data/ and alone/, nothing else; SHA256SUMS beside it checks out.
set -euo pipefail
src=$1 package=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_files: $*" >&2; exit 1; }

tar -xzf "$package" -C "$work"
top=$(cd "$work/star-cz" && find . -maxdepth 1 -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[ "$top" = "CTIME.TXT alone data star-cz star-cz-cli " ] || fail "star-cz/ holds: $top"
cmp -s "$src/docs/CTIME.TXT" "$work/star-cz/CTIME.TXT" || fail "CTIME.TXT is not the player's text"
[ "$(find "$work/star-cz/data" "$work/star-cz/alone" ! -type f ! -type d)" = "" ] || fail "not only files"
[ -n "$(ls "$work/star-cz/data")" ] && [ -f "$work/star-cz/alone/star.txt" ] || fail "no data/ or alone/"
sums=$(dirname "$package")/SHA256SUMS
grep -q " $(basename "$package")\$" "$sums" || fail "SHA256SUMS does not name $(basename "$package")"
(cd "$(dirname "$package")" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not check out"
echo "package files as expected"
