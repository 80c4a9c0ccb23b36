#!/usr/bin/env bash
# Draws the programs' icon (a gold star on blue) at 256 pixels and scales it
# to 48, 32 and 16. Run by hand when the icon changes; star-cz.ico is kept in
# the repository.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The star's points on a 48-pixel grid, drawn at 256 pixels (scale 16/3).
points=$(echo "24,5 29,19 44,19 32,28 36,43 24,34 12,43 16,28 4,19 19,19" |
  awk -v s=5.3333 '{ for (i = 1; i <= NF; i++) { split($i, p, ","); printf "%s%.1f,%.1f", (i > 1 ? " " : ""), p[1] * s, p[2] * s } }')
convert -size 256x256 xc:none -fill '#1f3f8f' -draw 'roundrectangle 5,5 250,250 42,42' \
  -fill '#ffcc22' -stroke '#7a5a00' -strokewidth 8 -draw "polygon $points" -depth 8 "PNG32:$tmp/star-256.png"
for s in 16 32 48; do
  convert "$tmp/star-256.png" -filter Lanczos -resize ${s}x${s} -depth 8 "PNG32:$tmp/star-$s.png"
done
# ImageMagick stores the 256-pixel image as PNG, as Windows expects.
convert "$tmp/star-16.png" "$tmp/star-32.png" "$tmp/star-48.png" "$tmp/star-256.png" star-cz.ico
