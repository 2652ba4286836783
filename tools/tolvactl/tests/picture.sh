#!/usr/bin/env bash
# Runs a tolvactl command that writes a picture, prints what it printed, and
# checks the file is a PNG of the size given: the simulator draws each pixel
# of a name's bitmap as a 4 × 4 square, so the size tells the region's form.
set -euo pipefail
width=$1 height=$2 png=$3
shift 3
rm -f "$png"
"$@"
signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
[[ $signature == 89504e470d0a1a0a ]] || { echo "not a PNG: $png"; exit 1; }
size=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
read -r w3 w2 w1 w0 h3 h2 h1 h0 <<<"$size"
got_width=$(((w3 << 24) | (w2 << 16) | (w1 << 8) | w0))
got_height=$(((h3 << 24) | (h2 << 16) | (h1 << 8) | h0))
[[ $got_width == "$width" && $got_height == "$height" ]] ||
  { echo "picture of ${got_width}x${got_height}, not ${width}x${height}"; exit 1; }
echo "picture ${got_width}x${got_height}"
