#!/usr/bin/env bash
# End-to-end run of the real star-cz window by keyboard alone, on a HiDPI
# display (Xft.dpi 192; run it under scripts/with-xvfb): Tab to "Změna
# adresáře", the folder dialog by arrow keys and Enter, Start, Enter on the
# completion message, Enter on Zavřít. Checks the doubled geometry too.
#   e2e_keyboard.sh STAR_CZ FIXTURE_TOOL SCREENS_DIR
set -euo pipefail

star_cz=$1 fixture=$2 screens=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lsan-options.sh"
mkdir -p "$screens"

work=$(mktemp -d)
pid="" spy=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$spy" ] && kill "$spy" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "e2e_keyboard: $*" >&2; [ -f "$work/out" ] && cat "$work/out" >&2; exit 1; }

"$star_cz" --version | grep -q '^star-cz [0-9]' || fail "star-cz --version"
"$fixture" "$work/package" "$work/game" small
cp "$star_cz" "$work/package/star-cz"

# A client that stays connected keeps the server from resetting, and with it the setting.
xprop -root -spy >/dev/null 2>&1 &
spy=$!
sleep 0.3
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192
"

. "$here/x11-lib.sh"
keys() {  # WINDOW KEY...
  local w=$1
  shift
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.3
  done
}
size_of() { xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'; }

(cd "$work" && exec ./package/star-cz >"$work/out" 2>&1) &
pid=$!
main=$(wait_window "Brozavil do ViD2" 20) || fail "the main window did not open"
sleep 0.5
[ "$(size_of "$main")" = 748x226 ] || fail "the main window is $(size_of "$main"), not 748x226 at 192 DPI"

# Start has the focus: Tab, Tab to "Změna adresáře".
keys "$main" Tab Tab Return
dialog=$(wait_window "Vyberte" 10) || fail "Enter on Změna adresáře did not open the folder dialog"
[ "$(size_of "$dialog")" = 328x538 ] || fail "the folder dialog is $(size_of "$dialog"), not 328x538 (its title line included)"
# The list shows the work folder highlighted, then its subfolders game and package.
keys "$dialog" Tab Down Return
import -window root "$screens/keyboard-1-dialog-in-game.png"
gone_window "Vyberte" 1 && fail "Enter on a folder closed the dialog"
# Backspace goes up again, Down and Enter come back; Enter on the current folder is OK.
keys "$dialog" BackSpace Down Return Return
gone_window "Vyberte" 10 || fail "Enter on the current folder did not close the dialog"
sleep 0.3

# The focus stayed on "Změna adresáře": Tab to Start.
keys "$main" Tab Return
box=$(wait_window "Brozavil k ViD2" 240) || fail "no completion message"
sleep 0.5
import -window root "$screens/keyboard-2-done.png"
keys "$box" Return
gone_window "Brozavil k ViD2" 10 || fail "the message did not close on Enter"
sleep 0.3
# Start is disabled now; Zavřít has the focus, and Enter presses it.
keys "$main" Return
ended_by "$pid" "Enter on Zavřít"
pid=""
"$fixture" --check "$work/game" small || fail "the game folder is not installed"
echo "e2e_keyboard: installed by keys alone at 192 DPI"
