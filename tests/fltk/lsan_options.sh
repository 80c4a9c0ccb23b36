#!/usr/bin/env bash
# The window tests' leak suppressions reach the sanitizer wherever the
# checkout lies. lsan_probe leaks only where lsan.supp allows, so it exits 0
# only when LSAN_OPTIONS names that file so that the sanitizer reads it: the
# option parser splits at blanks, commas and colons and knows no escapes.
# First the LSAN_OPTIONS that ctest gives the window tests, then
# lsan-options.sh's own from folders with such names.
#   lsan_options.sh LSAN_PROBE
set -uo pipefail

probe=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0 failures=0
outcome() {  # NAME OK
  if [ "$2" = yes ]; then passes=$((passes + 1)); else failures=$((failures + 1)); echo "FAILED: $1" >&2; fi
}

# probe_says NAME EXPECTED COMMAND...: EXPECTED is "suppressed" (exit 0, the
# probe's leak listed as suppressed) or "leaks" (a non-zero exit status).
probe_says() {
  local name=$1 expected=$2 out status ok=no
  shift 2
  out=$("$@" 2>&1)
  status=$?
  case $expected in
    suppressed) [ "$status" -eq 0 ] && grep -q starcz_lsan_probe_leak <<<"$out" && ok=yes ;;
    leaks) [ "$status" -ne 0 ] && ok=yes ;;
  esac
  [ "$ok" = yes ] || printf '%s: exit status %s\n%s\n' "$name" "$status" "$out" >&2
  outcome "$name" "$ok"
}

[ -n "${LSAN_OPTIONS:-}" ] || echo "lsan_options: no LSAN_OPTIONS given (run it from ctest)" >&2
probe_says "the window tests' LSAN_OPTIONS" suppressed "$probe"
probe_says "no suppressions: the leak shows" leaks env -u LSAN_OPTIONS "$probe"

# Each folder holds a copy of lsan-options.sh and lsan.supp, as a checkout would.
from_folder() {  # FOLDER COMMAND...: the command with lsan-options.sh's LSAN_OPTIONS
  mkdir -p "$1" && cp "$here/lsan-options.sh" "$here/lsan.supp" "$1/" &&
    env -u LSAN_OPTIONS bash -c '. "$1/lsan-options.sh" && exec "${@:2}"' _ "$@"
}
unquoted() {  # FOLDER: the path put in as it is
  mkdir -p "$1" && cp "$here/lsan.supp" "$1/" && LSAN_OPTIONS="suppressions=$1/lsan.supp" "$probe"
}
folders=("Hry a čeština" "hry,stare" "C:hry" "Jana's hry" 'hra "Star"' $'tab\there')
for folder in "${folders[@]}"; do
  probe_says "lsan-options.sh in '$folder'" suppressed from_folder "$work/$folder/st/tests/fltk" "$probe"
done
probe_says "the path put in unquoted: the parser splits it" leaks unquoted "$work/Hry a čeština/plain"

both=$(from_folder "$work/Jana's \"hry\"" true 2>&1)
outcome "both quotes: named and refused" "$([ $? -eq 2 ] && grep -q "both kinds of quote" <<<"$both" && echo yes)"
kept=$(LSAN_OPTIONS=verbosity=0 bash -c '. "$1/lsan-options.sh" && printf %s "$LSAN_OPTIONS"' _ "$here")
outcome "the caller's own LSAN_OPTIONS stays" "$([ "$kept" = verbosity=0 ] && echo yes)"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
