#!/usr/bin/env bash
# diskfull.sh CLI DEMO: runs the console installer with the game folder on a
# size-limited tmpfs (in a private mount namespace) that holds the game but
# not the rebuilt archive beside it: it must stop with "Disk full." before it
# writes anything (the package as shipped, the archive byte for byte as it
# was), and with room made a rerun completes. Then with the package's data
# folder on a tmpfs without room beyond its files: the install writes nothing
# there, so it completes.
set -euo pipefail
cli="$1"
demo="$2"

if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
  echo "diskfull: skipped: needs root and unshare -m for a private tmpfs mount"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$demo" "$work/demo" >/dev/null
# The plain install, of a package that lists no game versions (the look at
# the game and the keeping for a restore have tests of their own).
rm "$work/demo/package/alone/versions.txt"
cp "$cli" "$work/demo/package/star-cz-cli"

# The result of a run with room enough, to compare the reruns with.
cp -r "$work/demo" "$work/reference"
"$work/reference/package/star-cz-cli" "$work/reference/game/" >/dev/null
export WORK="$work"

unshare -m --propagation private bash -euo pipefail -c '
  fail() { echo "diskfull: $*" >&2; exit 1; }
  kib() { echo $(( ($(stat -c %s "$1") + 1023) / 1024 )); }
  check_stop() {  # $1: case, $2: folder holding game/ and package/
    local rc=0
    "$2/package/star-cz-cli" "$2/game/" >"$WORK/out" 2>"$WORK/err" || rc=$?
    [ "$rc" -eq 1 ] || fail "$1: exit status $rc, expected 1"
    [ "$(head -n 1 "$WORK/err")" = "Disk full." ] || fail "$1: stderr \"$(cat "$WORK/err")\""
    cmp -s "$2/game/data/star.dat" "$WORK/demo/game/data/star.dat" || fail "$1: the archive changed"
    [ "$(ls -A "$2/game/data")" = "star.dat" ] || fail "$1: left in game/data: $(ls -A "$2/game/data")"
    cmp -s "$2/game/star.exe" "$WORK/demo/game/star.exe" || fail "$1: star.exe changed"
    [ "$(ls -A "$2/package/data")" = "$(ls -A "$WORK/demo/package/data")" ] ||
      fail "$1: the run wrote into the package: $(ls -A "$2/package/data" | head -n 5)"
    echo "diskfull: $1: stopped with \"Disk full.\" in \"$(tail -n 1 "$WORK/out")\", archive intact"
  }
  check_rerun() {
    "$2/package/star-cz-cli" "$2/game/" >"$WORK/out" 2>"$WORK/err" || fail "$1 rerun: $(cat "$WORK/err")"
    grep -qx "Hotovo" "$WORK/out" || fail "$1 rerun: no Hotovo"
    cmp -s "$2/game/data/star.dat" "$WORK/reference/game/data/star.dat" || fail "$1 rerun: archive differs"
    cmp -s "$2/game/star.exe" "$WORK/reference/game/star.exe" || fail "$1 rerun: star.exe differs"
    echo "diskfull: $1: rerun with room completed"
  }

  # 1. The game folder holds the game and a little more, not a second archive.
  size=$(( $(kib "$WORK/demo/game/data/star.dat") + $(kib "$WORK/demo/game/star.exe") + 64 ))
  mkdir -p "$WORK/case1/game"
  cp -r "$WORK/demo/package" "$WORK/case1/package"
  mount -t tmpfs -o size=${size}k tmpfs "$WORK/case1/game"
  cp -r "$WORK/demo/game/." "$WORK/case1/game/"
  check_stop "game folder full during the rebuild" "$WORK/case1"
  mount -o remount,size=$(( size * 3 ))k "$WORK/case1/game"
  check_rerun "game folder full during the rebuild" "$WORK/case1"

  # 2. The package data folder has no room beyond its files: nothing is written
  # there. (Not read-only: the shipped files are opened for reading and writing.)
  mkdir -p "$WORK/case2"
  cp -r "$WORK/demo/game" "$WORK/case2/game"
  cp -r "$WORK/demo/package" "$WORK/case2/package"
  rm -rf "$WORK/case2/package/data"
  mkdir "$WORK/case2/package/data"
  size=64
  for f in "$WORK/demo/package/data/"*; do size=$(( size + $(kib "$f") + 4 )); done
  mount -t tmpfs -o size=${size}k tmpfs "$WORK/case2/package/data"
  cp "$WORK/demo/package/data/"* "$WORK/case2/package/data/"
  check_rerun "package data folder full" "$WORK/case2"
  diff -r "$WORK/case2/package/data" "$WORK/demo/package/data" >/dev/null ||
    fail "package data folder full: the package changed"
'
echo "diskfull: passed"
