#!/usr/bin/env bash
# Times `vantrel-cli assemble` against a peer that does the same job with giflib alone
# (bench/peer: BMP reader, GifQuantizeBuffer, EGifPutLine), as whole processes in one run:
#   (a) thirty 144 x 144 frames cut from one photo-like picture (the avatar's case)
#   (b) one 2560 x 1600 photo-like frame
# and prints the median wall time of each, the speed-up, and the peak resident memory.
#
#   bench/compare.sh            # Release build in build-bench/, 15 timed runs per command
#   REPS=31 bench/compare.sh    # more runs
#   BUILD_DIR=/tmp/b bench/compare.sh
#
# Goals: (a) vantrel-cli at least 5x faster than the peer; (b) at least 2.5x faster with no
# more peak memory. This is a measurement, not a test: it exits 0 whatever the figures, and
# 1 only when a command fails or the outputs do not read back.
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh" compare
build=${BUILD_DIR:-$root/build-bench}
reps=${REPS:-15}

# ---- build (Release) and frames

bench_is_release "$build" || bench_configure "$build" -DVANTREL_BUILD_GUI=OFF
bench_build "$build" vantrel-cli vantrel-compare-peer

cli=$build/out/vantrel-cli
peer=$build/bench/vantrel-compare-peer
bench_compare_frames "$build"
data=$build/compare-data
bench_work_dir

# measure CASE GOAL FRAMES...: times both commands on the frames, interleaved so that both
# see the same machine state, and prints one row.
measure() {
  local case=$1 goal=$2
  shift 2
  local ours=("$cli" assemble --quiet "$@" -o "$work/$case-vantrel.gif")
  local theirs=("$peer" assemble "$work/$case-peer.gif" "$@")
  local ours_us theirs_us ours_kb theirs_kb ours_info theirs_info
  measure_pair "$case"
  ours_info=$("$peer" info "$work/$case-vantrel.gif") || exit 1
  theirs_info=$("$peer" info "$work/$case-peer.gif") || exit 1
  if [ "$ours_info" != "$theirs_info" ]; then
    echo "compare: $case: the outputs differ in shape: vantrel $ours_info, peer $theirs_info" >&2
    exit 1
  fi
  awk -v c="$case" -v o="$ours_us" -v t="$theirs_us" -v ok="$ours_kb" -v tk="$theirs_kb" -v g="$goal" \
    -v shape="$ours_info" -v os="$(stat -c %s "$work/$case-vantrel.gif")" \
    -v ts="$(stat -c %s "$work/$case-peer.gif")" 'BEGIN {
      ratio = t / o
      verdict = ratio >= g ? "met" : "missed"
      if (c ~ /^b/ && ok > tk) verdict = verdict ", memory missed"
      else if (c ~ /^b/) verdict = verdict ", memory met"
      printf "%-26s %11.2f %11.2f %8.2fx %6.1fx  %-20s %9.1f %9.1f %9d %9d\n",
        c " (" shape ")", o / 1000, t / 1000, ratio, g, verdict, ok / 1024, tk / 1024, os, ts
    }'
}

small=("$data"/small/f*.bmp)
echo "vantrel-cli assemble vs. giflib peer: median of $reps runs each, Release build in $build"
echo "$(nproc) cores; $(uname -sr)"
echo
printf "%-26s %11s %11s %9s %7s  %-20s %9s %9s %9s %9s\n" case "vantrel ms" "peer ms" speed-up goal verdict \
  "vant. MiB" "peer MiB" "vant. B" "peer B"
measure "a-30x144x144" 5 "${small[@]}"
measure "b-1x2560x1600" 2.5 "$data/large/frame.bmp"
