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

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${RUNS:-3}
jobs=${JOBS:-4}

if [ ! -x /usr/bin/time ]; then
  echo "memory: /usr/bin/time is missing (Debian package 'time')" >&2
  exit 1
fi
if [ ! -f "$build/build.ninja" ] || ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVANTREL_BUILD_GUI=OFF -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" --target vantrel-cli vantrel-compare-peer -j "$jobs" >/dev/null

cli=$build/out/vantrel-cli
data=$build/compare-data
if [ ! -f "$data/stamp" ] || [ "$data/stamp" -ot "$build/bench/vantrel-compare-peer" ]; then
  rm -rf "$data"
  mkdir -p "$data"
  "$build/bench/vantrel-compare-peer" generate "$data"
  touch "$data/stamp"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure CASE FRAMES...: one row.
measure() {
  local case=$1
  shift
  local best=0 kb i
  for ((i = 0; i < runs; i++)); do
    if ! /usr/bin/time -f "%M" -o "$work/rss" "$cli" assemble --quiet "$@" -o "$work/out.gif" 2>"$work/err"; then
      echo "memory: $case failed:" >&2
      cat "$work/err" >&2
      exit 1
    fi
    kb=$(tail -n 1 "$work/rss")
    [ "$kb" -gt "$best" ] && best=$kb
  done
  local input
  input=$(cat "$@" | wc -c)
  awk -v c="$case" -v kb="$best" -v inbytes="$input" -v out="$(stat -c %s "$work/out.gif")" \
    'BEGIN { printf "%-28s %10.1f %10.1f %12d\n", c, kb / 1024, inbytes / 1048576, out }'
}

echo "vantrel-cli assemble: peak resident memory, largest of $runs runs, Release build in $build"
printf "%-28s %10s %10s %12s\n" case "peak MiB" "input MiB" "GIF bytes"
measure "one 2560 x 1600 frame" "$data/large/frame.bmp"
measure "thirty 144 x 144 frames" "$data"/small/f*.bmp
