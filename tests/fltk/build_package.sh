#!/usr/bin/env bash
# Builds the release programs in a folder of their own (Release, no
# sanitizers, as make release does) and packs them as make linux-package does:
#   build_package.sh SOURCE_DIR RELEASE_DIR OUT.tar.gz CXX
set -euo pipefail

source_dir=$1 release=$2 out=$3 cxx=$4
cmake -S "$source_dir" -B "$release" -DCMAKE_BUILD_TYPE=Release -DSTARCZ_TESTS=OFF \
  -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$release" -j 4 --target star-cz star-cz-cli star-cz-tool star-cz-demo >/dev/null
"$source_dir/scripts/linux-package" "$release" "$out"
