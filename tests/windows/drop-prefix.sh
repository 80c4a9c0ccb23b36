#!/usr/bin/env bash
# Removes the prepared Wine prefix named in $1.
set -euo pipefail
old=$(cat "$1" 2>/dev/null || true)
[ -n "$old" ] && rm -rf "$(dirname "$old")"
rm -f "$1"
