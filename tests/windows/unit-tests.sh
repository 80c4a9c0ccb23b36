#!/usr/bin/env bash
# The unit tests, built for Windows, run under Wine: unit-tests.sh UNIT_TESTS_EXE [GTEST_ARGS...]
set -euo pipefail
. "$(dirname "$0")/wine-lib.sh"
wine_begin unit
cp "$1" "$WORK/unit_tests.exe"
chown "$WINE_UID:$WINE_GID" "$WORK/unit_tests.exe"
cd "$WORK"
wine_run "$WORK/unit_tests.exe" --gtest_color=no "${@:2}"
