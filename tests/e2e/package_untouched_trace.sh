#!/usr/bin/env bash
# package_untouched_trace.sh CLI DEMO: a complete install of the demo under
# strace: no file is made, renamed, linked, truncated or deleted in the
# package's folder, nor any folder made or removed there. The shipped files
# are opened for reading and writing, as the plain unpacking opens them; that
# changes nothing and is allowed.
set -euo pipefail
cli=$1
demo=$2
command -v strace >/dev/null || { echo "strace is missing (scripts/install-deps installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$demo" "$work" >/dev/null
cp "$cli" "$work/package/star-cz-cli"
before=$(cd "$work/package" && find . -printf '%p %s %T@\n' | sort)
# LeakSanitizer cannot run under ptrace.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o "$work/trace" \
  -e trace=open,openat,openat2,creat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,mkdir,mkdirat,rmdir,truncate \
  "$work/package/star-cz-cli" "$work/game/" >"$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
grep -qx Hotovo "$work/out" || { echo "the install did not end Hotovo" >&2; cat "$work/out" >&2; exit 1; }
# Calls on a path in the package folder that make or remove something there.
changes=$(grep -F "\"$work/package" "$work/trace" |
  grep -E 'O_CREAT|O_TMPFILE|O_TRUNC|rename|link\(|linkat|symlink|unlink|mkdir|rmdir|truncate\(' || true)
if [ -n "$changes" ]; then
  echo "the install changed the package's folder:" >&2
  echo "$changes" >&2
  exit 1
fi
after=$(cd "$work/package" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || { echo "the package's folder differs after the install" >&2; diff <(echo "$before") <(echo "$after") >&2; exit 1; }
opened=$(grep -cF "\"$work/package/data/" "$work/trace" || true)
echo "no file made, renamed or deleted in the package; $opened calls on its data/ files, all opens"
