#!/usr/bin/env bash
# Times `vantrel-cli make` against two peers that make the same avatar, as whole processes
# in one run: bench/make-peer.sh (ImageMagick's convert) and bench/make-peer-ffmpeg.sh (one
# ffmpeg process), for two JPEG avatars made here:
#   (a) 1 megapixel (1155 x 866)
#   (b) 12 megapixels (4000 x 3000)
# and prints the median wall time and processor time of each, the speed-ups and the peak
# resident memory.
# Then it times the window's save on Qt's offscreen platform (vantrel-bench-window-save)
# and prints how long it takes beyond its thirty pauses of 100 ms.
#
#   bench/make.sh             # Release build in build-make-bench/, 7 timed runs per command
#   REPS=15 bench/make.sh     # more runs
#   BUILD_DIR=/tmp/b bench/make.sh
#   BEFORE=/tmp/old/out/vantrel-cli bench/make.sh   # also an earlier build, in the same runs
#
# Goals: vantrel-cli at least 20x faster than ImageMagick in both cases, and than ffmpeg at
# 1 megapixel, 8x at 12 megapixels; the window's save at
# most 300 ms beyond its pauses. This is a measurement, not a test: it exits 0 whatever the
# figures, and 1 only when a command fails or an output does not read back.
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh" make.sh
build=${BUILD_DIR:-$root/build-make-bench}
reps=${REPS:-7}
saves=${SAVES:-3}

for tool in convert identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "make.sh: ImageMagick's $tool is needed (apt-get install imagemagick)" >&2
    exit 1
  fi
done
if ! command -v ffmpeg >/dev/null; then
  echo "make.sh: ffmpeg is needed (apt-get install ffmpeg)" >&2
  exit 1
fi

# ---- build and avatars

bench_is_release "$build" || bench_configure "$build"
bench_build "$build" vantrel-cli vantrel-bench-window-save

cli=$build/out/vantrel-cli
img=$build/out/img
window=$build/bench/vantrel-bench-window-save
data=$build/make-data
if [ ! -f "$data/stamp" ]; then
  rm -rf "$data"
  mkdir -p "$data"
  # Plasma: photo-like, every pixel a little different, so neither decoding nor the
  # colour counting gets an easy picture.
  convert -size 1155x866 -seed 11 plasma:fractal -quality 90 "$data/avatar-1mp.jpg"
  convert -size 4000x3000 -seed 12 plasma:fractal -quality 90 "$data/avatar-12mp.jpg"
  touch "$data/stamp"
fi
bench_work_dir

# shape GIF: "frames WxH", the same for both outputs or the comparison means nothing.
shape() { identify -format '%n %wx%h\n' "$1" | head -n 1; }

# measure CASE AVATAR FFMPEG_GOAL: times the three commands, interleaved so all see the
# same machine state, and prints one row for each.
# shellcheck disable=SC2034 # the cmd_ arrays are read by name in measure_commands
measure() {
  local case=$1 avatar=$2 ffmpeg_goal=$3
  local cmd_vantrel=("$cli" make --quiet "$avatar" -o "$work/$case-vantrel.gif")
  local cmd_magick=("$root/bench/make-peer.sh" "$img" "$avatar" "$work/$case-magick.gif")
  local cmd_ffmpeg=("$root/bench/make-peer-ffmpeg.sh" "$img" "$avatar" "$work/$case-ffmpeg.gif")
  local -A wall_us cpu_us peak_kib
  local name ours_shape theirs_shape
  local cmd_before names=(vantrel magick ffmpeg)
  bench_add_before "$case" make "$avatar"
  measure_commands "$case" "${names[@]}"
  bench_same_as_before "$case"
  ours_shape=$(shape "$work/$case-vantrel.gif")
  for name in magick ffmpeg; do
    theirs_shape=$(shape "$work/$case-$name.gif")
    if [ "$ours_shape" != "30 144x144" ] || [ "$theirs_shape" != "$ours_shape" ]; then
      echo "make.sh: $case: the outputs differ in shape: vantrel $ours_shape, $name $theirs_shape" >&2
      exit 1
    fi
  done
  for name in "${names[@]}"; do
    awk -v c="$case" -v n="$name" -v w="${wall_us[$name]}" -v u="${cpu_us[$name]}" -v k="${peak_kib[$name]}" \
      -v ow="${wall_us[vantrel]}" -v g="$([ "$name" = ffmpeg ] && echo "$ffmpeg_goal" || echo 20)" 'BEGIN {
        if (n == "vantrel") { printf "%-7s %-8s %10.1f %10.1f %9.1f\n", c, n, w / 1000, u / 1000, k / 1024; exit }
        if (n == "before") { printf "%-7s %-8s %10.1f %10.1f %9.1f %8.2fx (the same bytes)\n", c, n, w / 1000, u / 1000, k / 1024, w / ow; exit }
        ratio = w / ow
        printf "%-7s %-8s %10.1f %10.1f %9.1f %8.1fx %5sx %s\n", c, n, w / 1000, u / 1000, k / 1024, ratio, g,
          (ratio >= g ? "met" : "missed")
      }'
  done
}

echo "vantrel-cli make vs. ImageMagick convert (bench/make-peer.sh) and ffmpeg (bench/make-peer-ffmpeg.sh):"
echo "median of $reps runs each, build in $build; $(nproc) cores; $(uname -sr)"
echo "$(convert -version | head -n 1); $(ffmpeg -version | head -n 1)"
echo
printf "%-7s %-8s %10s %10s %9s %9s %6s %s\n" case command "wall ms" "cpu ms" "peak MiB" speed-up goal verdict
measure "a-1mp" "$data/avatar-1mp.jpg" 20
measure "b-12mp" "$data/avatar-12mp.jpg" 8

echo
echo "The window's save (offscreen), beyond its 30 x 100 ms pauses; goal at most 300 ms:"
for case in 1mp 12mp; do
  printf "%-5s " "$case"
  QT_QPA_PLATFORM=offscreen "$window" "$data/avatar-$case.jpg" "$saves" 2>/dev/null | tail -n 1
done
