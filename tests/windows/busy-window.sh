#!/usr/bin/env bash
# star-cz.exe at work on the maximum-size case, under Wine and Xvfb:
# busy-window.sh STAR_CZ_EXE MAXIMUM_CASE_EXE WINDOW_DRIVER_EXE SCREENS_DIR
# Another program asks the window for an answer (WM_NULL, 1 s at most) every
# 50 ms while the install runs, and tries to end it: a click on Zavřít,
# BM_CLICK, Alt+F4, WM_CLOSE, SC_CLOSE. Every probe is answered, the window
# outlives every try (also after the completion message), and the install is whole.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
SCREENS=$4
mkdir -p "$SCREENS"
wine_begin busy
start_xvfb || exit 1
wine_copy "$1" "$2" "$3" "$WORK/bin"
as_wine_user mkdir "$WORK/case"
wine_run "$WORK/bin/maximum-case.exe" "$(winpath "$WORK/case")" || exit 1
as_wine_user cp "$WORK/bin/star-cz.exe" "$WORK/case/package/"

(sleep 2 && DISPLAY=$WINE_DISPLAY import -window root "$SCREENS/busy-install.png") &
shot=$!
wine_run "$WORK/bin/window-driver.exe" window "$(winpath "$WORK/case/package/star-cz.exe")" \
  "$(winpath "$WORK/case/game")\\" --probe >"$WORK/driver.log" 2>&1
status=$?
wait "$shot"
tr -d '\r' <"$WORK/driver.log"
check "the driver saw every probe answered and the window kept" test "$status" -eq 0
check "every probe answered" grep -q "unanswered 0," "$WORK/driver.log"
check "the window kept" grep -q "during the install: yes, after it: yes" "$WORK/driver.log"
check "the install is whole" cmp -s "$WORK/case/rebuilt.dat" "$WORK/case/game/data/star.dat"
finish
