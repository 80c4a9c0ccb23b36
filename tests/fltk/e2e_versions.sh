#!/usr/bin/env bash
# The real star-cz window on a package that lists the game version it fits
# (run it under scripts/with-xvfb), by clicks and keys: a translated game
# gets the question, Enter answers Ne (nothing changes, Start still asks),
# Ano puts the original back byte for byte; an unknown star.exe gets the
# error box and nothing changes.
#   e2e_versions.sh STAR_CZ STAR_CZ_CLI STAR_CZ_TOOL DEMO SCREENS_DIR
set -euo pipefail

star_cz=$1 cli=$2 tool=$3 demo=$4 screens=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lsan-options.sh"
mkdir -p "$screens"
rm -f "$screens"/versions-*.png

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "e2e_versions: $*" >&2; [ -f "$work/out" ] && cat "$work/out" >&2; exit 1; }

# The demo, with a patch list that undoes exactly (the demo's own matches
# some texts in part) and a list of its one version made here.
"$demo" "$work" >/dev/null
rm -f "$work/package/alone/versions.txt"
cp "$star_cz" "$cli" "$work/package/"
cp -a "$work/game" "$work/translated"
"$work/package/star-cz-cli" "$work/translated" >/dev/null || fail "the scratch install failed"
"$tool" patch make "$work/game/star.exe" "$work/translated/star.exe" -o "$work/package/alone/star.txt" --force >/dev/null
line() { echo "$1 $2 $(stat -c %s "$3") $(sha256sum "$3" | cut -d' ' -f1)"; }
{
  echo "version Demo 1.0"
  line original star.exe "$work/game/star.exe"
  line original data/star.dat "$work/game/data/star.dat"
  line translated star.exe "$work/translated/star.exe"
  line translated data/star.dat "$work/translated/data/star.dat"
} | sed 's/$/\r/' >"$work/package/alone/versions.txt"

. "$here/x11-lib.sh"
shot() { import -window root "$screens/$1.png"; }

# A box titled as the application, other than window $1 (the one before).
next_box() {
  local i id
  for ((i = 0; i < 200; i++)); do
    id=$(xdotool search --onlyvisible --name "Brozavil k ViD2" 2>/dev/null | grep -vx "${1:-none}" | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
key_to() {  # WINDOW KEY
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key "$2"
}
# The window started on game folder $1; sets main.
open_on() {
  (cd "$work" && exec ./package/star-cz "$1" >"$work/out" 2>&1) &
  pid=$!
  main=$(wait_window "Brozavil do ViD2" 20) || fail "the main window did not open"
  sleep 0.5
}
close_main() {
  click "$main" 301 92  # Zavřít
  ended_by "$pid" "Zavřít"
  pid=""
}
# Button $2 of box $1 (1 Ano, 2 Ne), as the box lays them out: 75 x 23,
# 8 apart, centred, 12 from the bottom.
click_button() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local x=$((WIDTH / 2 - 4 - 37))
  [ "$2" -eq 2 ] && x=$((WIDTH / 2 + 4 + 37))
  xdotool mousemove --window "$1" "$x" $((HEIGHT - 12 - 11)) click 1
}

for answer in Ne Ano; do
  game=$work/$answer
  cp -a "$work/game" "$game"
  "$work/package/star-cz-cli" "$game" >/dev/null || fail "$answer: the install failed"
  cp -a "$game" "$work/installed-$answer"
  open_on "$game"
  click "$main" 205 92  # Start
  box=$(next_box) || fail "$answer: no question"
  sleep 0.5
  shot "versions-1-question-$answer"
  if [ "$answer" = Ne ]; then
    key_to "$box" Return  # Ne is the default
    gone_window "Brozavil k ViD2" 10 || fail "Enter did not answer the question"
    diff -r "$work/installed-$answer" "$game" >/dev/null || fail "Ne changed the game"
    sleep 0.3
    shot versions-2-after-ne
    # Ready: Start asks again; Esc answers Ne.
    click "$main" 205 92
    box=$(next_box) || fail "Start did not ask again after Ne"
    key_to "$box" Escape
    gone_window "Brozavil k ViD2" 10 || fail "Esc did not answer the question"
    diff -r "$work/installed-$answer" "$game" >/dev/null || fail "Esc changed the game"
  else
    click_button "$box" 1
    message=$(next_box "$box") || fail "no message after Ano"
    sleep 0.5
    shot versions-3-restored
    key_to "$message" Return
    gone_window "Brozavil k ViD2" 10 || fail "the message did not close on Enter"
    diff -r "$work/game" "$game" >&2 || fail "Ano did not put the original game back"
  fi
  close_main
done

# A star.exe the list does not know: 16 bytes put in front.
game=$work/unknown
cp -a "$work/game" "$game"
{ head -c 16 /dev/zero; cat "$work/game/star.exe"; } >"$game/star.exe"
cp -a "$game" "$work/unknown-before"
open_on "$game"
click "$main" 205 92
box=$(next_box) || fail "no error box for an unknown star.exe"
sleep 0.5
shot versions-4-unknown-game
key_to "$box" Return
gone_window "Brozavil k ViD2" 10 || fail "the error box did not close on Enter"
diff -r "$work/unknown-before" "$game" >&2 || fail "the unknown game changed"
close_main
echo "e2e_versions: asked, kept, restored and refused by clicks; screenshots in $screens"
