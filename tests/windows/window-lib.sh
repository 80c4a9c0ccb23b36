# The Windows window tests' shared steps, sourced after wine-lib.sh: the
# start (a Wine prefix and an X server of the test's own), the demo game
# under a folder name with Czech letters, the window program in its package,
# screenshots and waiting for a window.

# window_begin NAME EXE DEMO_EXE SCREENS_DIR: sets EXE, DEMO and SCREENS.
window_begin() {
  EXE=$2 DEMO=$3 SCREENS=$4
  mkdir -p "$SCREENS"
  wine_begin "$1"
  start_xvfb || exit 1
  export DISPLAY=$WINE_DISPLAY
}

# window_demo EXE DEMO_EXE [NAME]: sets OUT (the demo, $WORK/NAME, default
# out), GAME (the game folder) and BEFORE (a copy of its old archive), puts
# EXE into the package.
window_demo() {
  OUT=$WORK/${3:-out}
  cp "$2" "$WORK/star-cz-demo.exe"
  chown "$WINE_UID:$WINE_GID" "$WORK/star-cz-demo.exe"
  as_wine_user mkdir -p "$OUT"
  wine_run "$WORK/star-cz-demo.exe" "$(winpath "$OUT")" >/dev/null || return 1
  GAME="$OUT/Hry/Hvězdná stezka"
  as_wine_user mkdir -p "$OUT/Hry"
  as_wine_user mv "$OUT/game" "$GAME"
  BEFORE=$WORK/star.dat.before.${3:-out}
  cp "$GAME/data/star.dat" "$BEFORE"
  cp "$1" "$OUT/package/star-cz.exe"
  chown "$WINE_UID:$WINE_GID" "$OUT/package/star-cz.exe"
}

shot() { import -window root "$SCREENS/$1.png"; }

# Waits for a top-level window whose title is exactly $1 ($2 tries of 0.2 s,
# default 100); prints its id.
wait_window() {
  local id
  for _ in $(seq 1 "${2:-100}"); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
