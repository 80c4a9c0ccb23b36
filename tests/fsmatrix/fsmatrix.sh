#!/usr/bin/env bash
# fsmatrix.sh TYPE CLI DEMO SUMMARY: the player cases with the game and the
# package on a file system of TYPE (ext4 xfs btrfs tmpfs overlay bindfs ntfs
# exfat vfat), made and mounted here in a private mount namespace, so that
# nothing stays mounted. Each row prints its result; the last line, also
# written to SUMMARY, says how many rows ran and passed, or why the type was
# skipped (exit status 77).
set -uo pipefail
type=$1 cli=$2 demo=$3 summary=$4

skip() {
  echo "fsmatrix $type: skipped: $*"
  echo "$type: skipped: $*" >"$summary"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root to make and mount file systems"
unshare -m --propagation private true 2>/dev/null || skip "needs unshare -m for a private mount namespace"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$demo" "$work/demo" >/dev/null || { echo "fsmatrix $type: the demo failed" >&2; exit 1; }
# The demo's package lists its game's version: every row runs the look
# before writing, and a complete install keeps what a restore needs.
cp "$cli" "$work/demo/package/star-cz-cli"
printf "the player's saved game" >"$work/demo/game/data/SAVE1.GAM"
cp -r "$work/demo" "$work/reference"
"$work/reference/package/star-cz-cli" "$work/reference/game/" >/dev/null ||
  { echo "fsmatrix $type: the reference install failed" >&2; exit 1; }

export TYPE=$type WORK=$work SUMMARY=$summary
unshare -m --propagation private bash -uo pipefail "$(dirname "$0")/fsmatrix_rows.sh"
