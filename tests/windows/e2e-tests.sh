#!/usr/bin/env bash
# The end-to-end tests, built for Windows, run under Wine on copies of the
# programs: e2e-tests.sh E2E_EXE CLI_EXE DEMO_EXE TOOL_EXE HOLD_EXE [GTEST_ARGS...]
# Drives d: and e: are spare folders, for the cases at a drive's root.
set -euo pipefail
. "$(dirname "$0")/wine-lib.sh"
wine_begin e2e
bin=$WORK/bin
mkdir -p "$bin" "$WORK/drive-d" "$WORK/drive-e"
cp "$1" "$bin/e2e_tests.exe"
cp "$2" "$bin/star-cz-cli.exe"
cp "$3" "$bin/star-cz-demo.exe"
cp "$4" "$bin/star-cz-tool.exe"
cp "$5" "$bin/hold-file.exe"
chown -R "$WINE_UID:$WINE_GID" "$bin" "$WORK/drive-d" "$WORK/drive-e"
# The build knows where it put the programs: a test must take the copies.
wine_hide "$(dirname "$1")" "$(dirname "$2")" "$(dirname "$3")" "$(dirname "$4")" "$(dirname "$5")"
as_wine_user ln -sfn "$WORK/drive-d" "$WINEPREFIX/dosdevices/d:"
as_wine_user ln -sfn "$WORK/drive-e" "$WINEPREFIX/dosdevices/e:"
WINE_EXTRA_ENV=(
  STARCZ_E2E_CLI="$(winpath "$bin/star-cz-cli.exe")"
  STARCZ_E2E_DEMO="$(winpath "$bin/star-cz-demo.exe")"
  STARCZ_E2E_TOOL="$(winpath "$bin/star-cz-tool.exe")"
  STARCZ_E2E_HOLD="$(winpath "$bin/hold-file.exe")"
  STARCZ_E2E_SPARE_DRIVES="d: e:"
)
# ctest runs the suite in shards side by side.
for v in GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX; do
  [ -n "${!v:-}" ] && WINE_EXTRA_ENV+=("$v=${!v}")
done
cd "$WORK"
wine_run "$bin/e2e_tests.exe" --gtest_color=no "${@:6}"
