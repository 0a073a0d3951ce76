#!/usr/bin/env bash
# Draws the about box's banner, 210 × 72: the studio's name beside a power
# sign on a blue gradient. Needs ImageMagick and the Noto CJK fonts. Run it
# again only to change the artwork; the PNGs beside it are what ships.
# A scale of 2 draws the twin for scaled screens, with every measure
# doubled, instead of an enlarged copy:
#     bash make-banner.sh about/banner.png
#     bash make-banner.sh about/banner@2x.png 2
set -euo pipefail
out=${1:-about/banner.png}
s=${2:-1}
convert -size $((210 * s))x$((72 * s)) gradient:'#2a63b0'-'#123a73' \
    \( -size $((210 * s))x$((72 * s)) xc:none -fill 'rgba(255,255,255,0.10)' \
       -draw "circle $((190 * s)),$((70 * s)) $((250 * s)),$((70 * s))" \
       -draw "circle $((20 * s)),$((-10 * s)) $((70 * s)),$((-10 * s))" \) -composite \
    -fill none -stroke white -strokewidth $((4 * s)) \
    -draw "arc $((12 * s)),$((16 * s)) $((52 * s)),$((56 * s)) -55,235" \
    -draw "line $((32 * s)),$((10 * s)) $((32 * s)),$((34 * s))" \
    -stroke none -fill white -font Noto-Sans-CJK-SC-Bold -pointsize $((21 * s)) \
    -annotate +$((62 * s))+$((38 * s)) '岚拓工作室' \
    -font Noto-Sans-CJK-SC -pointsize $((10 * s)) -fill '#cfe2ff' \
    -annotate +$((63 * s))+$((56 * s)) 'L A N T O   S T U D I O' \
    -depth 8 -strip "$out"
