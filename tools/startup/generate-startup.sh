#!/bin/bash
# Writes the bundle's "Startup" folder: the opening clip in the light and the dark scheme
# (H.264 in MP4, silent) and each clip's first and last frame as PNG posters, all drawn
# from the brand mark by nvl_startupgen and encoded with ffmpeg.
#
#   generate-startup.sh <nvl_startupgen> <ffmpeg> <Startup folder>
set -euo pipefail

generator="$1"
ffmpeg="$2"
out="$3"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$generator" "$work" "$out"
for scheme in light dark; do
    stem="km-opening"
    if [ "$scheme" = dark ]; then stem="km-opening-dark"; fi
    # Baseline H.264 in 4:2:0 with the index at the front: what every player opens.
    "$ffmpeg" -hide_banner -loglevel error -y -framerate 25 -i "$work/$scheme/frame-%03d.png" \
        -c:v libx264 -profile:v baseline -preset veryfast -crf 18 -pix_fmt yuv420p \
        -movflags +faststart -an "$work/$stem.mp4"
    mv "$work/$stem.mp4" "$out/$stem.mp4"
done
