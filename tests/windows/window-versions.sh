#!/usr/bin/env bash
# star-cz.exe under Wine and Xvfb on a package that lists the game version it
# fits, answered by window-driver as a player would:
# window-versions.sh STAR_CZ_EXE STAR_CZ_CLI_EXE STAR_CZ_TOOL_EXE DEMO_EXE WINDOW_DRIVER_EXE SCREENS_DIR
# A translated game gets the question (owned by the window, which answers
# meanwhile; No the default): Enter keeps the game as it is and the window
# Ready, Yes puts the original back byte for byte. An unknown star.exe gets
# the error box and nothing changes. Wine runs in Czech where this machine
# can make the locale: the buttons then carry the system's Ano and Ne.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
. "$(dirname "$0")/window-lib.sh"
window_begin window-versions "$1" "$4" "$6"
rm -f "$SCREENS"/versions-*.png
CZECH=""
mkdir -p "$WORK/locale"
if localedef -i cs_CZ -f UTF-8 "$WORK/locale/cs_CZ.UTF-8" >/dev/null 2>&1 ||
  [ -e "$WORK/locale/cs_CZ.UTF-8/LC_MESSAGES" ]; then
  chmod -R a+rX "$WORK/locale"
  WINE_EXTRA_ENV+=(LOCPATH="$WORK/locale" LC_ALL=cs_CZ.UTF-8)
  CZECH=yes
else
  echo "no Czech locale here (localedef, cs_CZ): Wine in English, the buttons' words not checked"
fi
wine_copy "$2" "$3" "$5" "$WORK/bin"

window_demo "$EXE" "$DEMO" || exit 1
ORIGINAL=$WORK/original
cp -a "$GAME" "$ORIGINAL"
as_wine_user cp "$WORK/bin/star-cz-cli.exe" "$OUT/package/"
cli() { (cd "$OUT/package" && wine_run "$OUT/package/star-cz-cli.exe" "$(winpath "$1")" >/dev/null 2>&1); }
# A copy of the game as the Wine user may change it.
game_copy() { as_wine_user cp -a "$GAME" "$1"; }

# The demo's patch list matches some texts in part: one from the installed
# star.exe undoes exactly. Then a list of the one version made here.
rm -f "$OUT/package/alone/versions.txt"
game_copy "$OUT/translated"
cli "$OUT/translated" || { check "the scratch install" false; finish; exit 1; }
wine_run "$WORK/bin/star-cz-tool.exe" patch make "$(winpath "$GAME/star.exe")" \
  "$(winpath "$OUT/translated/star.exe")" -o "$(winpath "$OUT/package/alone/star.txt")" --force >/dev/null
line() { echo "$1 $2 $(stat -c %s "$3") $(sha256sum "$3" | cut -d' ' -f1)"; }
{
  echo "version Demo 1.0"
  line original star.exe "$GAME/star.exe"
  line original data/star.dat "$GAME/data/star.dat"
  line translated star.exe "$OUT/translated/star.exe"
  line translated data/star.dat "$OUT/translated/data/star.dat"
} | sed 's/$/\r/' >"$OUT/package/alone/versions.txt"

QUESTION_1="box 1 text: Překlad je v této hře už nainstalován (verze „Demo 1.0“)."
QUESTION_2="Chcete vrátit původní hru, bez překladu?"

# Enter: No, the default. The window Ready afterwards.
game_copy "$OUT/no"
cli "$OUT/no" || check "install before No" false
INSTALLED=$WORK/installed
cp -a "$OUT/no" "$INSTALLED"
answer no "$OUT/no" versions-1-question -- enter
check "No: the driver ended well" test "$DRIVER_STATUS" -eq 0
check "No: the question's first line" said no "$QUESTION_1"
check "No: the question's second line" said no "$QUESTION_2"
check "No: two buttons" bash -c "grep -q '^box 1 buttons: [^|]* | [^|]*\$' '$WORK/no.log.txt'"
[ -n "$CZECH" ] && check "No: the buttons Ano and Ne, Czech Windows' words" said no "box 1 buttons: &Ano | &Ne"
check "No: No is the default" said no "box 1 default: $(sed -n 's/^box 1 buttons: .* | //p' "$WORK/no.log.txt")"
check "No: No has the focus" said no "box 1 focus: $(sed -n 's/^box 1 buttons: .* | //p' "$WORK/no.log.txt")"
check "No: the box is modal to the window, which answers" \
  said no "box 1 owned by the window: yes, window disabled: yes, window answers: yes"
check "No: one box only" bash -c "! grep -q '^box 2' '$WORK/no.log.txt'"
check "No: the window Ready" said no "status: Nastavte, prosím, umístění hry..."
check "No: Start enabled" said no "Start enabled: yes"
check "No: the folder button enabled" said no "folder button enabled: yes"
check "No: the game unchanged" diff -r "$INSTALLED" "$OUT/no"

# Yes: the restore, then its message.
game_copy "$OUT/yes"
cli "$OUT/yes" || check "install before Yes" false
answer yes "$OUT/yes" versions-1-question-yes versions-2-restored -- yes enter
check "Yes: the driver ended well" test "$DRIVER_STATUS" -eq 0
check "Yes: the question" said yes "$QUESTION_1"
check "Yes: the message" said yes \
  "box 2 text: Původní hra je zpět: star.exe, data\\star.dat a další soubory jsou jako před instalací překladu."
check "Yes: the window Done" said yes "status: Hotovo"
check "Yes: Start disabled" said yes "Start enabled: no"
check "Yes: the folder button disabled" said yes "folder button enabled: no"
check "Yes: the original game back, byte for byte" diff -r "$ORIGINAL" "$OUT/yes"

# An unknown star.exe: 16 bytes put in front.
game_copy "$OUT/unknown"
as_wine_user bash -c "{ head -c 16 /dev/zero; cat '$GAME/star.exe'; } >'$OUT/unknown/star.exe'"
cp -a "$OUT/unknown" "$WORK/unknown-before"
SIZE=$(stat -c %s "$OUT/unknown/star.exe")
ID=$(sha256sum "$OUT/unknown/star.exe" | cut -c1-8)
answer unknown "$OUT/unknown" versions-3-unknown-game -- enter
check "unknown: the driver ended well" test "$DRIVER_STATUS" -eq 0
check "unknown: the refusal" said unknown "box 1 text: Tuto verzi hry překlad nezná, a proto v ní nic nezměnil."
check "unknown: star.exe described" said unknown "star.exe: $SIZE bajtů, SHA-256 $ID"
check "unknown: the versions" said unknown "Překlad je pro verze: „Demo 1.0“."
check "unknown: one button" bash -c "grep -q '^box 1 buttons: [^|]*\$' '$WORK/unknown.log.txt'"
check "unknown: the window Ready" said unknown "status: Nastavte, prosím, umístění hry..."
check "unknown: Start enabled" said unknown "Start enabled: yes"
check "unknown: nothing changed" diff -r "$WORK/unknown-before" "$OUT/unknown"
finish
