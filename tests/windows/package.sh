#!/usr/bin/env bash
# The Windows release as make windows-package builds it
# (scripts/release-packages --windows), from the demo package under Wine:
#   package.sh SOURCE_DIR STAR_CZ_EXE CLI_EXE TOOL_EXE DEMO_EXE
# Each zip unpacked holds exactly its list of files; CTIME.TXT and the
# translators' guide are their texts in UTF-8 with a byte-order mark and CR
# LF; SHA256SUMS lists exactly the two zips and checks out. A failed build
# leaves neither zip nor sums; the demo release has demo names.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
src=$1
wine_begin package
wine_copy "$2" "$3" "$4" "$WORK/exes"
wine_copy "$5" "$WORK"
wine_copy "$src/scripts/release-packages" "$src/scripts/windows-package" "$src/scripts/release-sums" "$WORK/src/scripts"
wine_copy "$src/docs/CTIME.TXT" "$src/docs/TRANSLATING.md" "$WORK/src/docs"
wine_run "$WORK/star-cz-demo.exe" "$(winpath "$WORK/demo")" >/dev/null || exit 1
# Left by an earlier build: the Linux release, and sums that vouch for it.
mkdir -p "$WORK/out"
echo old >"$WORK/out/star-cz-linux.tar.gz"
(cd "$WORK/out" && sha256sum star-cz-linux.tar.gz >SHA256SUMS)
chown -R "$WINE_UID:$WINE_GID" "$WORK/out"
release() {  # ARGS...: the output folder relative to the working folder, as make gives it
  (cd "$WORK" && as_wine_user "$WORK/src/scripts/release-packages" "$@") >"$WORK/package.log" 2>&1
}
release --windows "$WORK/exes" "$WORK/work" out "$WORK/demo/package" || { cat "$WORK/package.log" >&2; exit 1; }

same_list() {  # same_list ZIP EXPECTED: the files the zip unpacks to
  local got
  got=$(cd "$WORK/unpacked-$(basename "$1")" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  [ "$got" = "$2" ] || { diff <(echo "$2") <(echo "$got") >&2; return 1; }
}
for zip in star-cz-windows.zip star-cz-tools-windows.zip; do
  mkdir -p "$WORK/unpacked-$zip"
  (cd "$WORK/unpacked-$zip" && unzip -q "$WORK/out/$zip")
done
shipped=$(cd "$WORK/demo/package" && find data alone -type f | sed 's|^|star-cz/|')
player=$(printf '%s\n' "$shipped" star-cz/star-cz.exe star-cz/CTIME.TXT | LC_ALL=C sort)
tools=$(printf '%s\n' star-cz-tools/CTIME.TXT star-cz-tools/TRANSLATING.md star-cz-tools/star-cz-cli.exe \
  star-cz-tools/star-cz-tool.exe star-cz-tools/star-cz.exe | LC_ALL=C sort)
check "the player's zip: its files" same_list star-cz-windows.zip "$player"
check "the translators' zip: its files" same_list star-cz-tools-windows.zip "$tools"
check "the player's zip: the installer as built" cmp "$2" "$WORK/unpacked-star-cz-windows.zip/star-cz/star-cz.exe"
crlf_only() {  # every line ends in CR LF, no CR elsewhere
  ! LC_ALL=C grep -qav $'\r$' "$1" && ! LC_ALL=C grep -qa $'\r.' "$1"
}
tells() { grep -qF -- "$2" "$1" || { echo "  CTIME.TXT does not tell: $2" >&2; return 1; }; }
text=$WORK/unpacked-star-cz-windows.zip/star-cz/CTIME.TXT
check "CTIME.TXT begins with UTF-8's byte-order mark" test "$(head -c 3 "$text" | od -An -tx1 | tr -d ' \n')" = efbbbf
check "CTIME.TXT is docs/CTIME.TXT with CR LF" cmp <(printf '\357\273\277' && sed 's/$/\r/' "$src/docs/CTIME.TXT") "$text"
check "CTIME.TXT: CR LF line ends only" crlf_only "$text"
check "CTIME.TXT is UTF-8 throughout" iconv -f UTF-8 -t UTF-16 "$text" -o /dev/null
# What a Windows player needs and README promises the text tells.
for told in star-cz.exe '"Další informace"' '"Přesto spustit"' 'certutil -hashfile star-cz-windows.zip SHA256' \
  SHA256SUMS 'Tuto verzi hry překlad nezná' 'Chcete vrátit původní hru' 'star-cz-cli.exe --restore'; do
  check "CTIME.TXT tells: $told" tells "$text" "$told"
done
check "the same CTIME.TXT for translators" cmp "$WORK/unpacked-star-cz-windows.zip/star-cz/CTIME.TXT" \
  "$WORK/unpacked-star-cz-tools-windows.zip/star-cz-tools/CTIME.TXT"
guide=$WORK/unpacked-star-cz-tools-windows.zip/star-cz-tools/TRANSLATING.md
check "TRANSLATING.md is docs/TRANSLATING.md for Notepad" \
  cmp <(printf '\357\273\277' && sed 's/$/\r/' "$src/docs/TRANSLATING.md") "$guide"
check "TRANSLATING.md: CR LF line ends only" crlf_only "$guide"
listing() { (cd "$WORK/out" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' '); }
sums_names() { awk '{print $2}' "$WORK/out/$1" | LC_ALL=C sort | tr '\n' ' '; }
check "SHA256SUMS names exactly both zips" test "$(sums_names SHA256SUMS)" = \
  "star-cz-tools-windows.zip star-cz-windows.zip "
check "SHA256SUMS checks out" bash -c "cd '$WORK/out' && sha256sum --quiet -c SHA256SUMS"
check "another platform's file is left alone" test "$(cat "$WORK/out/star-cz-linux.tar.gz")" = old

# A content folder the tool refuses: neither zip nor sums is left.
cp -r "$WORK/demo/package" "$WORK/refused"
mv "$WORK/refused/data/MONST008.TXT" "$WORK/refused/data/MONST08.TXT"
chown -R "$WINE_UID:$WINE_GID" "$WORK/refused"
release --windows "$WORK/exes" "$WORK/work" out "$WORK/refused" "$WORK/demo/game"
check "a refused build: exit 1" test $? -eq 1
check "a refused build: the tool names the file" grep -q '^problem: MONST08.TXT matches no entry' "$WORK/package.log"
check "a refused build: no zip, no sums" test "$(listing)" = "star-cz-linux.tar.gz "

# The demo, made by the Windows demo generator under Wine: its own names and sums.
cat >"$WORK/demo-tool" <<EOF2
#!/bin/sh
exec "$WINE" "$WORK/star-cz-demo.exe" "Z:\$(realpath -m "\$1" | tr / '\\\\')"
EOF2
chmod 755 "$WORK/demo-tool"
release --demo "$WORK/demo-tool" --windows "$WORK/exes" "$WORK/work" out
check "the demo: exit 0" test $? -eq 0
check "the demo: demo names" test "$(listing)" = \
  "SHA256SUMS-demo star-cz-demo-tools-windows.zip star-cz-demo-windows.zip star-cz-linux.tar.gz "
check "the demo: its sums name exactly its zips" test "$(sums_names SHA256SUMS-demo)" = \
  "star-cz-demo-tools-windows.zip star-cz-demo-windows.zip "
check "the demo: its sums check out" bash -c "cd '$WORK/out' && sha256sum --quiet -c SHA256SUMS-demo"
finish
