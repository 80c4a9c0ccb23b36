#!/usr/bin/env bash
# Two installers on one game under Wine: race.sh CLI_EXE DEMO_EXE TRIALS.
# From one package, from two copies of one package, and from two packages
# with other translations. Forced: the first is stopped in its rebuild,
# holding the game's lock, and the second runs meanwhile: it stops with "I/O
# error 32." having changed nothing, and the first then finishes. TRIALS
# more start both at once: one finishes and the other is refused, or both
# finish one after the other. The game ends with the archive of the runs
# that finished, in their order, and nothing left beside it.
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
# The line below the code's names the game's lock, not the package's.
game_lock_named() { tr -d '\r' <"$1.err" | sed 1d | grep -q '^Na této hře právě běží jiná instalace'; }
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
finished() {  # finished STATUS LOG: ended "Hotovo"
  [ "$1" -eq 0 ] && tr -d '\r' <"$2.out" | grep -qx Hotovo
}
not_finished() { ! tr -d '\r' <"$1.out" | grep -qx Hotovo; }
# The Unix process of a Windows one: its command line starts with the exe's path.
unix_process() { pgrep -f -- "^${1//./\\.} " | head -n 1; }
stopped() {  # stopped PID: waits until the process has stopped; false once it has ended
  local stat state
  while read -r stat <"/proc/$1/stat"; do
    state=${stat##*) }
    case ${state%% *} in
      T | t) return 0 ;;
      Z | X) return 1 ;;
    esac
    sleep 0.01
  done 2>/dev/null
  return 1
}
snapshot() {  # snapshot FOLDER...: each file's digest, then every other entry
  find "$@" -type f -exec sha256sum {} + | sort
  find "$@" ! -type f | sort
}

# forced MODE NAME ORDER: a trial whose first run (from the first package, or
# with ORDER 21 from the second) is stopped by SIGSTOP to its Unix process
# once it prints the rebuild's status: by then it holds the game's lock.
# Status 2 when it ended before it could be stopped: that proves nothing.
forced() {
  local mode=$1 name=$2 order=$3 first second log=$WORK/$2 out line pid="" held=false before a sa sb expected
  demo "$name"
  first=$WORK/$name/package
  second=$first
  if [ "$mode" != one-package ]; then
    as_wine_user cp -r "$first" "$WORK/$name/package2"
    second=$WORK/$name/package2
  fi
  [ "$mode" = two-packages ] && other_translation "$second"
  [ "$order" = 21 ] && { first=$second second=$WORK/$name/package; }
  mkfifo "$log/a.fifo"
  (cd "$first" && wine_run "$first/star-cz-cli.exe" "$(winpath "$log/game")\\" >"$log/a.fifo" 2>"$log/a.err") &
  a=$!
  exec {out}<"$log/a.fifo"
  : >"$log/a.out"
  while IFS= read -r -u "$out" line; do
    printf '%s\n' "$line" >>"$log/a.out"
    [ -n "$pid" ] || pid=$(unix_process "$first/star-cz-cli.exe")
    [ "${line%$'\r'}" = "Skládám nový soubor..." ] && break
  done
  if [ "${line%$'\r'}" != "Skládám nový soubor..." ] || [ -z "$pid" ]; then
    cat <&"$out" >>"$log/a.out"
    exec {out}<&-
    wait "$a"
    check "$name: the first run rebuilds, its process found" false
    return 1
  fi
  kill -STOP "$pid"
  if stopped "$pid"; then
    # What it printed before it stopped: past "Hotovo" it may have let the lock go.
    while IFS= read -r -t 0.2 -u "$out" line; do printf '%s\n' "$line" >>"$log/a.out"; done
    not_finished "$log/a" && held=true
  fi
  if ! $held; then
    kill -CONT "$pid" 2>/dev/null
    cat <&"$out" >>"$log/a.out"
    exec {out}<&-
    wait "$a"
    return 2
  fi
  before=$(snapshot "$log/game" "$first" "$second")
  (cd "$second" && wine_run "$second/star-cz-cli.exe" "$(winpath "$log/game")\\" >"$log/b.out" 2>"$log/b.err")
  sb=$?
  check "$name: the second refused" refused "$sb" "$log/b"
  check "$name: by the game's lock" game_lock_named "$log/b"
  check "$name: the second did not finish" not_finished "$log/b"
  check "$name: the refused run changed nothing" test "$(snapshot "$log/game" "$first" "$second")" = "$before"
  kill -CONT "$pid"
  cat <&"$out" >>"$log/a.out"
  exec {out}<&-
  wait "$a"
  sa=$?
  echo "$name: exit statuses $sa and $sb"
  check "$name: the first finished" finished "$sa" "$log/a"
  expected=$WORK/reference/game/data/star.dat
  [ "$mode" = two-packages ] && [ "$order" = 21 ] && expected=$WORK/second/game/data/star.dat
  check "$name: the archive of the first run" cmp -s "$expected" "$log/game/data/star.dat"
  check "$name: nothing beside it" test "$(ls "$log/game/data")" = "star.dat"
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

redone=0
for mode in one-package two-copies two-packages; do
  for order in 12 21; do
    for ((attempt = 0; ; attempt++)); do
      if [ "$attempt" -eq 5 ]; then
        check "$mode-forced-$order: the first run stopped while it held the game's lock" false
        break
      fi
      forced "$mode" "$mode-forced-$order-$attempt" "$order"
      [ $? -eq 2 ] || break
      redone=$((redone + 1))
    done
  done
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
echo "forced trials made again, the first run having ended before it stopped: $redone"
finish
