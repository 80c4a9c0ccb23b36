# The Windows window tests' shared steps, sourced after wine-lib.sh and
# wine_begin: the demo game under a folder name with Czech letters, the
# window program in its package, screenshots and waiting for a window.

# window_demo EXE DEMO_EXE: sets OUT (the demo) and GAME (the game folder),
# keeps the old archive as $WORK/star.dat.before, puts EXE into the package.
window_demo() {
  OUT=$WORK/out
  cp "$2" "$WORK/star-cz-demo.exe"
  chown "$WINE_UID:$WINE_GID" "$WORK/star-cz-demo.exe"
  as_wine_user mkdir -p "$OUT"
  wine_run "$WORK/star-cz-demo.exe" "$(winpath "$OUT")" >/dev/null || return 1
  GAME="$OUT/Hry/Hvězdná stezka"
  as_wine_user mkdir -p "$OUT/Hry"
  as_wine_user mv "$OUT/game" "$GAME"
  cp "$GAME/data/star.dat" "$WORK/star.dat.before"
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
