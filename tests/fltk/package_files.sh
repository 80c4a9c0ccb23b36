#!/usr/bin/env bash
# The Linux release's files: package_files.sh SOURCE_DIR PACKAGE.tar.gz
# star-cz/ holds the two programs, the Linux player's text CTIME.TXT
# (docs/CTIME-linux.txt: UTF-8, LF, no byte-order mark), data/ and alone/,
# nothing else. The translators' star-cz-tools-linux.tar.gz beside it holds
# star-cz-tools/: the tool, the programs it copies, that CTIME.TXT and the
# guide, and the tool unpacked builds a package. SHA256SUMS lists the two
# archives and checks out.
set -euo pipefail
src=$1 package=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_files: $*" >&2; exit 1; }

tar -xzf "$package" -C "$work"
top=$(cd "$work/star-cz" && find . -maxdepth 1 -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[ "$top" = "CTIME.TXT alone data star-cz star-cz-cli " ] || fail "star-cz/ holds: $top"
text=$work/star-cz/CTIME.TXT
cmp -s "$src/docs/CTIME-linux.txt" "$text" || fail "CTIME.TXT is not the Linux player's text"
iconv -f UTF-8 -t UTF-16 "$text" -o /dev/null || fail "CTIME.TXT is not UTF-8"
[ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' \n')" != efbbbf ] || fail "CTIME.TXT begins with a byte-order mark"
! LC_ALL=C grep -qa $'\r' "$text" || fail "CTIME.TXT has CR line ends"
# What a Linux player needs from it, and nothing of Windows' own.
for told in 'star-cz/star-cz' 'star-cz/star-cz-cli ' '--restore' '~/.dosbox' '~/.wine/drive_c' '~/GOG Games' \
  'sha256sum -c' 'SHA256SUMS' 'File access denied.' 'libXft'; do
  grep -qF -- "$told" "$text" || fail "CTIME.TXT does not tell: $told"
done
for windows_only in 'star-cz.exe' 'C:\STAR' 'jako správce' 'certutil'; do
  ! grep -qF -- "$windows_only" "$text" || fail "CTIME.TXT speaks of Windows: $windows_only"
done
[ "$(find "$work/star-cz/data" "$work/star-cz/alone" ! -type f ! -type d)" = "" ] || fail "not only files"
[ -n "$(ls "$work/star-cz/data")" ] && [ -f "$work/star-cz/alone/star.txt" ] || fail "no data/ or alone/"

tools=$(dirname "$package")/star-cz-tools-linux.tar.gz
mkdir "$work/tools"
tar -xzf "$tools" -C "$work/tools"
kit=$work/tools/star-cz-tools
top=$(cd "$kit" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[ "$top" = "CTIME.TXT TRANSLATING.md star-cz star-cz-cli star-cz-tool " ] || fail "star-cz-tools/ holds: $top"
cmp -s "$src/docs/TRANSLATING.md" "$kit/TRANSLATING.md" || fail "TRANSLATING.md is not docs/TRANSLATING.md"
cmp -s "$src/docs/CTIME-linux.txt" "$kit/CTIME.TXT" || fail "the translators' CTIME.TXT is not the Linux player's text"
for program in star-cz-tool star-cz star-cz-cli; do [ -x "$kit/$program" ] || fail "$program is not an executable"; done
# The package's own data/ and alone/ taken as a translator's content.
"$kit/star-cz-tool" package build "$work/star-cz" "$work/rebuilt" >/dev/null 2>"$work/rebuilt.err" ||
  fail "the translators' tool does not build a package: $(cat "$work/rebuilt.err")"
for program in star-cz star-cz-cli; do
  cmp -s "$work/star-cz/$program" "$work/rebuilt/$program" || fail "the tool's package has another $program"
done

sums=$(dirname "$package")/SHA256SUMS
listed=$(awk '{print $2}' "$sums" | LC_ALL=C sort | tr '\n' ' ')
[ "$listed" = "star-cz-linux.tar.gz star-cz-tools-linux.tar.gz " ] || fail "SHA256SUMS lists: $listed"
(cd "$(dirname "$package")" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not check out"
echo "package files as expected"
