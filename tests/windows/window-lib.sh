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

# answer NAME GAME SHOT... -- ANSWER...: window-driver.exe (copied to
# $WORK/bin) presses Start in the package's star-cz.exe on GAME and answers
# each box in turn (enter, yes, no), a screenshot of each box meanwhile
# (SHOT, in order; NAME-N where none is given). Its report in
# $WORK/NAME.log.txt, its exit status in DRIVER_STATUS.
answer() {
  local name=$1 game=$2 shots=() n=0 log=$WORK/$1.log holds=$WORK/holds
  shift 2
  while [ "$1" != -- ]; do shots+=("$1"); shift; done
  shift
  as_wine_user mkdir -p "$holds"
  as_wine_user rm -f "$holds"/go-*
  : >"$log"
  chmod 666 "$log"
  wine_run "$WORK/bin/window-driver.exe" answer "$(winpath "$OUT/package/star-cz.exe")" \
    "$(winpath "$game")\\" "$(winpath "$holds")" "$@" >"$log" 2>&1 &
  local driver=$!
  while kill -0 "$driver" 2>/dev/null; do
    if grep -q "^holding $((n + 1))" "$log"; then
      n=$((n + 1))
      shot "${shots[$((n - 1))]:-$name-$n}"
      as_wine_user touch "$holds/go-$n"
    fi
    sleep 0.2
  done
  wait "$driver"
  DRIVER_STATUS=$?
  tr -d '\r' <"$log" >"$log.txt"
  cat "$log.txt"
}
# said NAME LINE: the driver's report on NAME holds LINE.
said() { grep -qxF -- "$2" "$WORK/$1.log.txt" || { echo "  $1: missing [$2]" >&2; return 1; }; }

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
