#!/usr/bin/env bash
# The packaged programs start on glibc 2.28 (Debian 10, Ubuntu 20.04, RHEL 8)
# and newer: objdump -T shows no symbol of a newer glibc version, and the
# thread and loader calls of that era, which live in libpthread and libdl
# there, come with those libraries named.
#   release_glibc.sh PACKAGE.tar.gz
set -euo pipefail
oldest=2.28

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xzf "$1" -C "$work"

newer() {  # VERSION: true when it is later than $oldest
  [ "$(printf '%s\n%s\n' "$oldest" "$1" | sort -V | tail -n 1)" != "$oldest" ]
}

failed=0
for program in star-cz-cli star-cz; do
  path=$work/star-cz/$program
  [ -x "$path" ] || { echo "release_glibc: no $program in the package" >&2; exit 1; }
  symbols=$(objdump -T "$path")
  latest=none
  while read -r version name; do
    latest=$version
    if newer "$version"; then
      echo "release_glibc: $program needs $name from GLIBC_$version" >&2
      failed=1
    fi
  done < <(sed -n 's/.*(GLIBC_\([0-9.]*\)) *\([^ ]*\)$/\1 \2/p; s/.*[^(]GLIBC_\([0-9.]*\) *\([^ ]*\)$/\1 \2/p' <<<"$symbols" |
           sort -V)
  needed=$(readelf -d "$path" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  for pair in pthread_create:libpthread.so.0 dlopen:libdl.so.2; do
    if grep -qE " ${pair%%:*}$" <<<"$symbols" && ! grep -qx "${pair#*:}" <<<"$needed"; then
      echo "release_glibc: $program calls ${pair%%:*} but does not name ${pair#*:}" >&2
      failed=1
    fi
  done
  echo "release_glibc: $program: the newest glibc version it needs is $latest"
done
exit $failed
