#!/usr/bin/env bash
# Two installers at once under Wine: race.sh CLI_EXE DEMO_EXE TRIALS.
# From one package, from two copies of one package, and from two packages
# with other translations, on one game: when they overlap, one finishes and
# the other stops with "I/O error 32."; when they do not, both finish. The
# game ends with the archive of the runs that finished, in their order, and
# nothing left beside it.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
CLI=$1
DEMO=$2
TRIALS=${3:-5}
wine_begin race
wine_copy "$DEMO" "$WORK"

demo() {  # demo NAME: a demo game and package with the installer in it
  wine_run "$WORK/star-cz-demo.exe" "$(winpath "$WORK/$1")" >/dev/null
  # Two packages' runs on one game, as before any list of game versions: with
  # the demo's list the second package would refuse the first's translation.
  as_wine_user rm "$WORK/$1/package/alone/versions.txt"
  wine_copy "$CLI" "$WORK/$1/package"
}
install_bg() {  # install_bg PACKAGE GAME LOG: in the background
  (cd "$1" && wine_run "$1/star-cz-cli.exe" "$(winpath "$2")\\" >"$3.out" 2>"$3.err") &
}
refused() {  # refused STATUS LOG: stopped with the sharing violation
  [ "$1" -eq 1 ] && [ "$(tr -d '\r' <"$2.err" | head -n 1)" = "I/O error 32." ]
}
done_or_refused() {  # done_or_refused SA SB A B: both done, or exactly one done and one refused
  { [ "$1" -eq 0 ] && [ "$2" -eq 0 ]; } || { [ "$1" -eq 0 ] && refused "$2" "$4"; } ||
    { [ "$2" -eq 0 ] && refused "$1" "$3"; }
}
other_translation() {  # other_translation PACKAGE: one translation otherwise, the last one left out
  local data=$1/data first last
  first=$(LC_ALL=C ls "$data" | grep -vx DUMMY | head -n 1)
  last=$(LC_ALL=C ls "$data" | grep -vx DUMMY | tail -n 1)
  printf 'the second translation of %s' "$first" | as_wine_user tee "$data/$first" >/dev/null
  rm -f "$data/$last"
}
install_here() {  # install_here PACKAGE GAME: in the foreground
  (cd "$1" && wine_run "$1/star-cz-cli.exe" "$(winpath "$2")\\" >/dev/null 2>&1)
}

demo reference
install_here "$WORK/reference/package" "$WORK/reference/game"
check "reference install" test -s "$WORK/reference/game/data/star.dat"
# The second package alone, and after the first one.
for ref in second first-then-second; do
  demo "$ref"
  as_wine_user cp -r "$WORK/$ref/package" "$WORK/$ref/package2"
  other_translation "$WORK/$ref/package2"
  [ "$ref" = second ] || install_here "$WORK/$ref/package" "$WORK/$ref/game"
  install_here "$WORK/$ref/package2" "$WORK/$ref/game"
done
check "the two orders differ" test "$(cmp -s "$WORK/first-then-second/game/data/star.dat" \
  "$WORK/reference/game/data/star.dat"; echo $?)" -ne 0

for mode in one-package two-copies two-packages; do
  for ((t = 0; t < TRIALS; t++)); do
    name=$mode-$t
    demo "$name"
    second=$WORK/$name/package
    if [ "$mode" != one-package ]; then
      as_wine_user cp -r "$WORK/$name/package" "$WORK/$name/package2"
      second=$WORK/$name/package2
    fi
    [ "$mode" = two-packages ] && other_translation "$second"
    install_bg "$WORK/$name/package" "$WORK/$name/game" "$WORK/$name/a"
    a=$!
    install_bg "$second" "$WORK/$name/game" "$WORK/$name/b"
    b=$!
    wait "$a"; sa=$?
    wait "$b"; sb=$?
    echo "$name: exit statuses $sa and $sb"
    check "$name: both done, or one done and one refused" done_or_refused "$sa" "$sb" "$WORK/$name/a" "$WORK/$name/b"
    expected=$WORK/reference/game/data/star.dat
    if [ "$mode" = two-packages ]; then
      # Second alone; both: the first then the second (the other order is the first's alone).
      [ "$sa" -ne 0 ] && expected=$WORK/second/game/data/star.dat
      if [ "$sa" -eq 0 ] && [ "$sb" -eq 0 ] &&
        cmp -s "$WORK/first-then-second/game/data/star.dat" "$WORK/$name/game/data/star.dat"; then
        expected=$WORK/first-then-second/game/data/star.dat
      fi
    fi
    check "$name: the archive of the runs that finished" cmp -s "$expected" "$WORK/$name/game/data/star.dat"
    check "$name: nothing beside it" test "$(ls "$WORK/$name/game/data")" = "star.dat"
  done
done
finish
