#!/usr/bin/env bash
# star-cz.exe under Wine and Xvfb, driven by real clicks as a player would:
# window-test.sh STAR_CZ_EXE DEMO_EXE SCREENS_DIR
# Starts in the package folder, picks the game folder (a Czech name) in the
# folder dialog, presses Start, confirms the completion message, closes.
# Then as the instance started again with administrator rights: the game
# folder handed over on the command line, ready for Start.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
. "$(dirname "$0")/window-lib.sh"
window_begin window "$@"
rm -f "$SCREENS"/*.png

window_demo "$EXE" "$DEMO" || exit 1
SHIPPED=$(find "$OUT/package/data" | sort)

# The screen position of a point given in client pixels of window $1
# (client size $2 x $3; Wine draws the frame itself: border all round, caption on top).
CX=0
CY=0
client_origin() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local border=$(((WIDTH - $2) / 2))
  CX=$((X + border))
  CY=$((Y + HEIGHT - $3 - border))
}
click_at() {  # window client_w client_h x y [clicks]
  client_origin "$1" "$2" "$3"
  xdotool mousemove $((CX + $4)) $((CY + $5)) sleep 0.1 click --repeat "${6:-1}" --delay 120 1
  sleep 0.5
}

(cd "$OUT/package" && wine_run "$OUT/package/star-cz.exe" >"$WORK/star-cz.log" 2>&1) &
APP=$!
MAIN=$(wait_window "Brozavil do ViD2 : Star Trail" 150)
check "main window opens" test -n "$MAIN"
[ -n "$MAIN" ] || { shot 0-no-window; finish; exit 1; }
sleep 1
shot 1-ready

# Změna adresáře (64,80 91x25) opens the folder dialog in the working folder.
click_at "$MAIN" 374 113 109 92
DIALOG=$(wait_window "Vyberte, prosím, adresář" 50)
check "folder dialog opens" test -n "$DIALOG"
shot 2-dialog

# The list: chain z:\ ... package, then its subfolders; items are 16 pixels
# from the top of the list (8,40). Go up to out, then down to Hry and on.
IFS=/ read -r -a parts <<<"${OUT#/}"
depth=${#parts[@]}  # index of "out" in the chain (z:\ is 0)
item() { click_at "$DIALOG" 164 249 50 $((40 + 2 + 16 * $1 + 8)) 2; }
item "$depth"              # out: chain ends at out; subfolders Hry, package
item $((depth + 1))        # Hry
item $((depth + 2))        # Hvězdná stezka
shot 3-dialog-game-folder
click_at "$DIALOG" 164 249 36 228  # OK (8,216 57x25)
sleep 0.5
check "dialog closed with OK" bash -c "! xdotool search --onlyvisible --name '^Vyberte' >/dev/null 2>&1"
shot 4-game-folder-chosen

click_at "$MAIN" 374 113 205 92  # Start (168,80 75x25)
MESSAGE=$(wait_window "Brozavil k ViD2: Star Trail" 300)
check "completion message appears" test -n "$MESSAGE"
sleep 0.5
shot 5-completion-message
if [ -n "$MESSAGE" ]; then
  eval "$(xdotool getwindowgeometry --shell "$MESSAGE")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 22)) click 1
  sleep 1
fi
check "message confirmed" bash -c "! xdotool search --name '^Brozavil k ViD2: Star Trail\$' >/dev/null 2>&1"
shot 6-done

for f in sound.bat cti_mne.txt config.bsp svitek.txt; do
  check "$f copied into the Czech game folder" cmp -s "$OUT/package/alone/$f" "$GAME/$f"
done
check "archive rewritten" bash -c "! cmp -s '$BEFORE' '$GAME/data/star.dat'"
check "package data as shipped" test "$(find "$OUT/package/data" | sort)" = "$SHIPPED"

click_at "$MAIN" 374 113 301 92  # Zavřít (264,80 75x25)
for _ in $(seq 1 50); do kill -0 "$APP" 2>/dev/null || break; sleep 0.2; done
check "Zavřít ends the program" bash -c "! kill -0 $APP 2>/dev/null"
kill "$APP" 2>/dev/null

# The hand-over: the game folder as the elevated relaunch passes it, with its
# trailing backslash; Start right away installs there.
window_demo "$EXE" "$DEMO" out2 || exit 1
OUT2=$OUT GAME2=$GAME BEFORE2=$BEFORE
(cd "$OUT2/package" && wine_run "$OUT2/package/star-cz.exe" "$(winpath "$GAME2")\\" >"$WORK/star-cz2.log" 2>&1) &
APP2=$!
MAIN2=$(wait_window "Brozavil do ViD2 : Star Trail" 150)
check "handed over: main window opens" test -n "$MAIN2"
[ -n "$MAIN2" ] || { shot 7-no-window; finish; exit 1; }
sleep 1
shot 7-handed-over-folder
click_at "$MAIN2" 374 113 205 92  # Start
MESSAGE2=$(wait_window "Brozavil k ViD2: Star Trail" 300)
check "handed over: completion message appears" test -n "$MESSAGE2"
if [ -n "$MESSAGE2" ]; then
  eval "$(xdotool getwindowgeometry --shell "$MESSAGE2")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 22)) click 1
  sleep 1
fi
check "handed over: svitek.txt in the handed folder" cmp -s "$OUT2/package/alone/svitek.txt" "$GAME2/svitek.txt"
check "handed over: archive rewritten" bash -c "! cmp -s '$BEFORE2' '$GAME2/data/star.dat'"
click_at "$MAIN2" 374 113 301 92  # Zavřít
for _ in $(seq 1 50); do kill -0 "$APP2" 2>/dev/null || break; sleep 0.2; done
kill "$APP2" 2>/dev/null
finish
