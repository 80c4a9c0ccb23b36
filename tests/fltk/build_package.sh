#!/usr/bin/env bash
# Builds the release programs in a folder of their own (Release, no
# sanitizers, as make release does) and packs them as make linux-package
# does, from the demo package taken as a translator's content folder:
#   build_package.sh SOURCE_DIR RELEASE_DIR OUT_DIR CXX
# OUT_DIR gets star-cz-linux.tar.gz, star-cz-tools-linux.tar.gz and SHA256SUMS.
set -euo pipefail

source_dir=$1 release=$2 out=$3 cxx=$4
cmake -S "$source_dir" -B "$release" -DCMAKE_BUILD_TYPE=Release -DSTARCZ_TESTS=OFF \
  -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$release" -j 4 --target star-cz star-cz-cli star-cz-tool star-cz-demo >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$release/tools/demo/star-cz-demo" "$work/demo" >/dev/null
"$source_dir/scripts/release-packages" --linux "$release" "$out" "$work/demo/package"
