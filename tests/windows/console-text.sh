#!/usr/bin/env bash
# What star-cz-cli.exe's Czech texts look like, under Wine:
# console-text.sh CLI_EXE DEMO_EXE CONSOLE_READER_EXE
# On a console (the reader gives it one and reads the console's buffer
# back) the stage texts on stdout and an error on stderr keep their
# diacritics; to a pipe both streams stay UTF-8 bytes, as scripts read them.
set -uo pipefail
. "$(dirname "$0")/wine-lib.sh"
wine_begin console-text
start_xvfb || exit 1
wine_copy "$1" "$2" "$3" "$WORK/bin"
wine_run "$WORK/bin/star-cz-demo.exe" "$(winpath "$WORK/demo")" >/dev/null || exit 1
wine_copy "$1" "$WORK/demo/package"
as_wine_user cp -r "$WORK/demo/game" "$WORK/other"
as_wine_user cp -r "$WORK/demo/game" "$WORK/fresh"
# Another version of the game: its star.exe one byte longer, refused.
printf 'x' | as_wine_user tee -a "$WORK/other/star.exe" >/dev/null
cli=$(winpath "$WORK/demo/package/star-cz-cli.exe")

shown=$(wine_run "$WORK/bin/console-reader.exe" "$cli" "$(winpath "$WORK/demo/game")\\" | tr -d '\r')
echo "$shown"
has() { grep -qxF -- "$2" <<<"$1" || { echo "  missing: $2" >&2; return 1; }; }
for line in "Rozkládám původní soubor..." "Skládám nový soubor..." "Uklízím po sobě..." "Upravuji EXE soubor..." \
  "Kopíruji další soubory..." "Hotovo" "exit status 0"; do
  check "console, stdout: $line" has "$shown" "$line"
done

refused=$(wine_run "$WORK/bin/console-reader.exe" "$cli" "$(winpath "$WORK/other")\\" | tr -d '\r')
echo "$refused"
check "console, stderr: the refusal" has "$refused" "Tuto verzi hry překlad nezná, a proto v ní nic nezměnil."
check "console, stderr: exit status 1" has "$refused" "exit status 1"

# The same to pipes: the bytes of UTF-8, each stream on its own.
wine_run "$WORK/demo/package/star-cz-cli.exe" "$(winpath "$WORK/fresh")\\" >"$WORK/out" 2>"$WORK/err"
check "pipe, stdout: UTF-8 bytes" has "$(tr -d '\r' <"$WORK/out")" "Rozkládám původní soubor..."
wine_run "$WORK/demo/package/star-cz-cli.exe" "$(winpath "$WORK/other")\\" >"$WORK/out" 2>"$WORK/err"
check "pipe, stderr: UTF-8 bytes" has "$(tr -d '\r' <"$WORK/err")" \
  "Tuto verzi hry překlad nezná, a proto v ní nic nezměnil."
check "pipe, stdout: not the error" bash -c "! grep -q 'Tuto verzi' '$WORK/out'"
finish
