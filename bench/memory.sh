#!/usr/bin/env bash
# Peak resident memory of whole processes (/usr/bin/time -f %M), the largest of RUNS runs (3):
#   `vantrel-cli assemble`:
#     (a) one 2560 x 1600 photo-like frame
#     (b) thirty 144 x 144 frames cut from one photo-like picture (the avatar's case)
#   `vantrel-cli make`, for each format's picture that costs the most memory within the limits
#   (16384 x 4096, in a file under 10 MB; bench/memory/WorstPictures.cpp writes them with the
#   decoder tests' fixture writers), and the batch of eight of the worst (the 12-bit AVIF)
#   at -j 4, with the time each took.
# The frames of (a) and (b) are bench/compare.sh's, from its peer's generator.
#
#   bench/memory.sh                             # Release build in build-bench/
#   BUILD_DIR=/tmp/b bench/memory.sh
#   BEFORE=OTHER/out/vantrel-cli bench/memory.sh  # an earlier build's make beside this one's
#
# A measurement, not a test: exit status 1 only when this build's command fails (an earlier
# build's refusals are shown as such).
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
bench_build "$build" vantrel-cli vantrel-compare-peer vantrel-bench-worst-pictures vantrel_artwork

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

# The worst pictures, written once (they take half a minute).
worst=$build/worst-pictures
if [ ! -f "$worst/stamp" ] || [ "$worst/stamp" -ot "$build/bench/vantrel-bench-worst-pictures" ]; then
  rm -rf "$worst"
  "$build/bench/vantrel-bench-worst-pictures" "$worst"
  touch "$worst/stamp"
fi

# peak_or_refused CLI ARG...: "PEAK_MIB SECONDS" of the largest of $runs runs, or "refused
# SECONDS" when the command fails (its first message in $work/refused).
peak_or_refused() {
  local best=0 seconds=0 i kb
  for ((i = 0; i < runs; i++)); do
    if ! /usr/bin/time -f "%M %e" -o "$work/rss" "$@" >/dev/null 2>"$work/err"; then
      head -n 1 "$work/err" | sed 's/.*: //' >"$work/refused"
      echo "refused $(tail -n 1 "$work/rss" | cut -d' ' -f2)"
      return
    fi
    read -r kb seconds < <(tail -n 1 "$work/rss")
    [ "$kb" -gt "$best" ] && best=$kb
  done
  awk -v kb="$best" -v s="$seconds" 'BEGIN { printf "%.0f %s\n", kb / 1024, s }'
}

# make_row NAME ARG...: one row of make, this build and (with BEFORE) the earlier one.
make_row() {
  local name=$1
  shift
  local after before=""
  after=$(peak_or_refused "$cli" make --quiet "$@")
  case $after in refused*) echo "memory: $name: $(cat "$work/refused")" >&2; exit 1 ;; esac
  [ -n "${BEFORE:-}" ] && before=$(peak_or_refused "$BEFORE" make --quiet "$@")
  printf "%-34s %14s %14s\n" "$name" "${before:--}" "$after"
}

echo
echo "vantrel-cli make: peak resident MiB and seconds, largest of $runs runs"
printf "%-34s %14s %14s\n" picture "before" "this build"
for file in "$worst"/*.*; do
  [ "$(basename "$file")" = stamp ] && continue
  size=$(stat -c %s "$file")
  make_row "$(basename "$file") ($((size / 1024)) KB)" "$file" -o "$work/out.gif"
done
mkdir -p "$work/eight"
for i in 1 2 3 4 5 6 7 8; do cp "$worst/avif-12bit.avif" "$work/eight/a$i.avif"; done
rm -rf "$work/eight-out"
make_row "batch of eight 12-bit AVIFs, -j 4" "$work"/eight/*.avif --output-dir "$work/eight-out" -j 4
