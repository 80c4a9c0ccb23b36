#!/usr/bin/env bash
# star-cz-tool.exe package build under Wine, the programs and the player's
# text beside it as in a release: tool-package.sh TOOL_EXE DEMO_EXE. The
# package it makes installs.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
TOOL=$1
DIR=$(dirname "$TOOL")
wine_begin tool
mkdir -p "$WORK/kit"
cp "$TOOL" "$DIR/star-cz.exe" "$DIR/star-cz-cli.exe" "$DIR/CTIME.TXT" "$WORK/kit/"
cp "$2" "$WORK/star-cz-demo.exe"
chown -R "$WINE_UID:$WINE_GID" "$WORK"
wine_run "$WORK/star-cz-demo.exe" "$(winpath "$WORK/demo")" >/dev/null

same() { [ "$1" = "$2" ] || { echo "  expected [$2], got [$1]" >&2; return 1; }; }
build() {  # build CONTENT OUT: sets RC and OUT_TEXT
  OUT_TEXT=$(wine_run "$WORK/kit/star-cz-tool.exe" package build "$(winpath "$1")" "$(winpath "$2")" | tr -d '\r')
  RC=$?
}

build "$WORK/demo/package" "$WORK/release"
check "build: exit 0" same "$RC" 0
check "build: the summary" same "$(head -n 1 <<<"$OUT_TEXT")" \
  "Package written to $(winpath "$WORK/release")\\: star-cz.exe, star-cz-cli.exe, CTIME.TXT, data/ (11 files), alone/ (6 files)."
check "build: without --game, the last line says the names were not checked" \
  grep -q '^warning: the names in data/ were not checked against a game' <<<"$(tail -n 1 <<<"$OUT_TEXT")"
check "build: the installer copied" cmp "$WORK/kit/star-cz.exe" "$WORK/release/star-cz.exe"
check "build: the player's text copied as it lies beside the tool" cmp "$WORK/kit/CTIME.TXT" "$WORK/release/CTIME.TXT"
check "build: the demo package carries the same text" cmp "$WORK/kit/CTIME.TXT" "$WORK/demo/package/CTIME.TXT"
check "the text is docs/CTIME.TXT as Windows gets it" \
  cmp <(printf '\357\273\277' && sed 's/$/\r/' "$WINE_CHECKOUT/docs/CTIME.TXT") "$WORK/kit/CTIME.TXT"
check "build: data/ copied" diff -r "$WORK/demo/package/data" "$WORK/release/data"
check "build: alone/ copied" diff -r "$WORK/demo/package/alone" "$WORK/release/alone"
(cd "$WORK/release" && wine_run "$WORK/release/star-cz-cli.exe" "$(winpath "$WORK/demo/game")" >/dev/null 2>&1)
check "the package installs" same "$?" 0

as_wine_user rm "$WORK/demo/package/alone/svitek.txt"
build "$WORK/demo/package" "$WORK/refused"
check "a missing file: exit 1" same "$RC" 1
check "a missing file: named" same "$OUT_TEXT" \
  "$(printf 'problem: alone/svitek.txt is missing from the package\n1 problem: nothing written.')"
check "a missing file: nothing written" test ! -e "$WORK/refused"
finish
