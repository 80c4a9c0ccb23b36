#!/usr/bin/env bash
# star-cz-cli.exe without an argument, under Wine:
# cli-double-click.sh CLI_EXE WINDOW_DRIVER_EXE
# Double-clicked (a console of its own, as Explorer starts it) it installs
# nothing, shows its usage in Czech and waits for Enter; from a script it
# goes to the default folder at once, as before.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
wine_begin double-click
start_xvfb || exit 1
wine_copy "$1" "$2" "$WORK/bin"
cli=$(winpath "$WORK/bin/star-cz-cli.exe")

shown=$(wine_run "$WORK/bin/window-driver.exe" double-click "$cli" | tr -d '\r')
echo "$shown"
has() { grep -qxF -- "$1" <<<"$shown" || { echo "  missing: $1" >&2; return 1; }; }
check "double-click: the usage in Czech" has "Použití: star-cz-cli ADRESÁŘ_HRY"
check "double-click: asks for Enter" has "Stiskněte Enter..."
check "double-click: waits" has "still waiting a second later: yes"
check "double-click: ends after Enter, exit status 0" has "ended after Enter: yes, exit status 0"

script_out=$(wine_run "$WORK/bin/star-cz-cli.exe" </dev/null 2>&1 | tr -d '\r')
script_status=${PIPESTATUS[0]}
check "from a script: the default folder at once" test "$(printf '%s\n' "$script_out" | head -n 1)" = "Vyberte, prosim, spravnou cestu ke hre..."
check "from a script: exit status 2" test "$script_status" -eq 2
finish
