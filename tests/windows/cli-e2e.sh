#!/usr/bin/env bash
# star-cz-cli.exe under Wine on Windows paths: cli-e2e.sh CLI_EXE DEMO_EXE
# Each case makes a fresh demo game and package and runs the installer
# from the package folder, as a player would.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
CLI=$1
DEMO=$2
wine_begin cli
cp "$CLI" "$WORK/star-cz-cli.exe"
cp "$DEMO" "$WORK/star-cz-demo.exe"
chown "$WINE_UID:$WINE_GID" "$WORK"/*.exe

# A demo under $WORK/$1: game/ and package/ with the installer in it.
make_demo() {
  local out=$WORK/$1
  as_wine_user mkdir -p "$out"
  wine_run "$WORK/star-cz-demo.exe" "$(winpath "$out")" >/dev/null || return 1
  as_wine_user cp "$WORK/star-cz-cli.exe" "$out/package/"
}

# Runs the installer of demo $1 with the given game folder; sets RC, OUT, ERR.
install() {
  local out=$WORK/$1
  shift
  (cd "$out/package" && wine_run "$out/package/star-cz-cli.exe" "$@" >"$out/stdout" 2>"$out/stderr")
  RC=$?
  OUT=$(tr -d '\r' <"$out/stdout")
  ERR=$(tr -d '\r' <"$out/stderr")
}

last_line() { printf '%s\n' "$1" | tail -n 1; }
same() { [ "$1" = "$2" ] || { echo "  expected [$2], got [$1]" >&2; return 1; }; }
plain_files() { find "$1" -maxdepth 1 -type f | wc -l; }

# 1. A complete run, the game folder given with a trailing backslash.
make_demo ok && cp "$WORK/ok/game/data/star.dat" "$WORK/ok/star.dat.before"
SHIPPED=$(plain_files "$WORK/ok/package/data")
install ok "$(winpath "$WORK/ok/game")\\"
check "success: exit 0" same "$RC" 0
check "success: Hotovo before the message" same "$(grep -B1 'Instalace je dokoncena' <<<"$OUT" | head -n 1)" "Hotovo"
check "success: stage texts in UTF-8" grep -q "Rozkládám původní soubor..." <<<"$OUT"
check "success: completion message" grep -q "Instalace je dokoncena" <<<"$OUT"
check "success: nothing on stderr" same "$ERR" ""
for f in sound.bat cti_mne.txt config.bsp svitek.txt; do
  check "success: $f copied" cmp -s "$WORK/ok/package/alone/$f" "$WORK/ok/game/$f"
done
check "success: archive rewritten" bash -c "! cmp -s '$WORK/ok/star.dat.before' '$WORK/ok/game/data/star.dat'"
check "success: no temporary archive left" bash -c "! ls '$WORK/ok/game/data/' | grep -qi tmp"
check "success: package data as shipped" same "$(plain_files "$WORK/ok/package/data")" "$SHIPPED"

# 2. A folder without data\star.dat: the message, exit 2, nothing touched.
make_demo wrong
install wrong "$(winpath "$WORK/wrong/package")"
check "wrong folder: exit 2" same "$RC" 2
check "wrong folder: message" same "$OUT" "Vyberte, prosim, spravnou cestu ke hre..."
check "wrong folder: package untouched" bash -c "[ \$(find '$WORK/wrong/package/data' -type f | wc -l) -gt 0 ]"

# 3. No star.exe: stages 1 to 3 run, then "File not found." and exit 1.
make_demo noexe && rm "$WORK/noexe/game/star.exe" && cp "$WORK/noexe/game/sound.bat" "$WORK/noexe/sound.bat.before"
install noexe "$(winpath "$WORK/noexe/game")"
check "missing star.exe: exit 1" same "$RC" 1
check "missing star.exe: error text" same "$ERR" "File not found."
check "missing star.exe: last status" same "$(last_line "$OUT")" "Upravuji EXE soubor..."
check "missing star.exe: extras not copied" cmp -s "$WORK/noexe/sound.bat.before" "$WORK/noexe/game/sound.bat"
check "missing star.exe: svitek.txt not copied" test ! -e "$WORK/noexe/game/svitek.txt"

# 4. A read-only star.exe: "File access denied." (Wine runs as an ordinary user).
make_demo ro && chmod a-w "$WORK/ro/game/star.exe" && cp "$WORK/ro/game/star.exe" "$WORK/ro/star.exe.before"
install ro "$(winpath "$WORK/ro/game")"
check "read-only star.exe: exit 1" same "$RC" 1
check "read-only star.exe: error text" same "$ERR" "File access denied."
check "read-only star.exe: unchanged" cmp -s "$WORK/ro/star.exe.before" "$WORK/ro/game/star.exe"

# 5. A Czech game folder, given with forward slashes.
make_demo czech && as_wine_user mkdir -p "$WORK/czech/Hry" &&
  as_wine_user mv "$WORK/czech/game" "$WORK/czech/Hry/Hvězdná stezka"
install czech "$(winpath "$WORK/czech/Hry/Hvězdná stezka" | tr '\\' /)"
check "czech folder: exit 0" same "$RC" 0
check "czech folder: Hotovo" grep -qx Hotovo <<<"$OUT"
check "czech folder: svitek.txt there" cmp -s "$WORK/czech/package/alone/svitek.txt" "$WORK/czech/Hry/Hvězdná stezka/svitek.txt"

# 6. Installer and game each at the root of a drive: "e:\" and "d:\", one backslash.
make_demo roots && ln -s "$WORK/roots/game" "$WINEPREFIX/dosdevices/d:" &&
  ln -s "$WORK/roots/package" "$WINEPREFIX/dosdevices/e:"
(cd "$WORK/roots/package" && wine_run 'e:\star-cz-cli.exe' 'd:\' >"$WORK/roots/stdout" 2>"$WORK/roots/stderr")
RC=$?
check "drive roots: exit 0" same "$RC" 0
check "drive roots: extras copied" cmp -s "$WORK/roots/package/alone/config.bsp" "$WORK/roots/game/config.bsp"
check "drive roots: package data as shipped" same "$(plain_files "$WORK/roots/package/data")" "$SHIPPED"

finish
