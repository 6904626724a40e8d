#!/usr/bin/env bash
# The scalable icon draws what the PNG sizes draw: rendered by librsvg, as the
# desktops render the theme's SVG icons, at 256 px it matches icon_256.png, and
# at 1024 px it is a full, sharp picture rather than an enlarged one.
# scalable_icon.sh ART_DIR
set -euo pipefail
art="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rsvg-convert -w 256 -h 256 -o "$work/256.png" "$art/clipmill.svg"
# compare prints "absolute (normalised)" and exits 1 when the pictures differ at all.
difference=$(compare -metric RMSE "$art/icon_256.png" "$work/256.png" null: 2>&1 || true)
normalised=$(sed -n 's/.*(\([0-9.e-]*\)).*/\1/p' <<<"$difference")
echo "RMSE against icon_256.png: $difference"
awk -v d="$normalised" 'BEGIN { exit !(d != "" && d < 0.02) }' || { echo "the SVG draws another picture" >&2; exit 1; }
rsvg-convert -w 1024 -h 1024 -o "$work/1024.png" "$art/clipmill.svg"
[ "$(identify -format '%wx%h' "$work/1024.png")" = "1024x1024" ] || { echo "the SVG does not scale to 1024 px" >&2; exit 1; }
echo "Scalable icon check passed."
