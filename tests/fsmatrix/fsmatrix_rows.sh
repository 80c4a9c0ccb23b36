#!/usr/bin/env bash
# The rows of fsmatrix.sh, run in its private mount namespace: TYPE, WORK
# (the demo and its reference install) and SUMMARY come from there.
set -uo pipefail
mnt=$WORK/mnt
mkdir -p "$mnt"
mounts=()  # unmounted in reverse order at the end, whatever happens
loops=()
cleanup() {
  cd /
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"; done
  for loop in "${loops[@]}"; do losetup -d "$loop" 2>/dev/null; done
}
trap cleanup EXIT

skip() {
  echo "fsmatrix $TYPE: skipped: $*"
  echo "$TYPE: skipped: $*" >"$SUMMARY"
  exit 77
}
# Runs a mount command; a refusal skips the type with the command's words.
mount_or_skip() {  # WHY COMMAND...
  local why=$1 out
  shift
  out=$("$@" 2>&1) || skip "$why: $(echo "$out" | head -n 1)"
  mounts+=("$mnt")
}
image() {  # SIZE: a sparse image file
  truncate -s "$1" "$WORK/image"
}
have() { command -v "$1" >/dev/null || skip "$1 is not installed (scripts/install-deps installs it)"; }

case $TYPE in
  ext4) have mkfs.ext4; image 64M; mkfs.ext4 -q -F -m 0 "$WORK/image"  # no blocks kept for root, who runs the tests
        mount_or_skip "the kernel will not mount ext4" mount -o loop "$WORK/image" "$mnt" ;;
  xfs) have mkfs.xfs; image 320M; mkfs.xfs -q -f "$WORK/image"  # 300 MB is the least xfs takes
       mount_or_skip "the kernel will not mount xfs" mount -o loop "$WORK/image" "$mnt" ;;
  btrfs) have mkfs.btrfs; image 160M; mkfs.btrfs -q -f "$WORK/image" >/dev/null
         mount_or_skip "the kernel will not mount btrfs" mount -o loop "$WORK/image" "$mnt" ;;
  tmpfs) mount_or_skip "tmpfs cannot be mounted" mount -t tmpfs -o size=64m tmpfs "$mnt" ;;
  overlay)
    # The game and the package lie in the lower layer: the runs copy them up.
    mkdir -p "$WORK/layers"
    mount -t tmpfs -o size=64m tmpfs "$WORK/layers" || skip "tmpfs cannot be mounted"
    mounts+=("$WORK/layers")
    mkdir -p "$WORK/layers/lower" "$WORK/layers/upper" "$WORK/layers/work"
    cp -r "$WORK/demo" "$WORK/layers/lower/demo"
    mount_or_skip "the kernel will not mount overlay" mount -t overlay overlay \
      -o "lowerdir=$WORK/layers/lower,upperdir=$WORK/layers/upper,workdir=$WORK/layers/work" "$mnt" ;;
  bindfs) have bindfs; mkdir -p "$WORK/source"
          mount -t tmpfs -o size=64m tmpfs "$WORK/source" || skip "tmpfs cannot be mounted"
          mounts+=("$WORK/source")
          mount_or_skip "bindfs will not mount (FUSE)" bindfs "$WORK/source" "$mnt" ;;
  ntfs) have mkntfs; have ntfs-3g; image 64M; mkntfs -F -Q -q "$WORK/image" >/dev/null 2>&1
        mount_or_skip "ntfs-3g will not mount (FUSE)" ntfs-3g "$WORK/image" "$mnt" ;;
  exfat) have mkfs.exfat; have mount.exfat-fuse; image 64M; mkfs.exfat "$WORK/image" >/dev/null
         # exfat-fuse wants a block device.
         loop=$(losetup --find --show "$WORK/image" 2>&1) || skip "no loop device: $loop"
         loops+=("$loop")
         mount_or_skip "exfat-fuse will not mount (FUSE)" mount.exfat-fuse "$loop" "$mnt" ;;
  vfat) have mkfs.vfat; image 64M; mkfs.vfat -F 32 "$WORK/image" >/dev/null
        grep -qw vfat /proc/filesystems ||
          skip "this kernel has no vfat driver (not in /proc/filesystems, no modules to load); FAT through FUSE takes about a second per operation, too slow to serve"
        mount_or_skip "the kernel will not mount vfat" mount -o loop "$WORK/image" "$mnt" ;;
  *) echo "fsmatrix: no such type $TYPE" >&2; exit 2 ;;
esac

ran=0 passed=0 failures=""
row_failed=0
fail() { echo "fsmatrix $TYPE: $row: $*" >&2; row_failed=1; }

fresh() {  # NAME: a copy of the demo on the file system at $mnt/NAME
  rm -rf "${mnt:?}/$1"
  if [ "$TYPE" = overlay ] && [ ! -e "$mnt/demo-used" ]; then
    mv "$mnt/demo" "$mnt/$1" && touch "$mnt/demo-used"  # the first copy straight from the lower layer
  else
    cp -r "$WORK/demo" "$mnt/$1"
  fi
}
install() {  # AT [FROM]: runs the installer of FROM (default AT/package) on AT/game
  local from=${2:-$1/package}
  "$from/star-cz-cli" "$1/game/" >"$WORK/out" 2>"$WORK/err"
}
is_done() {  # AT: the game is the reference's, nothing is left in the game
  cmp -s "$1/game/data/star.dat" "$WORK/reference/game/data/star.dat" || fail "not the translated archive"
  cmp -s "$1/game/star.exe" "$WORK/reference/game/star.exe" || fail "star.exe is not the patched one"
  # What the install keeps for a restore (the demo lists its game's version).
  cmp -s "$1/game/data/.star-cz-original-star.dat" "$WORK/demo/game/data/star.dat" || fail "the old archive is not kept"
  [ -f "$1/game/.star-cz-original.txt" ] || fail "the extra files are not recorded"
  left_in_game "$1"
}
left_in_game() {  # AT: besides what an install keeps for a restore
  local names
  names=$(ls -A "$1/game/data" | grep -vx '.star-cz-original-star.dat' | tr '\n' ' ')
  [ "$names" = "SAVE1.GAM star.dat " ] || fail "the game's data folder holds: $names"
  [ "$(cat "$1/game/data/SAVE1.GAM")" = "the player's saved game" ] || fail "the saved game changed"
}
as_shipped() {  # AT
  diff -r "$1/package/data" "$WORK/demo/package/data" >/dev/null || fail "the package is not as shipped: $(diff -rq "$1/package/data" "$WORK/demo/package/data" | head -n 3 | tr '\n' ' ')"
}
old_or_new() {  # AT
  cmp -s "$1/game/data/star.dat" "$WORK/demo/game/data/star.dat" ||
    cmp -s "$1/game/data/star.dat" "$WORK/reference/game/data/star.dat" || fail "a broken archive"
}
run_row() {  # NAME FUNCTION
  row=$1 row_failed=0
  ran=$((ran + 1))
  "$2"
  if [ $row_failed -eq 0 ]; then
    passed=$((passed + 1))
    echo "fsmatrix $TYPE: $row: passed"
  else
    failures="$failures $row;"
  fi
}
skip_row() {  # NAME WHY
  echo "fsmatrix $TYPE: $1: skipped: $2"
  skipped="${skipped:-}$1 ($2); "
}

row_complete() {
  fresh complete
  install "$mnt/complete" || fail "exit $?: $(cat "$WORK/err")"
  grep -qx Hotovo "$WORK/out" || fail "no Hotovo"
  is_done "$mnt/complete"
  as_shipped "$mnt/complete"
  [ -z "$(ls -A "$mnt/complete/package/data" | grep '^\.')" ] || fail "hidden files left in the package"
}

row_into_game() {
  fresh into
  cp -r "$mnt/into/package/." "$mnt/into/game/"
  local before
  before=$(cd "$mnt/into/game/data" && ls -A | grep -vx star.dat | tr '\n' ' ')
  install "$mnt/into" "$mnt/into/game" || fail "exit $?: $(cat "$WORK/err")"
  cmp -s "$mnt/into/game/data/star.dat" "$WORK/reference/game/data/star.dat" || fail "not the translated archive"
  local after
  after=$(cd "$mnt/into/game/data" && ls -A | grep -vx 'star.dat\|.star-cz-original-star.dat' | tr '\n' ' ')
  [ "$before" = "$after" ] || fail "the game's data folder had: $before; now: $after"
}

row_twice() {
  fresh twice
  local round
  for round in first second; do
    rm -rf "$mnt/twice/game" && cp -r "$WORK/demo/game" "$mnt/twice/game"
    install "$mnt/twice" || fail "$round install: exit $?: $(cat "$WORK/err")"
    is_done "$mnt/twice"
    as_shipped "$mnt/twice"
  done
}

# Kills a run with SIGKILL once it shows STATUS, then runs it again.
killed_at() {  # NAME STATUS
  fresh "$1"
  "$mnt/$1/package/star-cz-cli" "$mnt/$1/game/" >"$WORK/out" 2>&1 &
  local pid=$!
  while kill -0 $pid 2>/dev/null && ! grep -q "$2" "$WORK/out"; do sleep 0.002; done
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  old_or_new "$mnt/$1"
  as_shipped "$mnt/$1"
  # A killed run may leave its temporary archive and the game's lock; the next run removes both.
  [ -z "$(ls -A "$mnt/$1/game/data" | grep -vx 'SAVE1.GAM\|star.dat\|star.dat.tmp\|.star-cz-lock-of-this-game\|.star-cz-original-star.dat\|.star-cz-original-star.dat.tmp')" ] ||
    fail "the killed run left in the game: $(ls -A "$mnt/$1/game/data" | tr '\n' ' ')"
  install "$mnt/$1" || fail "rerun: exit $?: $(cat "$WORK/err")"
  is_done "$mnt/$1"
  as_shipped "$mnt/$1"
}
row_killed_unpacking() { killed_at killed-unpacking "Rozkládám"; }
row_killed_rebuild() { killed_at killed-rebuild "Skládám"; }

# Two runs on one game that surely overlap: the first is stopped in its
# rebuild (it holds the game's lock), the second must stop with "I/O error
# 32." having changed nothing, the first then ends "Hotovo". A first run that
# ended before it could be stopped is made again, five times at most.
row_two_at_once() {
  local try a sa sb before
  for try in 1 2 3 4 5; do
    fresh race
    "$mnt/race/package/star-cz-cli" "$mnt/race/game/" >"$WORK/out-a" 2>&1 &
    a=$!
    while kill -0 $a 2>/dev/null && ! grep -q "Skládám" "$WORK/out-a"; do sleep 0.001; done
    kill -STOP $a 2>/dev/null || { wait $a; continue; }
    if grep -q Hotovo "$WORK/out-a"; then
      kill -CONT $a
      wait $a
      continue
    fi
    before=$(cd "$mnt/race" && find . -printf '%p %s %T@\n' | sort)
    sb=0
    "$mnt/race/package/star-cz-cli" "$mnt/race/game/" >"$WORK/out-b" 2>&1 || sb=$?
    [ "$(cd "$mnt/race" && find . -printf '%p %s %T@\n' | sort)" = "$before" ] ||
      { kill -CONT $a; wait $a; fail "the refused run changed the game or the package"; return; }
    kill -CONT $a
    sa=0
    wait $a || sa=$?
    [ $sb -eq 1 ] && grep -q "I/O error 32." "$WORK/out-b" ||
      { fail "the second run ended $sb: $(head -n 2 "$WORK/out-b" | tr '\n' ' ')"; return; }
    [ $sa -eq 0 ] || { fail "the first run ended $sa: $(tail -n 1 "$WORK/out-a")"; return; }
    is_done "$mnt/race"
    as_shipped "$mnt/race"
    return
  done
  fail "the first run ended before it could be stopped, five times"
}

# The game's file system holds the game and less than a second archive.
row_disk_full() {
  fresh full
  local size filler=$mnt/filler avail
  size=$(stat -c %s "$mnt/full/game/data/star.dat")
  avail=$(df -B1 --output=avail "$mnt" | tail -n 1)
  if [ $((avail - size / 2)) -gt 0 ]; then
    head -c $((avail - size / 2)) /dev/zero >"$filler" 2>/dev/null
  fi
  sync
  # xfs gives back what it reserved ahead only after the sync: top the filler
  # up until half an archive is left, as the system tells it.
  for _ in 1 2 3; do
    avail=$(df -B1 --output=avail "$mnt" | tail -n 1)
    [ "$avail" -gt $((size / 2 + 65536)) ] || break
    head -c $((avail - size / 2)) /dev/zero >>"$filler" 2>/dev/null
    sync
  done
  local rc=0
  install "$mnt/full" || rc=$?
  [ $rc -eq 1 ] || fail "exit $rc, expected 1: $(cat "$WORK/err")"
  # The error's own text first; the Czech lines below it name the folder and the room.
  [ "$(head -n 1 "$WORK/err")" = "Disk full." ] || fail "stderr \"$(cat "$WORK/err")\", expected \"Disk full.\" first"
  grep -q "místo" "$WORK/err" || fail "no line on the missing room: $(cat "$WORK/err")"
  cmp -s "$mnt/full/game/data/star.dat" "$WORK/demo/game/data/star.dat" || fail "the archive changed"
  left_in_game "$mnt/full"
  # Where the free space the system tells is not what a write finds (xfs and
  # btrfs round it; their kernel copy shares the blocks), the run may stop at
  # a write after it kept the old archive: then that copy is whole.
  [ ! -e "$mnt/full/game/data/.star-cz-original-star.dat" ] ||
    cmp -s "$mnt/full/game/data/.star-cz-original-star.dat" "$WORK/demo/game/data/star.dat" ||
    fail "the stopped run kept a broken copy of the old archive"
  rm -f "$filler"
  sync
  install "$mnt/full" || fail "rerun with room: exit $?: $(cat "$WORK/err")"
  is_done "$mnt/full"
}

# Case-blind file systems: a translation named in another case than its
# entry, and the archive as DATA\STAR.DAT.
row_names_in_other_case() {
  fresh case
  local translated
  translated=$(cd "$mnt/case/package/data" && ls | grep -vx DUMMY | head -n 1)
  mv "$mnt/case/package/data/$translated" "$mnt/case/package/data/x" &&
    mv "$mnt/case/package/data/x" "$mnt/case/package/data/${translated,,}"
  install "$mnt/case" || fail "exit $?: $(cat "$WORK/err")"
  is_done "$mnt/case"
  [ -f "$mnt/case/package/data/${translated,,}" ] || fail "the translation lost its name"
}
row_archive_in_upper_case() {
  fresh upper
  mv "$mnt/upper/game/data" "$mnt/upper/game/x" && mv "$mnt/upper/game/x" "$mnt/upper/game/DATA"
  mv "$mnt/upper/game/DATA/star.dat" "$mnt/upper/game/DATA/x" &&
    mv "$mnt/upper/game/DATA/x" "$mnt/upper/game/DATA/STAR.DAT"
  install "$mnt/upper" || fail "exit $?: $(cat "$WORK/err")"
  cmp -s "$mnt/upper/game/DATA/STAR.DAT" "$WORK/reference/game/data/star.dat" || fail "not the translated archive"
  # One archive, under the spelling the game's path gives: renaming over the
  # stored spelling while the archive is open brings exfat-fuse down.
  [ "$(ls "$mnt/upper/game/DATA" | tr '[:lower:]' '[:upper:]' | tr '\n' ' ')" = "SAVE1.GAM STAR.DAT " ] ||
    fail "DATA holds: $(ls -A "$mnt/upper/game/DATA" | tr '\n' ' ')"
}

# The game as DOS copies leave it, its names in upper case, and run once
# (STAR.EXE read under that name): after the install its folders list the
# same names, and STAR.EXE reads patched. On a case-blind disk the exact
# look-up finds star.exe too, and a file written or renamed over under that
# spelling takes it, or reads old under the other until the next mount.
row_game_in_upper_case() {
  fresh dos
  local game=$mnt/dos/game names
  respell "$game/data" DATA
  respell "$game/DATA/star.dat" STAR.DAT
  respell "$game/star.exe" STAR.EXE
  respell "$game/sound.bat" SOUND.BAT
  cat "$game/STAR.EXE" >/dev/null
  install "$mnt/dos" || fail "exit $?: $(cat "$WORK/err")"
  # The spelling of the names the player sees; what else is left, other rows look at.
  names=$(cd "$game" && LC_ALL=C ls | tr '\n' ' ')
  [ "$names" = "DATA SOUND.BAT STAR.EXE config.bsp cti_mne.txt svitek.txt " ] || fail "the game folder lists: $names"
  names=$(cd "$game/DATA" && LC_ALL=C ls | tr '\n' ' ')
  [ "$names" = "SAVE1.GAM STAR.DAT " ] || fail "DATA lists: $names"
  cmp -s "$game/STAR.EXE" "$WORK/reference/game/star.exe" || fail "STAR.EXE reads unpatched"
  cmp -s "$game/DATA/STAR.DAT" "$WORK/reference/game/data/star.dat" || fail "STAR.DAT is not the translated archive"
  cmp -s "$game/SOUND.BAT" "$WORK/reference/game/sound.bat" || fail "SOUND.BAT is not the package's"
}
# The original back after an install: the game byte for byte as before it,
# nothing kept left; a second restore finds nothing to do.
row_restore() {
  fresh restore
  install "$mnt/restore" || fail "install: exit $?: $(cat "$WORK/err")"
  "$mnt/restore/package/star-cz-cli" --restore "$mnt/restore/game/" >"$WORK/out" 2>"$WORK/err" ||
    fail "restore: exit $?: $(cat "$WORK/err")"
  diff -r "$mnt/restore/game" "$WORK/demo/game" >/dev/null ||
    fail "not the original: $(diff -rq "$mnt/restore/game" "$WORK/demo/game" | head -n 3 | tr '\n' ' ')"
  "$mnt/restore/package/star-cz-cli" --restore "$mnt/restore/game/" >"$WORK/out" 2>"$WORK/err" ||
    fail "second restore: exit $?: $(cat "$WORK/err")"
  grep -q "není co vracet" "$WORK/out" || fail "the second restore said: $(cat "$WORK/out")"
  as_shipped "$mnt/restore"
}
respell() {  # PATH NAME: PATH renamed to NAME in its folder, by way of another name for case-blind disks
  mv "$1" "$1.respelt" && mv "$1.respelt" "$(dirname "$1")/$2"
}

case_blind=0
case $TYPE in exfat | vfat) case_blind=1 ;; esac

run_row "complete install" row_complete
run_row "package in the game folder" row_into_game
run_row "package used twice" row_twice
run_row "killed in the unpacking, run again" row_killed_unpacking
run_row "killed in the rebuild, run again" row_killed_rebuild
run_row "two runs at once" row_two_at_once
run_row "disk full" row_disk_full
run_row "the game's names in upper case" row_game_in_upper_case
run_row "the original back" row_restore
if [ $case_blind -eq 1 ]; then
  run_row "a translation named in another case" row_names_in_other_case
  run_row "DATA/STAR.DAT in upper case" row_archive_in_upper_case
fi

line="$TYPE: $ran rows ran, $passed passed"
[ -n "$failures" ] && line="$line; failed:$failures"
echo "fsmatrix $line"
echo "$line" >"$SUMMARY"
[ "$passed" -eq "$ran" ]
