#!/usr/bin/env bash
# Prepares the Wine prefix that every Wine test copies; writes its path to $1.
set -euo pipefail
. "$(dirname "$0")/wine-lib.sh"
old=$(cat "$1" 2>/dev/null || true)
[ -n "$old" ] && rm -rf "$(dirname "$old")"
base=$(mktemp -d "${TMPDIR:-/tmp}/star-cz-wine-template-XXXXXX")
chmod 755 "$base"
wine_make_template "$base/prefix"
echo "$base/prefix" >"$1"
