#!/usr/bin/env bash
# The web stage of test.sh: builds the page (scripts/web/build.sh: the module and
# build-web/site/), installs its test packages (scripts/web/npm.sh), makes the pictures of
# its cases with ImageMagick, then
#   - web/test/module-test.cjs: the module under Node, on a table of pictures and options,
#     against the bytes of the native vantrel-cli make;
#   - web/test/page-test.mjs: the real page in Debian's Chromium headless, as a user uses it.
# Their output, the screenshots of every state of the page and the request logs are kept in
# build-web/test-output/. Each test program ends with a line "web ...: N passed, N failed".
#
#     scripts/web/test-page.sh [NATIVE_CLI]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=${1:-$root/build/out/vantrel-cli}
site=$root/build-web/site
out=$root/build-web/test-output
for tool in node convert; do
  command -v "$tool" >/dev/null || { echo "test-page: $tool is needed" >&2; exit 1; }
done
[ -x "$native" ] || { echo "test-page: $native is missing (build it first)" >&2; exit 1; }

start=$SECONDS
"$root/scripts/web/build.sh" --target vantrel_site
echo "test-page: the page built in $((SECONDS - start)) s" >&2
npm_folder=$("$root/scripts/web/npm.sh")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out" "$work/pictures" "$work/module" "$work/page" "$work/home/config" "$work/home/cache" "$work/tmp"
# Every program started here has a home, XDG folders and a temporary folder of its own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache
export TMPDIR=$work/tmp MAGICK_TEMPORARY_PATH=$work/tmp

pictures=$work/pictures
# Photo-like and not square, so that a turn or a crop shows.
convert -size 640x480 -seed 7 plasma:fractal -quality 90 "$pictures/photo.jpg"
# The same photo stored on its side: EXIF orientation 6 in an APP1 segment of its own (its
# length, "Exif", a little-endian TIFF header, one directory of one entry).
{
  head -c 2 "$pictures/photo.jpg"
  printf '\xff\xe1\x00\x22Exif\x00\x00II\x2a\x00\x08\x00\x00\x00'
  printf '\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$pictures/photo.jpg"
} >"$pictures/rotated.jpg"
convert -size 400x300 -seed 8 plasma:fractal \( -size 400x300 radial-gradient:white-black \) \
  -alpha off -compose CopyOpacity -composite PNG32:"$pictures/alpha.png"
convert "$pictures/photo.jpg" -resize 400x300 "$pictures/palette.gif"
convert "$pictures/photo.jpg" -resize 333x222 BMP3:"$pictures/picture.bmp"
convert "$pictures/photo.jpg" -quality 80 "$pictures/lossy.webp"
convert "$pictures/alpha.png" -define webp:lossless=true "$pictures/lossless.webp"
head -c 30000 "$pictures/photo.jpg" >"$pictures/cut.jpg"
convert -size 64x48 xc:red "$pictures/picture.tiff"

status=0
node --no-experimental-fetch "$root/web/test/module-test.cjs" "$site" "$native" "$pictures" "$work/module" \
  2>&1 | tee "$out/module.log" || status=1
node "$root/web/test/page-test.mjs" "$site" "$native" "$pictures" "$npm_folder" "$out" "$work/page" \
  2>&1 | tee "$out/page.log" || status=1
echo "test-page: screenshots and logs in $out ($((SECONDS - start)) s in all)" >&2
exit "$status"
