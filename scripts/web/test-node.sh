#!/usr/bin/env bash
# The web build's vantrel-cli, run under Node, against the native one: for every picture of a
# table (a photo, an EXIF-rotated photo, a PNG with alpha, a GIF, a BMP, a lossy and a
# lossless WebP, made here with ImageMagick) and every output option of a table, both make
# the avatar and the two GIFs must be the same bytes (and the web one 30 frames of 144 x 144
# to ImageMagick's reader). Then the pictures the web build refuses: a cut JPEG with the
# decoder's reason, and a TIFF, which it does not read, with the formats it does. One line
# per case, then a summary; status 1 when any case fails.
#
#     scripts/web/test-node.sh [NATIVE_CLI [WEB_CLI_JS]]
#
# By default build/out/vantrel-cli and build-web/out/vantrel-cli.js (scripts/web/build.sh
# builds the latter), each with the artwork of its own build. VANTREL_WEB_JOBS cases run at
# once (by default the processors the script may run on).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
native=${1:-$root/build/out/vantrel-cli}
web=${2:-$root/build-web/out/vantrel-cli.js}
jobs=${VANTREL_WEB_JOBS:-$(nproc)}
for program in "$native" "$web"; do
  if [ ! -f "$program" ]; then
    echo "test-node: $program is missing (build it first)" >&2
    exit 1
  fi
done
for tool in node convert identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "test-node: $tool is needed" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pictures" "$work/out" "$work/home/config" "$work/home/cache" "$work/results" "$work/tmp"
# Every program started here has a home, XDG folders and a temporary folder of its own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache
export TMPDIR=$work/tmp MAGICK_TEMPORARY_PATH=$work/tmp

# ---- the pictures

pictures=$work/pictures
# Photo-like (every pixel a little different) and not square, so a turn or a crop shows.
convert -size 640x480 -seed 7 plasma:fractal -quality 90 "$pictures/photo.jpg"
# The same photo stored lying on its side: EXIF orientation 6 (turn it a quarter clockwise),
# in an APP1 segment of its own right after the start marker. The segment: its length 34,
# "Exif" and two zero bytes, a little-endian TIFF header, one directory of one entry
# (Orientation, a SHORT of 6) and no next directory.
{
  head -c 2 "$pictures/photo.jpg"
  printf '\xff\xe1\x00\x22Exif\x00\x00II\x2a\x00\x08\x00\x00\x00'
  printf '\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$pictures/photo.jpg"
} >"$pictures/rotated.jpg"
# A photo that fades out from its centre: alpha from opaque to clear.
convert -size 400x300 -seed 8 plasma:fractal \( -size 400x300 radial-gradient:white-black \) \
  -alpha off -compose CopyOpacity -composite PNG32:"$pictures/alpha.png"
convert "$pictures/photo.jpg" -resize 400x300 "$pictures/palette.gif"
convert "$pictures/photo.jpg" -resize 333x222 BMP3:"$pictures/picture.bmp"
convert "$pictures/photo.jpg" -quality 80 "$pictures/lossy.webp"
convert "$pictures/alpha.png" -define webp:lossless=true "$pictures/lossless.webp"
# Refused: a JPEG cut in its scan data, and a TIFF.
head -c 30000 "$pictures/photo.jpg" >"$pictures/cut.jpg"
convert -size 64x48 xc:red "$pictures/picture.tiff"

# ---- the cases

# The options, by name (the names make the files' names too).
declare -A options=(
  [classic]=""
  [optimize]="--optimize"
  [fit-crop]="--fit crop"
  [crop]="--crop 30,20,150"
  [high]="--quality high"
  [high-optimize]="--quality high --optimize"
  [dither]="--dither"
  [interlace]="--interlace"
)
option_order=(classic optimize fit-crop crop high high-optimize dither interlace)
picture_order=(photo.jpg rotated.jpg alpha.png palette.gif picture.bmp lossy.webp lossless.webp)

export native web work

# same_bytes PICTURE OPTION OPTION_ARGUMENTS...: one case; its line into results/.
same_bytes() {
  local picture=$1 option=$2
  shift 2
  local name="${picture%.*}-$option"
  local result="$work/results/$name" made=$work/out/$name
  local line
  if ! "$native" make --quiet "$@" "$work/pictures/$picture" -o "$made-native.gif" 2>"$made-native.err"; then
    line="FAIL $picture $option: the native program failed: $(head -n 1 "$made-native.err")"
  elif ! node --no-experimental-fetch "$web" make --quiet "$@" "$work/pictures/$picture" -o "$made-web.gif" \
    2>"$made-web.err"; then
    line="FAIL $picture $option: the web program failed: $(head -n 1 "$made-web.err")"
  elif ! cmp -s "$made-native.gif" "$made-web.gif"; then
    line="FAIL $picture $option: the GIFs differ ($(stat -c %s "$made-native.gif") and $(stat -c %s "$made-web.gif") bytes)"
  elif [ "$(identify -format '%wx%h\n' "$made-web.gif" | sort | uniq -c | awk '{print $1, $2}')" != "30 144x144" ]; then
    line="FAIL $picture $option: the GIF is not 30 frames of 144 x 144"
  else
    line="ok   $picture $option ($(stat -c %s "$made-web.gif") bytes)"
  fi
  echo "$line" >"$result"
}

# refused PICTURE EXPECTED_TEXT: the web program refuses the picture with status 1, that
# text and no GIF.
refused() {
  local picture=$1 expected=$2 status=0
  local made=$work/out/refused-${picture%.*} line
  node --no-experimental-fetch "$web" make --quiet "$work/pictures/$picture" -o "$made.gif" 2>"$made.err" || status=$?
  if [ "$status" != 1 ]; then
    line="FAIL $picture refused: status $status, not 1"
  elif [ -e "$made.gif" ]; then
    line="FAIL $picture refused: a GIF was written"
  elif ! grep -qF -- "$expected" "$made.err"; then
    line="FAIL $picture refused: the message is \"$(head -n 1 "$made.err")\""
  else
    line="ok   $picture refused ($expected)"
  fi
  echo "$line" >"$work/results/refused-${picture%.*}"
}
export -f same_bytes refused

cases=()
for picture in "${picture_order[@]}"; do
  for option in "${option_order[@]}"; do
    cases+=("same_bytes $picture $option ${options[$option]}")
  done
done
readable="not a picture that can be read (BMP, JPEG, PNG, WebP, GIF, icon, cursor, PCX)"
cases+=("refused cut.jpg '$readable: JPEG data ends inside a scan'")
cases+=("refused picture.tiff '$readable: unknown signature'")

printf '%s\n' "${cases[@]}" | xargs -d '\n' -P "$jobs" -I{} bash -c '{}'

# ---- the report, in the table's order

passed=0
failed=0
report() {
  local line
  line=$(cat "$work/results/$1")
  echo "$line"
  if [[ $line == ok* ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
for picture in "${picture_order[@]}"; do
  for option in "${option_order[@]}"; do report "${picture%.*}-$option"; done
done
report refused-cut
report refused-picture
echo "test-node: $passed of $((passed + failed)) cases passed, $failed failed"
[ "$failed" = 0 ]
