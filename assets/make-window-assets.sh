#!/usr/bin/env bash
# Draws the main window's banner (782x67), the program icon and the skin's tick with ImageMagick.
# Needs the Debian packages imagemagick and fonts-dejavu-core. Run from anywhere; writes beside itself.
set -euo pipefail
cd "$(dirname "$0")"

font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
light=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# The maker's mark: a rounded orange tile with a white "M".
convert -size 48x48 xc:none \
    -fill '#f08a24' -draw 'roundrectangle 0,0 47,47 10,10' \
    -font "$font" -pointsize 34 -fill white -gravity center -annotate +0+1 'M' \
    mark.tmp.png

# Banner: a deep blue band with a lighter sweep, the mark, the maker and the product.
convert -size 782x67 gradient:'#17375e-#2b6cb0' -rotate 0 \
    \( -size 782x67 gradient:'#ffffff00-#ffffff22' -rotate 90 -resize 782x67\! \) -composite \
    -fill '#f08a24' -draw 'rectangle 0,64 781,66' \
    mark.tmp.png -geometry +16+8 -composite \
    -font "$font" -pointsize 26 -fill white -annotate +76+40 'Mavro' \
    -font "$light" -pointsize 13 -fill '#cfe0f5' -annotate +78+57 'original free software' \
    -font "$font" -pointsize 34 -fill white -gravity east -annotate +24-2 'Vantor' \
    -gravity northwest \
    -depth 8 -strip banner.png

# Icon: a blue rounded tile with an orange "V".
convert -size 256x256 gradient:'#2b6cb0-#17375e' \
    \( -size 256x256 xc:none -fill white -draw 'roundrectangle 8,8 247,247 48,48' \) \
    -compose DstIn -composite -compose Over \
    -font "$font" -pointsize 190 -fill '#f08a24' -gravity center -annotate +0+6 'V' \
    -depth 8 -strip vantor.png

# The skin's tick for a checked box: white on the box's blue.
convert -size 12x12 xc:none -fill none -stroke white -strokewidth 2 \
    -draw 'polyline 2,6 5,9 10,3' -depth 8 -strip check.png

rm -f mark.tmp.png
