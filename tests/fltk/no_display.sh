#!/usr/bin/env bash
# star-cz where no window can be opened: no DISPLAY, or one whose server is
# not there. It says so in Czech and in English, names star-cz-cli for an
# install without a window, and exits 1; help (also /?) needs no display.
#   no_display.sh STAR_CZ
set -uo pipefail
exe=$1
failed=0
fail() { echo "no_display: $*" >&2; failed=1; }

for display in unset ":987654"; do
  if [ "$display" = unset ]; then
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$exe" 2>&1 >/dev/null)
  else
    err=$(env DISPLAY="$display" "$exe" 2>&1 >/dev/null)
  fi
  status=$?
  [ "$status" -eq 1 ] || fail "DISPLAY $display: exit status $status, not 1"
  for says in "Zde nelze otevřít okno" "star-cz-cli ADRESÁŘ_HRY" "no window can be opened here" \
    "star-cz-cli GAMEDIR"; do
    grep -qF -- "$says" <<<"$err" || fail "DISPLAY $display: does not say \"$says\": $err"
  done
  ! grep -qF "Can't open display" <<<"$err" || fail "DISPLAY $display: FLTK's own words: $err"
done

for help in --help /?; do
  out=$(env -u DISPLAY "$exe" "$help" 2>/dev/null)
  status=$?
  [ "$status" -eq 0 ] || fail "$help: exit status $status, not 0"
  [[ $out == "usage: star-cz [--] [GAMEDIR]"* ]] || fail "$help: no usage: $out"
done
[ "$failed" -eq 0 ] && echo "no_display: told, status 1; help without a display"
exit "$failed"
