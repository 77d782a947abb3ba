#!/usr/bin/env bash
# The ffmpeg peer that bench/make.sh times `vantrel-cli make` against: the same avatar made
# with one ffmpeg process. The picture is scaled to exactly 142 x 142 (the aspect ratio
# dropped, as the program's stretch does) and overlaid on each of the thirty background
# frames at (1, 1), badge ((i - 1) mod 14) + 1 overlaid at (111, 9); each frame gets its own
# 256-colour palette (palettegen per frame, paletteuse with a new palette each frame), ten
# frames a second (a delay of 10), looping endlessly.
#
#   bench/make-peer-ffmpeg.sh ARTWORK_DIR AVATAR OUTPUT.gif
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 ARTWORK_DIR AVATAR OUTPUT.gif" >&2
  exit 2
fi
img=$1
avatar=$2
output=$3

# The badges in frame order, as one numbered sequence that ffmpeg reads like the frames.
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
for i in $(seq 1 30); do
  ln -s "$(realpath "$img/v$i.bmp")" "$frames/v$i.bmp"
  ln -s "$(realpath "$img/u$(((i - 1) % 14 + 1)).bmp")" "$frames/b$i.bmp"
done
ffmpeg -nostdin -loglevel error -y -i "$avatar" \
  -framerate 10 -start_number 1 -i "$frames/v%d.bmp" \
  -framerate 10 -start_number 1 -i "$frames/b%d.bmp" \
  -filter_complex "[0:v]scale=142:142[a];[1:v][a]overlay=1:1[t];[t][2:v]overlay=111:9,split[s0][s1];\
[s0]palettegen=stats_mode=single[p];[s1][p]paletteuse=new=1" \
  -loop 0 "$output"
