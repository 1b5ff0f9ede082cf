#!/usr/bin/env bash
# Makes the start-up assets: the splash picture and the start-up chime.
# Needs ImageMagick and ffmpeg with libmp3lame; the generated files are committed, so the build
# does not need these tools.
set -euo pipefail
cd "$(dirname "$0")"

# 600 x 395, dark background, the maker's brand over the product's name.
convert -size 600x395 gradient:'#1b2433'-'#070a10' \
    -fill '#2f6fd6' -draw 'rectangle 0,300 600,304' \
    -font DejaVu-Sans-Bold -pointsize 28 -fill '#8fb4ea' -gravity north \
    -annotate +0+70 'Mavro' \
    -font DejaVu-Sans-Bold -pointsize 84 -fill '#f2f5fa' -gravity center \
    -annotate +0+10 'Vantor' \
    -strip -quality 88 splash/splash.jpg

# A two-note chime of 1.2 s: two sine tones with a fading envelope.
ffmpeg -v error -y \
    -f lavfi -i 'sine=frequency=880:duration=1.2' \
    -f lavfi -i 'sine=frequency=1318.5:duration=1.2' \
    -filter_complex "[1]adelay=180|180[b];[0][b]amix=inputs=2:duration=first,\
volume='exp(-3*t)':eval=frame,afade=t=out:st=1.0:d=0.2" \
    -ac 1 -ar 44100 -codec:a libmp3lame -b:a 96k -map_metadata -1 -fflags +bitexact \
    support/mavro.mp3
