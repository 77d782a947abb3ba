#!/usr/bin/env bash
# The peer that bench/make.sh times `vantrel-cli make` against: the same avatar made with
# ImageMagick's convert in one process. The picture is resized to exactly 142 x 142 (the
# '!' drops the aspect ratio, as the program's stretch does) and composited over each of
# the thirty background frames at (1, 1), badge ((i - 1) mod 14) + 1 composited at
# (111, 9); the frames are assembled with a delay of 10 (0 on the last) and endless looping.
#
#   bench/make-peer.sh ARTWORK_DIR AVATAR OUTPUT.gif
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 ARTWORK_DIR AVATAR OUTPUT.gif" >&2
  exit 2
fi
img=$1
avatar=$2
output=$3

args=("$avatar" -resize '142x142!' -write mpr:avatar +delete)
for i in $(seq 1 30); do
  badge=$(((i - 1) % 14 + 1))
  delay=10
  [ "$i" -eq 30 ] && delay=0
  args+=('(' "$img/v$i.bmp" mpr:avatar -geometry +1+1 -composite
         "$img/u$badge.bmp" -geometry +111+9 -composite -set delay "$delay" ')')
done
exec convert "${args[@]}" -loop 0 "$output"
