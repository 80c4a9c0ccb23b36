#!/usr/bin/env bash
# End-to-end run of the real star-cz window with real clicks (run it under
# scripts/with-xvfb): picks the game folder in the folder dialog, presses
# Start, waits for the completion message, checks the game folder.
#   e2e_window.sh STAR_CZ FIXTURE_TOOL SCREENS_DIR
set -euo pipefail

star_cz=$1 fixture=$2 screens=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lsan-options.sh"
mkdir -p "$screens"
rm -f "$screens"/[0-9]-*.png

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "e2e_window: $*" >&2; [ -f "$work/out" ] && cat "$work/out" >&2; exit 1; }

# The package holds the program itself: its folder is InstallerDir.
"$fixture" "$work/package" "$work/game" large
cp "$star_cz" "$work/package/star-cz"
shipped="$(cd "$work/package/data" && find . | sort)"

. "$here/x11-lib.sh"
shot() { import -window root "$screens/$1.png"; }

# Started in the work folder: the folder dialog opens there.
(cd "$work" && exec ./package/star-cz >"$work/out" 2>&1) &
pid=$!

main=$(wait_window "Brozavil do ViD2" 20) || fail "the main window did not open"
sleep 0.5
shot 1-ready

click "$main" 109 92  # Změna adresáře
dialog=$(wait_window "Vyberte" 10) || fail "the folder dialog did not open"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key Escape
gone_window "Vyberte" 10 || fail "Esc did not close the folder dialog"
click "$main" 109 92
dialog=$(wait_window "Vyberte" 10) || fail "the folder dialog did not open again"
sleep 0.3
# The list holds the chain "/" ... work folder, then "game" and "package".
depth=$(awk -F/ '{print NF}' <<<"$work")
line=$((depth + 1))
click "$dialog" 48 $((20 + 40 + 2 + (line - 1) * 16 + 8)) 2  # double-click "game" (below the title line)
shot 2-folder-dialog
click "$dialog" 36 248  # OK
gone_window "Vyberte" 10 || fail "the folder dialog did not close on OK"
sleep 0.3
shot 3-ready-game-folder

# The run takes a moment only: frames are taken from the click on, and the
# first one shows the window running.
(n=0; while [ ! -e "$work/stop" ]; do import -window root "$work/frame-$((n++)).png"; done) &
frames=$!
xdotool mousemove --window "$main" 205 92 click 1  # Start
box=$(wait_window "Brozavil k ViD2" 240) || fail "no completion message"
touch "$work/stop"
wait "$frames"
cp "$work/frame-0.png" "$screens/4-running.png"
xdotool mousemove 0 0
sleep 0.5
shot 5-done-message
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
gone_window "Brozavil k ViD2" 10 || fail "the message did not close on Enter"
sleep 0.3
shot 6-done

click "$main" 301 92  # Zavřít
ended_by "$pid" "Zavřít"
pid=""

"$fixture" --check "$work/game" large || fail "the game folder is not installed"
[ "$(cd "$work/package/data" && find . | sort)" = "$shipped" ] || fail "the package's data folder is not as shipped"
echo "e2e_window: installed by clicks; screenshots in $screens"
