#!/usr/bin/env bash
# star-cz.exe under Wine and Xvfb at 96 and 144 DPI with a long game folder
# handed over: the folder line shows the folder's end, cut at its start,
# within the window; Start installs into the whole folder. Also /? there.
# window-long-folder.sh STAR_CZ_EXE DEMO_EXE WINDOW_DRIVER_EXE SCREENS_DIR
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
. "$(dirname "$0")/window-lib.sh"
DRIVER=$3
window_begin window-long-folder "$1" "$2" "$4"
cp "$DRIVER" "$WORK/window-driver.exe"
chown "$WINE_UID:$WINE_GID" "$WORK/window-driver.exe"

cp "$EXE" "$WORK/star-cz.exe"
chown "$WINE_UID:$WINE_GID" "$WORK/star-cz.exe"
HELP=$(wine_run "$WORK/star-cz.exe" '/?' 2>/dev/null)
status=$?
HELP=${HELP//$'\r'/}
check "star-cz.exe /? gives the usage, status 0 ($status)" test "$status" -eq 0
check "star-cz.exe /?: usage (it said: $HELP)" bash -c "[[ \$1 == 'usage: star-cz [--] [GAMEDIR]'* ]]" _ "$HELP"

for dpi in 96 144; do
  wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  window_demo "$EXE" "$DEMO" "out$dpi" || exit 1
  # The game a few folders deep under long names, as stores install them.
  LONG="$OUT/GOG Games/Realms of Arkania Star Trail/Hvězdná stezka/STARTRAIL"
  as_wine_user mkdir -p "$(dirname "$LONG")"
  as_wine_user mv "$GAME" "$LONG"
  (cd "$OUT/package" && wine_run "$OUT/package/star-cz.exe" "$(winpath "$LONG")" >"$WORK/star-cz-$dpi.log" 2>&1) &
  APP=$!
  MAIN=$(wait_window "Brozavil do ViD2 : Star Trail" 150)
  check "$dpi dpi: main window opens" test -n "$MAIN"
  [ -n "$MAIN" ] || { shot "long-folder-$dpi-no-window"; continue; }
  sleep 1
  shot "long-folder-$dpi"
  LABELS=$(wine_run "$WORK/window-driver.exe" labels 2>/dev/null | tr -d '\r')
  echo "$LABELS"
  client=$(sed -n 's/^client //p' <<<"$LABELS")
  line=$(grep '^static .* …' <<<"$LABELS" | head -n 1)
  check "$dpi dpi: the folder line begins with …" test -n "$line"
  read -r _ left right shown <<<"$line"
  check "$dpi dpi: the folder line ends within the window ($right of $client)" test "${right:-9999}" -le "$((client * 353 / 374))"
  check "$dpi dpi: it shows the folder's end ($shown)" bash -c "[[ \$1 == '…\\'*'\\STARTRAIL\\' ]]" _ "$shown"
  tail=${shown#…}
  check "$dpi dpi: the end of the whole folder" bash -c "[[ \$1 == *\"\$2\" ]]" _ "$(winpath "$LONG")\\" "$tail"
  # Start (168,80 75x25) installs into the whole folder.
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  border=$(((WIDTH - client) / 2))
  xdotool mousemove $((X + border + 205 * dpi / 96)) $((Y + HEIGHT - border - (113 - 92) * dpi / 96)) sleep 0.1 click 1
  MESSAGE=$(wait_window "Brozavil k ViD2: Star Trail" 300)
  check "$dpi dpi: completion message appears" test -n "$MESSAGE"
  check "$dpi dpi: installed into the long folder" cmp -s "$OUT/package/alone/svitek.txt" "$LONG/svitek.txt"
  kill "$APP" 2>/dev/null
  as_wine_user "$WINESERVER" -k 2>/dev/null
  wait "$APP" 2>/dev/null
done
finish
