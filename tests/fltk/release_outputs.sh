#!/usr/bin/env bash
# What a Linux release build leaves in its output folder, as make
# linux-package builds it (scripts/release-packages --linux), with the release
# programs that package.Build made:
#   release_outputs.sh SOURCE_DIR RELEASE_DIR
# - its sums list exactly its own files, whatever earlier builds left there;
# - GAME's folders, separated by ":", are the versions the package lists;
# - a failed build (a content folder the tool refuses) leaves none of its
#   files and no sums, and leaves the other files alone;
# - the demo release has demo names and its own sums, beside a release.
set -uo pipefail
src=$1 release=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 passes=0
check() {  # NAME COMMAND...
  local name=$1
  shift
  if "$@"; then passes=$((passes + 1)); else failures=$((failures + 1)) && echo "FAILED: $name" >&2; fi
}
same() { [ "$1" = "$2" ] || { echo "  expected [$2], got [$1]" >&2; return 1; }; }
listing() { (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' '); }
sums_names() { awk '{print $2}' "$1" | LC_ALL=C sort | tr '\n' ' '; }
build() {  # ARGS...: sets STATUS, the build's output in $work/build.log
  "$src/scripts/release-packages" "$@" >"$work/build.log" 2>&1
  STATUS=$?
}

"$release/tools/demo/star-cz-demo" "$work/demo" >/dev/null
content=$work/demo/package
game=$work/demo/game
out=$work/out

# Left by earlier builds: the Windows release, sums that vouch for it, an older Linux archive.
mkdir "$out"
echo old >"$out/star-cz-windows.zip"
echo old >"$out/star-cz-linux.tar.gz"
(cd "$out" && sha256sum star-cz-windows.zip star-cz-linux.tar.gz >SHA256SUMS)
build --linux "$release" "$out" "$content" "$game"
check "a build: exit 0" same "$STATUS" 0
check "a build: the sums list exactly its two archives" same "$(sums_names "$out/SHA256SUMS")" \
  "star-cz-linux.tar.gz star-cz-tools-linux.tar.gz "
check "a build: the sums check out" bash -c "cd '$out' && sha256sum --quiet -c SHA256SUMS"
check "a build: the player's archive is new" same "$(head -c 2 "$out/star-cz-linux.tar.gz" | od -An -tx1 | tr -d ' ')" 1f8b
check "a build: another platform's file is left alone" same "$(cat "$out/star-cz-windows.zip")" old
check "a build: nothing else in the folder" same "$(listing "$out")" \
  "SHA256SUMS star-cz-linux.tar.gz star-cz-tools-linux.tar.gz star-cz-windows.zip "

# Two versions, the folder of one with a blank in its name: one --game each,
# labelled with its folder's name. The second differs from the first in one
# byte of the archive's first entry (the directory takes its first 24841
# bytes), which no translated file replaces.
mkdir "$work/games"
cp -r "$game" "$work/games/CD 1.04"
cp -r "$game" "$work/games/GOG"
dat=$work/games/GOG/data/star.dat
byte=$(od -An -tu1 -j 24842 -N 1 "$dat" | tr -d ' ')
printf "\\$(printf %o $(((byte + 1) % 256)))" | dd of="$dat" bs=1 seek=24842 conv=notrunc status=none
build --linux "$release" "$work/out-versions" "$content" "$work/games/CD 1.04:$work/games/GOG"
check "two versions: exit 0" same "$STATUS" 0
mkdir "$work/unpacked-versions"
tar -xzf "$work/out-versions/star-cz-linux.tar.gz" -C "$work/unpacked-versions"
check "two versions: both listed under their folders' names" same \
  "$(grep '^version ' "$work/unpacked-versions/star-cz/alone/versions.txt" | tr -d '\r' | tr '\n' '|')" \
  "version CD 1.04|version GOG|"

# Each a content folder the tool refuses, built over the release above.
refused=(
  "a misnamed file, checked against the game|mv data/MONST008.TXT data/MONST08.TXT|with-game"
  "an editor's left-over|cp data/TOWN001.TXT data/TOWN001.TXT~|"
  "a missing extra file|rm alone/svitek.txt|"
)
for row in "${refused[@]}"; do
  IFS='|' read -r what change with_game <<<"$row"
  rm -rf "$work/content" && cp -r "$content" "$work/content"
  (cd "$work/content" && eval "$change")
  build --linux "$release" "$out" "$work/content" ${with_game:+"$game"}
  check "$what: exit 1" same "$STATUS" 1
  check "$what: the tool says why" grep -q '^problem: ' "$work/build.log"
  check "$what: none of the build's files, no sums" same "$(listing "$out")" "star-cz-windows.zip "
  # The next row starts from a whole release again.
  build --linux "$release" "$out" "$content" "$game"
done

# The demo beside the release: its own names and sums; the release's untouched.
before=$(cd "$out" && sha256sum SHA256SUMS star-cz-linux.tar.gz star-cz-tools-linux.tar.gz)
build --demo "$release/tools/demo/star-cz-demo" --linux "$release" "$out"
check "the demo: exit 0" same "$STATUS" 0
check "the demo: demo names beside the release" same "$(listing "$out")" \
  "SHA256SUMS SHA256SUMS-demo star-cz-demo-linux.tar.gz star-cz-demo-tools-linux.tar.gz star-cz-linux.tar.gz star-cz-tools-linux.tar.gz star-cz-windows.zip "
check "the demo: its sums list exactly its archives" same "$(sums_names "$out/SHA256SUMS-demo")" \
  "star-cz-demo-linux.tar.gz star-cz-demo-tools-linux.tar.gz "
check "the demo: its sums check out" bash -c "cd '$out' && sha256sum --quiet -c SHA256SUMS-demo"
check "the demo: the release and its sums untouched" bash -c "cd '$out' && sha256sum --quiet -c - <<<'$before'"
mkdir "$work/unpacked-demo"
tar -xzf "$out/star-cz-demo-linux.tar.gz" -C "$work/unpacked-demo"
check "the demo: the made-up game's package" grep -q '^version demo' "$work/unpacked-demo/star-cz/alone/versions.txt"
check "the demo: no temporary folder left" same "$(find "$out" -name '*.part')" ""

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
