#!/usr/bin/env bash
# The whole avatar job in its output modes against libvips and ffmpeg: PSNR of the picture
# area against the photo averaged down to 142 x 142 (every frame, without the badge's
# box), file size and time (median of REPS runs), on photos generated here.
#
#   bench/quality.sh          # BUILD_DIR (build-bench), REPS (5)
#
# Installs its peers (libvips-dev, ffmpeg, ImageMagick) with apt-get when they are missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" quality

build=${BUILD_DIR:-$root/build-bench}
reps=${REPS:-5}
work=$build/quality-data
if ! pkg-config --exists vips || ! command -v ffmpeg >/dev/null || ! command -v convert >/dev/null; then
  apt-get install -y --no-install-recommends libvips-dev ffmpeg imagemagick >/dev/null
fi
# A build configured before libvips-dev was installed looks for it again.
if ! bench_is_release "$build" || ! grep -q '^VIPS_FOUND:INTERNAL=1' "$build/CMakeCache.txt"; then
  bench_configure "$build"
fi
bench_build "$build" vantrel-cli vantrel_artwork vantrel-quality-vips-peer
cli=$build/out/vantrel-cli
img=$build/out/img
mkdir -p "$work"

# Photos: smooth fractal colour (sky, skin-like gradients) with grain, and a drawn scene.
make_photos() {
  [ -f "$work/photos.stamp" ] && return
  convert -size 1000x1000 -seed 11 plasma:fractal -blur 0x3 -attenuate 0.4 +noise Gaussian -quality 92 "$work/plasma-1mp.jpg"
  convert -size 1000x1000 gradient:'#f3c9a8-#6b3a2a' \( -size 1000x1000 -seed 5 plasma:'#4a90d9-#e8f0ff' -blur 0x8 \) \
    -compose blend -define compose:args=50 -composite -attenuate 0.3 +noise Gaussian -quality 92 "$work/skin-sky-1mp.jpg"
  convert -size 1000x1000 xc:'#87b5e0' -fill '#2d6a2d' -draw 'rectangle 0,650 1000,1000' \
    -fill '#e0b080' -draw 'circle 500,420 500,200' -fill '#30241c' -draw 'ellipse 500,300 230,120 180,360' \
    -blur 0x2 -attenuate 0.5 +noise Gaussian -quality 92 "$work/portrait-1mp.jpg"
  convert -size 3000x2000 -seed 23 plasma:fractal -blur 0x6 -attenuate 0.3 +noise Gaussian -quality 92 "$work/plasma-6mp.jpg"
  touch "$work/photos.stamp"
}
make_photos

# The peers draw the same thirty frames: the photo scaled to 142 x 142 into pixels
# (1, 1) of background frame i, badge ((i - 1) mod 14) + 1 into (111, 9). libvips runs in
# one process (bench/peer/vips_peer.c: thumbnail, insert, arrayjoin, gifsave).
vips_job() { "$build/bench/vantrel-quality-vips-peer" "$1" "$img" "$2"; } # PHOTO OUT
ffmpeg_job() { # PHOTO OUT
  local dir; dir=$(mktemp -d)
  convert "$1" -filter box -resize '142x142!' "$dir/a.png"
  # The photo and the badges loop without end: the thirty frames are cut off before the
  # palette is made, as palettegen waits for the end of its input. The overlays work in
  # RGB (by default in YUV 4:2:0, which halves the colour resolution).
  ffmpeg -v error -framerate 10 -i "$img/v%d.bmp" -loop 1 -framerate 10 -i "$dir/a.png" \
    -loop 1 -framerate 10 -i "$img/u%d.bmp" \
    -filter_complex "[0][1]overlay=1:1:shortest=1:format=rgb[a];[a][2]overlay=111:9:shortest=1:format=rgb,trim=end_frame=30,split[s0][s1];[s0]palettegen=stats_mode=full[p];[s1][p]paletteuse" \
    -loop 0 -y "$2"
  rm -rf "$dir"
}

median_ms() { sort -n | awk '{a[NR]=$1} END {printf "%.0f", a[int((NR+1)/2)]}'; }
time_ms() { # COMMAND...: median wall time of REPS runs, in ms
  for _ in $(seq "$reps"); do
    local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000000 ))
  done | median_ms
}
psnr() { # PHOTO GIF
  convert "$1" -filter box -resize '142x142!' -depth 8 "rgb:$work/ref.rgb"
  convert "$2" -coalesce -depth 8 "rgb:$work/frames.rgb"
  python3 "$root/bench/quality-psnr.py" "$work/ref.rgb" "$work/frames.rgb" 30
}

printf '| photo | job | PSNR dB | size KB | time ms |\n|---|---|---|---|---|\n'
for photo in "$work"/*.jpg; do
  name=$(basename "$photo" .jpg)
  run() { # LABEL COMMAND...
    local label=$1; shift
    local out=$work/$name-${label// /_}.gif
    "$@" "$out" >/dev/null 2>&1
    local ms; ms=$(time_ms "$@" "$out")
    printf '| %s | %s | %s | %.1f | %s |\n' "$name" "$label" "$(psnr "$photo" "$out")" \
      "$(echo "$(stat -c %s "$out") / 1024" | bc -l)" "$ms"
  }
  vantrel() { "$cli" make -q "$@"; }
  run "vantrel classic" vantrel "$photo" -o
  run "vantrel --optimize" vantrel --optimize "$photo" -o
  run "vantrel --quality high" vantrel --quality high "$photo" -o
  run "vantrel --quality high --optimize" vantrel --quality high --optimize "$photo" -o
  run "vantrel --quality high --dither --optimize" vantrel --quality high --dither --optimize "$photo" -o
  run "libvips" vips_job "$photo"
  run "ffmpeg" ffmpeg_job "$photo"
done
