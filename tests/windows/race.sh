#!/usr/bin/env bash
# Two installers at once under Wine: race.sh CLI_EXE DEMO_EXE TRIALS.
# From one package, and from two packages on one game: each run finishes
# or stops with "I/O error 32.", one of them finishes, and the game ends
# with the complete translated archive and nothing left beside it.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
CLI=$1
DEMO=$2
TRIALS=${3:-5}
wine_begin race
wine_copy "$DEMO" "$WORK"

demo() {  # demo NAME: a demo game and package with the installer in it
  wine_run "$WORK/star-cz-demo.exe" "$(winpath "$WORK/$1")" >/dev/null
  wine_copy "$CLI" "$WORK/$1/package"
}
install_bg() {  # install_bg PACKAGE GAME LOG: in the background
  (cd "$1" && wine_run "$1/star-cz-cli.exe" "$(winpath "$2")\\" >"$3.out" 2>"$3.err") &
}
ended_well() {  # ended_well STATUS LOG: done, or refused with the sharing violation
  [ "$1" -eq 0 ] || { [ "$1" -eq 1 ] && [ "$(tr -d '\r' <"$2.err")" = "I/O error 32." ]; }
}

demo reference
(cd "$WORK/reference/package" && wine_run "$WORK/reference/package/star-cz-cli.exe" \
  "$(winpath "$WORK/reference/game")\\" >/dev/null 2>&1)
check "reference install" test -s "$WORK/reference/game/data/star.dat"

for mode in one-package two-packages; do
  for ((t = 0; t < TRIALS; t++)); do
    name=$mode-$t
    demo "$name"
    second=$WORK/$name/package
    if [ "$mode" = two-packages ]; then
      as_wine_user cp -r "$WORK/$name/package" "$WORK/$name/package2"
      second=$WORK/$name/package2
    fi
    install_bg "$WORK/$name/package" "$WORK/$name/game" "$WORK/$name/a"
    a=$!
    install_bg "$second" "$WORK/$name/game" "$WORK/$name/b"
    b=$!
    wait "$a"; sa=$?
    wait "$b"; sb=$?
    echo "$name: exit statuses $sa and $sb"
    check "$name: first run done or refused" ended_well "$sa" "$WORK/$name/a"
    check "$name: second run done or refused" ended_well "$sb" "$WORK/$name/b"
    check "$name: one run done" test "$sa" -eq 0 -o "$sb" -eq 0
    check "$name: the translated archive" cmp -s "$WORK/reference/game/data/star.dat" "$WORK/$name/game/data/star.dat"
    check "$name: nothing beside it" test "$(ls "$WORK/$name/game/data")" = "star.dat"
  done
done
finish
