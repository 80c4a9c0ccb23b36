#!/usr/bin/env bash
# The release targets of the Makefile without their content: each stops with
# the message that tells how to give it and how to build the demo instead,
# and writes nothing; with it, or with DEMO=1, each hands its variables to
# scripts/release-packages as they were given.
#   release_targets.sh SOURCE_DIR
# The Makefile runs alone in an empty folder, so that a target that went on
# would find no script to run and could build nothing in the checkout.
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 passes=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

run_make() {  # FOLDER ARGS...: sets STATUS and ERR
  local folder=$1
  shift
  rm -rf "$folder" && mkdir -p "$folder" && cp "$src/Makefile" "$folder/"
  ERR=$(make --no-print-directory -C "$folder" "$@" 2>&1 >/dev/null)
  STATUS=$?
}
left_alone() {  # FOLDER: holds the Makefile and nothing else
  [ "$(cd "$1" && find . -mindepth 1 | sort | tr '\n' ' ')" = "./Makefile " ]
}

# Each row: the make arguments (; between), then what the message must hold (| between).
refused=(
  "linux-package|PACKAGE_CONTENT is not set: nothing was built.|make linux-package PACKAGE_CONTENT=path/to/content GAME=path/to/game|make linux-package DEMO=1|build/star-cz-demo-*|docs/TRANSLATING.md"
  "windows-package|PACKAGE_CONTENT is not set|make windows-package PACKAGE_CONTENT=path/to/content|make windows-package DEMO=1"
  "release-all|PACKAGE_CONTENT is not set|make release-all PACKAGE_CONTENT=path/to/content|make release-all DEMO=1"
  "linux-package;PACKAGE_CONTNET=translation;GAME=game|PACKAGE_CONTENT is not set|make linux-package DEMO=1"
  "windows-package;PACKAGE_CONTENT=|PACKAGE_CONTENT is not set"
  "linux-package;RELEASE_OUT=out|out/star-cz-demo-*, out/SHA256SUMS-demo"
  "linux-package;DEMO=yes|DEMO=yes: DEMO=1 builds the demo release"
  "release-all;DEMO=1;PACKAGE_CONTENT=translation|DEMO=1 builds the demo release from its own made-up game"
  "windows-package;DEMO=1;GAME=game|give no PACKAGE_CONTENT or GAME with it"
)
for row in "${refused[@]}"; do
  IFS='|' read -r -a parts <<<"$row"
  IFS=';' read -r -a args <<<"${parts[0]}"
  run_make "$work/refused" "${args[@]}"
  what="make ${args[*]}"
  [ "$STATUS" -eq 2 ] || { fail "$what: exit $STATUS, not 2"; continue; }
  left_alone "$work/refused" || { fail "$what: wrote $(cd "$work/refused" && find . -mindepth 1 | tr '\n' ' ')"; continue; }
  missing=""
  for told in "${parts[@]:1}"; do
    grep -qF -- "$told" <<<"$ERR" || missing+=" [$told]"
  done
  [ -z "$missing" ] || { fail "$what: the message lacks$missing; it says: $ERR"; continue; }
  passes=$((passes + 1))
done

# Given their content, the targets reach the script with it, word for word
# (make -n: shown, not run).
passed=(
  "linux-package;PACKAGE_CONTENT=my translation;GAME=the game|scripts/release-packages|--linux build/release build \"my translation\" \"the game\""
  "windows-package;PACKAGE_CONTENT=t|scripts/release-packages|--windows build/win-release build/win-package build \"t\" \"\""
  "release-all;PACKAGE_CONTENT=t;GAME=g;RELEASE_OUT=out|--windows build/win-release build/win-package --linux build/release out \"t\" \"g\""
  "linux-package;DEMO=1|scripts/release-packages --demo build/release/tools/demo/star-cz-demo|--linux build/release build"
  "windows-package;DEMO=1|--demo build/win-host/tools/demo/star-cz-demo|--windows build/win-release build/win-package build"
)
for row in "${passed[@]}"; do
  IFS='|' read -r -a parts <<<"$row"
  IFS=';' read -r -a args <<<"${parts[0]}"
  mkdir -p "$work/shown" && cp "$src/Makefile" "$work/shown/"
  shown=$(make --no-print-directory -n -C "$work/shown" "${args[@]}" 2>&1 | tr -d '\\\n' | tr -s ' ')
  missing=""
  for told in "${parts[@]:1}"; do
    grep -qF -- "$told" <<<"$shown" || missing+=" [$told]"
  done
  [ -z "$missing" ] || { fail "make -n ${args[*]}: lacks$missing; shown: $shown"; continue; }
  passes=$((passes + 1))
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
