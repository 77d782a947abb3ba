#!/usr/bin/env bash
# Times `vantrel-cli make` against bench/make-peer.sh, which makes the same avatar with
# ImageMagick's convert, as whole processes in one run, for two JPEG avatars made here:
#   (a) 1 megapixel (1155 x 866)
#   (b) 12 megapixels (4000 x 3000)
# and prints the median wall time of each, the speed-up and the peak resident memory.
# Then it times the window's save on Qt's offscreen platform (vantrel-bench-window-save)
# and prints how long it takes beyond its thirty pauses of 100 ms.
#
#   bench/make.sh             # Release build in build-make-bench/, 7 timed runs per command
#   REPS=15 bench/make.sh     # more runs
#   BUILD_DIR=/tmp/b bench/make.sh
#
# Goals: vantrel-cli at least 20x faster than the peer in both cases; the window's save at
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

# measure CASE AVATAR: times both commands, interleaved so both see the same machine state.
measure() {
  local case=$1 avatar=$2
  local ours=("$cli" make --quiet "$avatar" -o "$work/$case-vantrel.gif")
  local theirs=("$root/bench/make-peer.sh" "$img" "$avatar" "$work/$case-peer.gif")
  local ours_us theirs_us ours_kb theirs_kb ours_shape theirs_shape
  measure_pair "$case"
  ours_shape=$(shape "$work/$case-vantrel.gif")
  theirs_shape=$(shape "$work/$case-peer.gif")
  if [ "$ours_shape" != "30 144x144" ] || [ "$theirs_shape" != "$ours_shape" ]; then
    echo "make.sh: $case: the outputs differ in shape: vantrel $ours_shape, peer $theirs_shape" >&2
    exit 1
  fi
  awk -v c="$case" -v o="$ours_us" -v t="$theirs_us" -v ok="$ours_kb" -v tk="$theirs_kb" 'BEGIN {
      ratio = t / o
      verdict = (ratio >= 20) ? "met" : "missed"
      printf "%-12s %11.1f %11.1f %8.1fx %6s  %-7s %9.1f %9.1f\n",
        c, o / 1000, t / 1000, ratio, "20x", verdict, ok / 1024, tk / 1024
    }'
}

echo "vantrel-cli make vs. ImageMagick convert (bench/make-peer.sh): median of $reps runs each,"
echo "build in $build; $(nproc) cores; $(uname -sr); $(convert -version | head -n 1)"
echo
printf "%-12s %11s %11s %9s %6s  %-7s %9s %9s\n" case "vantrel ms" "peer ms" speed-up goal verdict \
  "vant. MiB" "peer MiB"
measure "a-1mp" "$data/avatar-1mp.jpg"
measure "b-12mp" "$data/avatar-12mp.jpg"

echo
echo "The window's save (offscreen), beyond its 30 x 100 ms pauses; goal at most 300 ms:"
for case in 1mp 12mp; do
  printf "%-5s " "$case"
  QT_QPA_PLATFORM=offscreen "$window" "$data/avatar-$case.jpg" "$saves" 2>/dev/null | tail -n 1
done
