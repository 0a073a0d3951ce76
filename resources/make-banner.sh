#!/usr/bin/env bash
# Draws the about box's banner, 210 × 72: the studio's name beside a power
# sign on a blue gradient. Needs ImageMagick and the Noto CJK fonts. Run it
# again only to change the artwork; the PNG beside it is what ships.
#     bash make-banner.sh about/banner.png
set -euo pipefail
out=${1:-about/banner.png}
convert -size 210x72 gradient:'#2a63b0'-'#123a73' \
    \( -size 210x72 xc:none -fill 'rgba(255,255,255,0.10)' \
       -draw 'circle 190,70 250,70' -draw 'circle 20,-10 70,-10' \) -composite \
    -fill none -stroke white -strokewidth 4 \
    -draw 'arc 12,16 52,56 -55,235' -draw 'line 32,10 32,34' \
    -stroke none -fill white -font Noto-Sans-CJK-SC-Bold -pointsize 21 \
    -annotate +62+38 '岚拓工作室' \
    -font Noto-Sans-CJK-SC -pointsize 10 -fill '#cfe2ff' \
    -annotate +63+56 'L A N T O   S T U D I O' \
    -depth 8 -strip "$out"
