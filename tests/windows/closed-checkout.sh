#!/usr/bin/env bash
# The Wine tests from a checkout the Wine user cannot enter (a home folder or
# a mktemp -d folder, mode 0700): closed-checkout.sh CLI_EXE DEMO_EXE E2E_EXE TOOL_EXE HOLD_EXE.
# The programs are put into such a folder and the race and end-to-end scripts
# run from there, as make test runs them, on one install and one case each.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-lib.sh"
closed=$(mktemp -d "${TMPDIR:-/tmp}/star-cz-closed-XXXXXX")
trap 'rm -rf "$closed"' EXIT
chmod 700 "$closed"
mkdir "$closed/build"
cp "$@" "$closed/build/" || exit 1
cd "$closed/build"
b=$closed/build

ran_well() {  # ran_well LOG COMMAND...: exit status 0 and no folder the Wine user missed
  "${@:2}" >"$1" 2>&1 || { cat "$1" >&2; return 1; }
  ! grep -E "Permission denied|could not open working directory" "$1" >&2
}
check "race.sh from a closed folder" ran_well "$closed/race.log" \
  "$here/race.sh" "$b/$(basename "$1")" "$b/$(basename "$2")" 0
check "e2e-tests.sh from a closed folder" ran_well "$closed/e2e.log" \
  "$here/e2e-tests.sh" "$b/$(basename "$3")" "$b/$(basename "$1")" "$b/$(basename "$2")" "$b/$(basename "$4")" \
  "$b/$(basename "$5")" --gtest_filter=CliTest.InstallsTheDemoToTheEnd
check "the end-to-end case ran" grep -q "PASSED  \] 1 test" "$closed/e2e.log"
finish
