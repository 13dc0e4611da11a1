#!/usr/bin/env bash
# Draws the application icons and the tray image: a paper kite over three text lines.
# The PNGs are committed; run this only to change the picture.
set -euo pipefail
cd "$(dirname "$0")/.."
draw() { # size output
  local s=$1 out=$2
  convert -size "${s}x${s}" xc:none \
    -fill '#1f6f78' -draw "roundrectangle $((s/16)),$((s/16)) $((s-s/16-1)),$((s-s/16-1)) $((s/5)),$((s/5))" \
    -fill '#fdf6e3' -draw "polygon $((s/2)),$((s*3/16)) $((s*3/4)),$((s*7/16)) $((s/2)),$((s*11/16)) $((s/4)),$((s*7/16))" \
    -stroke '#1f6f78' -strokewidth "$(( (s+31)/32 ))" -draw "line $((s/2)),$((s*3/16)) $((s/2)),$((s*11/16))" \
    -draw "line $((s/4)),$((s*7/16)) $((s*3/4)),$((s*7/16))" -stroke none \
    -fill '#f4b942' -draw "rectangle $((s*5/16)),$((s*12/16)) $((s*11/16)),$((s*12/16+s/24))" \
    -draw "rectangle $((s*5/16)),$((s*13/16)) $((s*9/16)),$((s*13/16+s/24))" \
    "PNG32:$out"
}
draw 128 icons/128x128.png
draw 256 icons/128x128@2x.png
draw 44 icons/tray.png
