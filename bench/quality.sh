#!/usr/bin/env bash
# What users see: every way of making the avatar against the exact frames it is made from
# (vantrel-cli make --frames-dir), the peers encoding those same frames. For each photo and
# each method at each of its settings: file size, PSNR, SSIM and butteraugli (the largest of
# three frames) against the exact frames, and time (median of REPS runs) for vantrel's own.
#
#   bench/quality.sh          # BUILD_DIR (build-bench), REPS (3), OUT (BUILD_DIR/quality-data)
#
# Photos: real ones from Debian packages (scikit-image's sample data, mate-backgrounds' nature
# pictures, lomiri-wallpapers-16.04's). Those the output modes were tuned on are the "tuning" set; the
# goals are read on the "held-out" set, which the tuning never saw. Writes the points to
# OUT/points.tsv, the summary tables to standard output and the curve to OUT/curve.png.
#
# Peers: gifski (npm's package, its prebuilt binary) at a sweep of --quality, gifsicle
# --lossy -O3 over vantrel's lossless compact file, ffmpeg's palettegen and paletteuse, and
# libvips's gifsave (bench/peer/vips_peer.c). Installs what is missing with apt-get and npm.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" quality

build=${BUILD_DIR:-$root/build-bench}
reps=${REPS:-3}
work=${OUT:-$build/quality-data}
skdata=/usr/lib/python3/dist-packages/skimage/data
walls=/usr/share/backgrounds
mate=/usr/share/backgrounds/mate/nature
py=/usr/bin/python3  # Debian's, with scikit-image
packages=(libvips-dev imagemagick ffmpeg gifsicle butteraugli gnuplot-nox python3-skimage python3-pil python3-numpy
  mate-backgrounds lomiri-wallpapers-16.04)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi
gifski=$(npm root -g)/gifski/bin/debian/gifski
[ -x "$gifski" ] || npm install -g gifski >/dev/null
# A build configured before libvips-dev was installed looks for it again.
if ! bench_is_release "$build" || ! grep -q '^VIPS_FOUND:INTERNAL=1' "$build/CMakeCache.txt"; then
  bench_configure "$build"
fi
bench_build "$build" vantrel-cli vantrel_artwork vantrel-quality-vips-peer
cli=$build/out/vantrel-cli
mkdir -p "$work"

# name set file: the photos, by the set they belong to: photographs all (the wallpapers of
# ukui-wallpapers and desktop-base are drawn, and mostly flat or of few colours).
photos() {
  cat <<LIST
astronaut tuning $skdata/astronaut.png
chelsea tuning $skdata/chelsea.png
coffee tuning $skdata/coffee.png
ladybird tuning $mate/LadyBird.jpg
garden tuning $mate/Garden.jpg
rocket held-out $skdata/rocket.jpg
motorcycle held-out $skdata/motorcycle_left.png
dune held-out $mate/Dune.jpg
freshflower held-out $mate/FreshFlower.jpg
greenmeadow held-out $mate/GreenMeadow.jpg
storm held-out $mate/Storm.jpg
twowings held-out $mate/TwoWings.jpg
bridge held-out $walls/Bridge_by_Sander_Klootwijk.jpg
dragonfly held-out $walls/Dragonfly_by_Bolly.jpg
wine held-out $walls/Wine_by_Jakkub_Mede.jpg
LIST
}

median_ms() { sort -n | awk '{a[NR]=$1} END {printf "%.0f", a[int((NR+1)/2)]}'; }
time_ms() { # COMMAND...: median wall time of REPS runs, in ms
  for _ in $(seq "$reps"); do
    local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000000 ))
  done | median_ms
}

points=$work/points.tsv
printf 'photo\tset\tmethod\tsetting\tbytes\tpsnr\tssim\tbutteraugli\tms\n' >"$points"
while read -r name set photo <&3; do
  [ -f "$photo" ] || { echo "quality: $photo is missing, left out" >&2; continue; }
  frames=$work/$name-frames
  rm -rf "$frames"
  "$cli" make -q --frames-dir "$frames" "$photo" -o "$work/$name-classic.gif"
  pngs=$work/$name-png
  mkdir -p "$pngs"
  for i in $(seq 30); do convert "$frames/$i.bmp" "$pngs/$(printf %02d "$i").png"; done
  # point METHOD SETTING GIF MS: one line of points.tsv, or nothing when GIF is missing.
  point() {
    [ -f "$3" ] || return 0
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$set" "$1" "$2" "$(stat -c %s "$3")" \
      "$($py "$root/bench/quality-metrics.py" "$frames" "$3" 1,15,29 | tr ' ' '\t')	$4" >>"$points"
  }
  ours() { # METHOD SETTING OPTION...
    local method=$1 setting=$2 out=$work/$name-$1-$2.gif; shift 2
    rm -f "$out"
    "$cli" make -q "$@" "$photo" -o "$out" || true
    point "$method" "$setting" "$out" "$(time_ms "$cli" make -q "$@" "$photo" -o "$work/timing.gif")"
  }
  point classic - "$work/$name-classic.gif" "$(time_ms "$cli" make -q "$photo" -o "$work/timing.gif")"
  ours classic-compact - --optimize
  ours high - --quality high
  for lossy in 0 20 40 60 80 120; do ours high-compact "$lossy" --quality high --optimize --lossy "$lossy"; done
  ours high-compact-dither 0 --quality high --optimize --dither
  for size in 16 20 24 28 32 48; do ours max-size "$size" --quality high --optimize --max-size "${size}K"; done
  for lossy in 20 40 60 80 120 200; do
    gifsicle -O3 --lossy="$lossy" "$work/$name-high-compact-0.gif" -o "$work/$name-gifsicle.gif"
    point gifsicle "$lossy" "$work/$name-gifsicle.gif" -
  done
  for quality in 100 90 80 70 60 50 40 20; do
    "$gifski" --quiet --fps 10 --quality "$quality" -o "$work/$name-gifski.gif" "$pngs"/*.png
    point gifski "$quality" "$work/$name-gifski.gif" -
  done
  ffmpeg -nostdin -v error -framerate 10 -i "$pngs/%02d.png" \
    -filter_complex "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse" -loop 0 -y "$work/$name-ffmpeg.gif"
  point ffmpeg - "$work/$name-ffmpeg.gif" -
  "$build/bench/vantrel-quality-vips-peer" "$pngs" "$work/$name-vips.gif"
  point libvips - "$work/$name-vips.gif" -
  echo "quality: $name done" >&2
done 3< <(photos)

$py "$root/bench/quality-summary.py" "$points" "$work"
gnuplot "$work/curve.gp"
echo "quality: the curve is $work/curve.png" >&2
