#!/usr/bin/env bash
# Peak resident memory of `vantrel-cli assemble`, as whole processes (/usr/bin/time -f %M):
#   (a) one 2560 x 1600 photo-like frame
#   (b) thirty 144 x 144 frames cut from one photo-like picture (the avatar's case)
# The frames are bench/compare.sh's, from its peer's generator. Prints the largest peak of
# RUNS runs (3) of each, beside the size of the input and of the GIF written.
#
#   bench/memory.sh              # Release build in build-bench/
#   BUILD_DIR=/tmp/b bench/memory.sh
#
# A measurement, not a test: exit status 1 only when a command fails.
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh" memory
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-3}

if [ ! -x /usr/bin/time ]; then
  echo "memory: /usr/bin/time is missing (Debian package 'time')" >&2
  exit 1
fi
bench_is_release "$build" || bench_configure "$build" -DVANTREL_BUILD_GUI=OFF
bench_build "$build" vantrel-cli vantrel-compare-peer

cli=$build/out/vantrel-cli
bench_compare_frames "$build"
data=$build/compare-data
bench_work_dir

# measure CASE FRAMES...: one row.
measure() {
  local case=$1
  shift
  local best
  best=$(peak_kb "$runs" "$case" "$cli" assemble --quiet "$@" -o "$work/out.gif")
  local input
  input=$(cat "$@" | wc -c)
  awk -v c="$case" -v kb="$best" -v inbytes="$input" -v out="$(stat -c %s "$work/out.gif")" \
    'BEGIN { printf "%-28s %10.1f %10.1f %12d\n", c, kb / 1024, inbytes / 1048576, out }'
}

echo "vantrel-cli assemble: peak resident memory, largest of $runs runs, Release build in $build"
printf "%-28s %10s %10s %12s\n" case "peak MiB" "input MiB" "GIF bytes"
measure "one 2560 x 1600 frame" "$data/large/frame.bmp"
measure "thirty 144 x 144 frames" "$data"/small/f*.bmp
