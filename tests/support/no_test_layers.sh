#!/usr/bin/env bash
# The shipped programs carry neither the in-memory nor the fault-injecting file
# system: their class names (kept in the type information, stripped or not)
# appear in none of them.
#   no_test_layers.sh PROGRAM_OR_PACKAGE.tar.gz...
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=()
for given in "$@"; do
  if [[ $given == *.tar.gz ]]; then
    into=$work/${#programs[@]}
    mkdir "$into" && tar -xzf "$given" -C "$into"
    programs+=("$into/star-cz/star-cz" "$into/star-cz/star-cz-cli")
  else
    programs+=("$given")
  fi
done
failed=0
for program in "${programs[@]}"; do
  [ -f "$program" ] || { echo "no_test_layers: no $program" >&2; exit 1; }
  for layer in MemoryFileSystem FaultyFileSystem MemoryHandle FaultyHandle; do
    if grep -q -a "$layer" "$program"; then
      echo "no_test_layers: $(basename "$program") carries $layer" >&2
      failed=1
    fi
  done
done
[ "$failed" -eq 0 ] && echo "no_test_layers: ${#programs[@]} programs without the test file systems"
exit "$failed"
