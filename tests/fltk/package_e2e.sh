#!/usr/bin/env bash
# The Linux package as a player uses it (run under scripts/with-xvfb): the
# tar.gz unpacked, its star-cz run on copies of the demo game, reached three
# ways: named on the command line, dropped from a "file manager", and picked
# in the folder dialog from the home entry through hidden folders. Each game
# must end as the package's own star-cz-cli leaves a copy.
#   package_e2e.sh PACKAGE.tar.gz DEMO_TOOL DRAG_SOURCE SCREENS_DIR
set -euo pipefail

package=$1 demo=$2 drag_source=$3 screens=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lsan-options.sh"
mkdir -p "$screens"
rm -f "$screens"/package-*.png

# Under /tmp, so that the chains in the folder dialog stay short.
work=$(mktemp -d /tmp/starcz-package.XXXXXX)
pids=()
runs=0
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package_e2e: $*" >&2
  [ -s "$work/star-cz.out" ] && cat "$work/star-cz.out" >&2
  exit 1
}
shot() { import -window root "$screens/package-$1.png"; }

# Each install from a package unpacked afresh: a run empties its data folder.
unpack() {  # FOLDER -> sets pkg
  mkdir -p "$1"
  tar -xzf "$package" -C "$1"
  pkg=$1/star-cz
  local f
  for f in star-cz star-cz-cli; do [ -x "$pkg/$f" ] || fail "$f is not an executable in the package"; done
  [ -f "$pkg/alone/star.txt" ] && [ -n "$(ls "$pkg/data")" ] || fail "the package has no data/ or alone/"
}

"$demo" "$work/demo" >/dev/null
cp -r "$work/demo/game" "$work/reference"
unpack "$work/unpacked-cli"
"$pkg/star-cz-cli" "$work/reference" >"$work/cli.out" || fail "star-cz-cli failed: $(cat "$work/cli.out")"
new_game() { mkdir -p "$(dirname "$1")" && cp -r "$work/demo/game" "$1"; }
same_as_reference() {  # GAME WHAT
  diff -rq "$work/reference" "$1" >&2 || fail "$2: the game differs from the console install"
}

. "$here/x11-lib.sh"
start_window() {  # CWD [ARGS...] -> sets pkg, app and main
  local cwd=$1
  shift
  unpack "$work/unpacked-$((++runs))"
  (cd "$cwd" && exec "$pkg/star-cz" "$@" >>"$work/star-cz.out" 2>&1) &
  app=$!
  pids+=("$app")
  main=$(wait_window "Brozavil do ViD2" 20) || fail "the main window did not open"
  sleep 0.5
}
# Start, the completion message confirmed with Enter, Zavřít, the program's end.
install_and_close() {  # WHAT
  click "$main" 205 92
  local box
  box=$(wait_window "Brozavil k ViD2" 120) || fail "$1: no completion message"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  gone_window "Brozavil k ViD2" 10 || fail "$1: the message did not close"
  sleep 0.3
  click "$main" 301 92
  ended_by "$app" "$1: Zavřít"
}
uri_escaped() {  # PATH -> its file:// URI, every byte but letters, digits and "/._-" escaped
  local hex out="file://"
  for hex in $(printf '%s' "$1" | od -An -v -tx1); do
    case $hex in
      2[def] | 3[0-9] | 4[1-9a-f] | 5[0-9a] | 5f | 6[1-9a-f] | 7[0-9a]) out+=$(printf "\\x$hex") ;;
      *) out+="%${hex^^}" ;;
    esac
  done
  printf '%s' "$out"
}

# 1. star-cz GAMEDIR: ready for Start at once.
game="$work/from the command line"
new_game "$game"
start_window "$work" "$game"
shot 1-command-line
install_and_close "command line"
same_as_reference "$game" "command line"

# 2. A file of the game dropped onto the window: its folder becomes the game folder.
game="$work/Hry/Hvězdná stezka"
new_game "$game"
start_window "$work"
"$drag_source" "# a file manager's list
$(uri_escaped "$game/star.exe")
" &
pids+=($!)
source=$(wait_window "starcz-drag-source" 10) || fail "the drag source did not open"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$source" 60 30 sleep 0.2 mousedown 1 sleep 0.2
for i in $(seq 1 10); do
  xdotool mousemove $((60 + (X + 100 - 60) * i / 10)) $((30 + (Y + 40 - 30) * i / 10)) sleep 0.1
done
xdotool sleep 0.3 mouseup 1 sleep 0.8
shot 2-after-drop
install_and_close "drop"
same_as_reference "$game" "drop"

# 3. The dialog: the home entry of the drive selector, then hidden folders.
export HOME=$work/h
game=$HOME/.wine/drive_c/STAR
new_game "$game"
start_window "$work"
click "$main" 109 92  # Změna adresáře
dialog=$(wait_window "Vyberte" 10) || fail "the folder dialog did not open"
sleep 0.3
xdotool mousemove --window "$dialog" 80 37 click 1  # the drive selector opens (below the title line)
sleep 0.5
shot 3-drive-selector
xdotool key Down Return  # the entry after "/": the home folder
sleep 0.5
# The list: the chain "/" ... h, then h's hidden folders (FLTK keeps its
# settings in .fltk) in the dialog's order; .wine among them.
chain=$(awk -F/ '{print NF}' <<<"$HOME")
at=$(find "$HOME" -mindepth 1 -maxdepth 1 -type d -name '.*' -printf '%f\n' | LC_ALL=C sort -f | grep -nx '.wine' | cut -d: -f1)
item() { click "$dialog" 48 $((20 + 40 + 2 + ($1 - 1) * 16 + 8)) 2; }
item $((chain + at))  # .wine; entered, it follows h in the chain, and its own subfolders follow it
item $((chain + 2))   # drive_c
item $((chain + 3))   # STAR
shot 4-hidden-folders
click "$dialog" 36 248        # OK
gone_window "Vyberte" 10 || fail "the folder dialog did not close on OK"
install_and_close "folder dialog"
same_as_reference "$game" "folder dialog"

mkdir "$work/pristine"
tar -xzf "$package" -C "$work/pristine"
diff -r "$work/pristine/star-cz/data" "$pkg/data" >&2 || fail "the package's data folder is not as it was unpacked"
echo "package_e2e: three installs from the unpacked package; screenshots in $screens"
