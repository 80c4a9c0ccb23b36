#!/usr/bin/env bash
# star-cz.exe under Wine and Xvfb, driven by the keyboard alone:
# window-keys.sh STAR_CZ_EXE DEMO_EXE SCREENS_DIR
# Tab to "Změna adresáře", the folder dialog by Backspace, arrow keys and
# Enter, Start, Enter on the completion message, Enter on Zavřít; and
# --version, answered on the output it was given.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
. "$(dirname "$0")/window-lib.sh"
window_begin window-keys "$@"

cp "$EXE" "$WORK/star-cz.exe"
chown "$WINE_UID:$WINE_GID" "$WORK/star-cz.exe"
VERSION=$(wine_run "$WORK/star-cz.exe" --version 2>/dev/null | tr -d '\r')
case "$VERSION" in
  "star-cz "[0-9]*) check "star-cz.exe --version" true ;;
  *) check "star-cz.exe --version (it said: $VERSION)" false ;;
esac

window_demo "$EXE" "$DEMO" || exit 1

keys() {  # window key...
  local w=$1
  shift
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.5
  done
}

(cd "$OUT/package" && wine_run "$OUT/package/star-cz.exe" >"$WORK/star-cz.log" 2>&1) &
APP=$!
MAIN=$(wait_window "Brozavil do ViD2 : Star Trail" 150)
check "main window opens" test -n "$MAIN"
[ -n "$MAIN" ] || { shot keys-0-no-window; finish; exit 1; }
sleep 1

# Start has the focus; Tab, Tab to Změna adresáře.
keys "$MAIN" Tab Tab Return
DIALOG=$(wait_window "Vyberte, prosím, adresář" 50)
check "Enter on Změna adresáře opens the folder dialog" test -n "$DIALOG"
# The list shows the package folder: Backspace up to out, down to Hry and on.
keys "$DIALOG" Tab BackSpace Down Return Down Return
shot keys-1-dialog-game-folder
check "Enter on a folder keeps the dialog open" xdotool search --onlyvisible --name '^Vyberte'
keys "$DIALOG" Return  # on the current folder: OK
sleep 0.5
check "Enter on the current folder closes the dialog" \
  bash -c "! xdotool search --onlyvisible --name '^Vyberte' >/dev/null 2>&1"

# From Změna adresáře (or from the window itself) Tab reaches Start.
keys "$MAIN" Tab Return
MESSAGE=$(wait_window "Brozavil k ViD2: Star Trail" 300)
check "completion message appears" test -n "$MESSAGE"
sleep 0.5
[ -n "$MESSAGE" ] && keys "$MESSAGE" Return
sleep 1
check "message confirmed by Enter" bash -c "! xdotool search --name '^Brozavil k ViD2: Star Trail\$' >/dev/null 2>&1"
shot keys-2-done
check "installed into the game folder the keys chose" cmp -s "$OUT/package/alone/svitek.txt" "$GAME/svitek.txt"
check "archive rewritten" bash -c "! cmp -s '$BEFORE' '$GAME/data/star.dat'"

# Start is disabled: Zavřít has the focus, and Enter presses it.
keys "$MAIN" Return
for _ in $(seq 1 50); do kill -0 "$APP" 2>/dev/null || break; sleep 0.2; done
check "Enter on Zavřít ends the program" bash -c "! kill -0 $APP 2>/dev/null"
kill "$APP" 2>/dev/null
finish
