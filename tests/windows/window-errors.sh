#!/usr/bin/env bash
# star-cz.exe under Wine and Xvfb meeting what a player meets, the error box
# read and photographed:
# window-errors.sh STAR_CZ_EXE DEMO_EXE WINDOW_DRIVER_EXE SCREENS_DIR
# The box's first line is the code's text as ever; the Czech lines below it
# name the file as the player knows it, the cause and the remedy. Each row
# has a demo of its own: a row spoils its package or its game.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
. "$(dirname "$0")/window-lib.sh"
window_begin window-errors "$1" "$2" "$4"
rm -f "$SCREENS"/errors-*.png
wine_copy "$3" "$WORK/bin"
# press_start NAME GAME: the driver presses Start on GAME and confirms the one
# box with Enter, a screenshot of it (errors-NAME) meanwhile.
press_start() { answer "$1" "$2" "errors-$1" -- enter; }

# What every row's box shows: one button, owned by the window; afterwards the
# window takes Start again.
one_box() {
  local name=$1
  check "$name: the driver ended well" test "$DRIVER_STATUS" -eq 0
  check "$name: one button" bash -c "grep -q '^box 1 buttons: [^|]*\$' '$WORK/$name.log.txt'"
  check "$name: the box is modal to the window" said "$name" \
    "box 1 owned by the window: yes, window disabled: yes, window answers: yes"
  check "$name: one box only" bash -c "! grep -q '^box 2' '$WORK/$name.log.txt'"
  check "$name: screenshot" test -s "$SCREENS/errors-$name.png"
}

# The demo knows its game version: without the list the older sequence runs,
# which meets star.exe only when it patches it, after the archive.
window_demo "$EXE" "$DEMO" read-only || exit 1
as_wine_user rm -f "$OUT/package/alone/versions.txt"
as_wine_user chmod a-w "$GAME/star.exe"
cp -a "$GAME/star.exe" "$WORK/star.exe.read-only"
press_start 1-read-only "$GAME"
one_box 1-read-only
check "read-only: the code's text first" said 1-read-only "box 1 text: File access denied."
check "read-only: star.exe named" said 1-read-only "Soubor star.exe je jen pro čtení."
check "read-only: the remedy on Windows" said 1-read-only \
  "Zrušte u souboru atribut Jen pro čtení (Vlastnosti souboru); hra zkopírovaná z CD ho mívá u všech souborů."
check "read-only: it stopped at the patching" said 1-read-only "status: Upravuji EXE soubor..."
check "read-only: star.exe unchanged" cmp -s "$WORK/star.exe.read-only" "$GAME/star.exe"

window_demo "$EXE" "$DEMO" no-data || exit 1
as_wine_user rm -rf "$OUT/package/data"
cp -a "$GAME/star.exe" "$WORK/star.exe.no-data"
press_start 2-no-data "$GAME"
one_box 2-no-data
check "no data: the code's text first" said 2-no-data "box 1 text: Invalid filename."
check "no data: the folder named, unpack it whole" said 2-no-data \
  "V balíčku chybí složka data. Rozbalte nejdřív celý balíček (složky data a alone i s instalátorem) a spusťte instalátor z něj."
check "no data: star.exe unchanged" cmp -s "$WORK/star.exe.no-data" "$GAME/star.exe"
check "no data: the archive unchanged" cmp -s "$BEFORE" "$GAME/data/star.dat"

window_demo "$EXE" "$DEMO" empty-exe || exit 1
as_wine_user rm -f "$OUT/package/alone/versions.txt"  # else the unknown version is refused first
as_wine_user truncate -s 0 "$GAME/star.exe"
press_start 3-empty-exe "$GAME"
one_box 3-empty-exe
check "empty star.exe: the code's text first" said 3-empty-exe "box 1 text: Read beyond end of file."
check "empty star.exe: named, cut short" said 3-empty-exe \
  "Soubor star.exe je kratší, než má být (0 bajtů): je poškozený nebo nedokopírovaný."
check "empty star.exe: the remedy" said 3-empty-exe "Zkopírujte ho znovu z původní hry."
check "empty star.exe: it stopped at the patching" said 3-empty-exe "status: Upravuji EXE soubor..."
check "empty star.exe: still empty" test ! -s "$GAME/star.exe"
finish
