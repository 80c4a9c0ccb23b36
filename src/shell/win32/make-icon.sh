#!/usr/bin/env bash
# Draws the program's icon (a gold star on blue) at 16, 32 and 48 pixels.
# Run by hand when the icon changes; star-cz.ico is kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in 16 32 48; do
  convert -size 48x48 xc:none -fill '#1f3f8f' -draw 'roundrectangle 1,1 46,46 8,8' \
    -fill '#ffcc22' -stroke '#7a5a00' -strokewidth 1.5 \
    -draw 'polygon 24,5 29,19 44,19 32,28 36,43 24,34 12,43 16,28 4,19 19,19' \
    -resize ${s}x${s} "$tmp/star-$s.png"
done
convert "$tmp/star-16.png" "$tmp/star-32.png" "$tmp/star-48.png" star-cz.ico
