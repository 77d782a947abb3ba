#!/usr/bin/env bash
# Times `vantrel-cli assemble` against two peers that do the same job, as whole processes
# in one run:
#   giflib: bench/peer/peer.cpp (BMP reader, GifQuantizeBuffer, EGifPutLine)
#   cgif:   bench/peer/cgif_peer.cpp (BMP reader, the 256 most frequent 4-bit colours with
#           a nearest-colour lookup for the rest, libcgif), single-threaded and lean
# on
#   (a) thirty 144 x 144 frames cut from one photo-like picture (the avatar's case)
#   (b) one 2560 x 1600 photo-like frame
# and prints the median wall time and processor time (user + system) of each, the
# speed-ups over both peers, and the peak resident memory.
#
#   bench/compare.sh            # Release build in build-bench/, 15 timed runs per command
#   REPS=31 bench/compare.sh    # more runs
#   BUILD_DIR=/tmp/b bench/compare.sh
#   BEFORE=/tmp/old/out/vantrel-cli bench/compare.sh   # also an earlier build, in the same runs
#
# The cgif peer needs Debian's libcgif-dev when build-bench is configured; the script
# says so and stops when it is missing. Goals: (a) at least 8x the giflib peer and 3x the
# cgif peer; (b) at least 2.5x the giflib peer; peak memory no more than either peer's.
# This is a measurement, not a test: it exits 0 whatever the figures, and 1 only when a
# command fails or the outputs do not read back.
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh" compare
build=${BUILD_DIR:-$root/build-bench}
reps=${REPS:-15}

if ! pkg-config --exists cgif 2>/dev/null; then
  echo "compare: the cgif peer needs libcgif (apt-get install libcgif-dev)" >&2
  exit 1
fi

# ---- build (Release) and frames

bench_is_release "$build" || bench_configure "$build" -DVANTREL_BUILD_GUI=OFF
# A build configured before libcgif was installed looks for it again.
grep -q '^CGIF_FOUND:INTERNAL=1$' "$build/CMakeCache.txt" || cmake "$build" >/dev/null
bench_build "$build" vantrel-cli vantrel-compare-peer vantrel-compare-cgif-peer

cli=$build/out/vantrel-cli
peer=$build/bench/vantrel-compare-peer
cgif=$build/bench/vantrel-compare-cgif-peer
bench_compare_frames "$build"
data=$build/compare-data
bench_work_dir

# measure CASE GOAL_GIFLIB GOAL_CGIF FRAMES...: times the three commands on the frames and
# prints one row (a goal of 0: none).
# shellcheck disable=SC2034 # the cmd_ arrays are read by name in measure_commands
measure() {
  local case=$1 goal_giflib=$2 goal_cgif=$3
  shift 3
  local cmd_vantrel=("$cli" assemble --quiet "$@" -o "$work/$case-vantrel.gif")
  local cmd_giflib=("$peer" assemble "$work/$case-giflib.gif" "$@")
  local cmd_cgif=("$cgif" assemble "$work/$case-cgif.gif" "$@")
  local -A wall_us cpu_us peak_kib
  local name shape info
  local cmd_before names=(vantrel giflib cgif)
  bench_add_before "$case" assemble "$@"
  measure_commands "$case" "${names[@]}"
  bench_same_as_before "$case"
  shape=$("$peer" info "$work/$case-vantrel.gif") || exit 1
  for name in giflib cgif; do
    info=$("$peer" info "$work/$case-$name.gif") || exit 1
    if [ "$info" != "$shape" ]; then
      echo "compare: $case: the outputs differ in shape: vantrel $shape, $name peer $info" >&2
      exit 1
    fi
  done
  awk -v c="$case ($shape)" -v ow="${wall_us[vantrel]}" -v gw="${wall_us[giflib]}" -v cw="${wall_us[cgif]}" \
    -v oc="${cpu_us[vantrel]}" -v gc="${cpu_us[giflib]}" -v cc="${cpu_us[cgif]}" \
    -v ok="${peak_kib[vantrel]}" -v gk="${peak_kib[giflib]}" -v ck="${peak_kib[cgif]}" \
    -v gg="$goal_giflib" -v cg="$goal_cgif" \
    -v os="$(stat -c %s "$work/$case-vantrel.gif")" -v gs="$(stat -c %s "$work/$case-giflib.gif")" \
    -v cs="$(stat -c %s "$work/$case-cgif.gif")" 'function verdict(ratio, goal) {
      if (goal == 0) return "-"
      return sprintf("%s %gx", ratio >= goal ? "met" : "missed", goal)
    }
    BEGIN {
      printf "%s\n", c
      printf "  %-8s %9.2f %9.2f %9.1f %10d\n", "vantrel", ow / 1000, oc / 1000, ok / 1024, os
      printf "  %-8s %9.2f %9.2f %9.1f %10d   %6.2fx wall (%s), %5.2fx processor\n", "giflib", gw / 1000, gc / 1000, \
        gk / 1024, gs, gw / ow, verdict(gw / ow, gg), gc / oc
      printf "  %-8s %9.2f %9.2f %9.1f %10d   %6.2fx wall (%s), %5.2fx processor\n", "cgif", cw / 1000, cc / 1000, \
        ck / 1024, cs, cw / ow, verdict(cw / ow, cg), cc / oc
      printf "  peak memory: %s\n", (ok <= gk && ok <= ck) ? "met (no more than either peer)" : "missed"
    }'
  if [ -n "${BEFORE:-}" ]; then
    awk -v w="${wall_us[before]}" -v c="${cpu_us[before]}" -v k="${peak_kib[before]}" -v ow="${wall_us[vantrel]}" \
      -v oc="${cpu_us[vantrel]}" 'BEGIN {
        printf "  %-8s %9.2f %9.2f %9.1f %10s   %6.2fx wall, %5.2fx processor (the same bytes)\n", "before", w / 1000, \
          c / 1000, k / 1024, "", w / ow, c / oc
      }'
  fi
}

small=("$data"/small/f*.bmp)
echo "vantrel-cli assemble vs. the giflib and cgif peers: median of $reps runs each, Release build in $build"
echo "$(nproc) cores; $(uname -sr)"
echo
printf "  %-8s %9s %9s %9s %10s   %s\n" "" "wall ms" "cpu ms" "peak MiB" "bytes" "peer / vantrel"
measure "a-30x144x144" 8 3 "${small[@]}"
measure "b-1x2560x1600" 2.5 0 "$data/large/frame.bmp"
