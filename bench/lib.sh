# shellcheck shell=bash
# The set-up and measuring helpers of the benchmark scripts, sourced by each of them after
# `set -euo pipefail` as `source lib.sh NAME`; NAME is the prefix of the script's error
# messages. Sets `root` (the source tree) and `jobs` (JOBS, 4 by default: the build's
# parallelism).

bench_name=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-4}

# ---- build

# bench_is_release BUILD: BUILD is configured, and as a Release build.
bench_is_release() {
  [ -f "$1/build.ninja" ] && grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$1/CMakeCache.txt"
}

# bench_configure BUILD CMAKE_OPTION...: configures BUILD as a Release build with the
# benchmarks and without the tests.
bench_configure() {
  local build=$1
  shift
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF \
    -DVANTREL_BUILD_BENCH=ON "$@" >/dev/null
}

# bench_build BUILD TARGET...: builds the targets, quietly.
bench_build() {
  local build=$1
  shift
  cmake --build "$build" --target "$@" -j "$jobs" >/dev/null
}

# bench_compare_frames BUILD: the frames of bench/compare.sh in BUILD/compare-data, made
# by its peer's generator unless they are there already and newer than the peer.
bench_compare_frames() {
  local data=$1/compare-data peer=$1/bench/vantrel-compare-peer
  if [ ! -f "$data/stamp" ] || [ "$data/stamp" -ot "$peer" ]; then
    rm -rf "$data"
    mkdir -p "$data"
    "$peer" generate "$data"
    touch "$data/stamp"
  fi
}

# bench_work_dir: a scratch folder in `work`, removed when the script exits.
bench_work_dir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# ---- timing and memory (the files they keep are in $work)

# Microseconds of a "seconds.micros" reading of bash's own clock; read as $EPOCHREALTIME
# right around the command, so no process is started to read the clock.
to_us() { echo $((10#${1//[.,]/})); }

# bench_failed NAME: reports that the run NAME failed, with the error output it left in
# $work/NAME.err, and ends the script.
bench_failed() {
  echo "$bench_name: $1 failed:" >&2
  cat "$work/$1.err" >&2
  exit 1
}

# bench_add_before CASE SUBCOMMAND ARG...: with BEFORE set (an earlier build's vantrel-cli),
# sets the caller's cmd_before to run SUBCOMMAND ARG... with it, writing $work/CASE-before.gif,
# and adds "before" to the caller's `names`, the commands measure_commands times.
# shellcheck disable=SC2034 # cmd_before is read by name in measure_commands
bench_add_before() {
  [ -n "${BEFORE:-}" ] || return 0
  local case=$1 subcommand=$2
  shift 2
  cmd_before=("$BEFORE" "$subcommand" --quiet "$@" -o "$work/$case-before.gif")
  names+=(before)
}

# bench_same_as_before CASE: with BEFORE set, ends the script unless the earlier build gave
# the same bytes as this one ($work/CASE-before.gif and $work/CASE-vantrel.gif).
bench_same_as_before() {
  [ -n "${BEFORE:-}" ] || return 0
  if ! cmp -s "$work/$1-before.gif" "$work/$1-vantrel.gif"; then
    echo "$bench_name: $1: the earlier build's output differs from this one's" >&2
    exit 1
  fi
}

# run_timed NAME CMD...: one run; appends its wall time (us) to $work/NAME.times and its
# processor time (user + system of the process and its children, us, read to the
# millisecond by bash's `time`) to $work/NAME.cpu. A failed run ends the script.
run_timed() {
  local name=$1
  shift
  local TIMEFORMAT='%3U %3S'
  local start=$EPOCHREALTIME
  { time "$@" >/dev/null 2>"$work/$name.err"; } 2>"$work/$name.rusage" || bench_failed "$name"
  local end=$EPOCHREALTIME
  echo $(($(to_us "$end") - $(to_us "$start"))) >>"$work/$name.times"
  awk '{ printf "%d\n", ($1 + $2) * 1000000 }' "$work/$name.rusage" >>"$work/$name.cpu"
}

# median_us FILE: the median of the numbers in FILE, one a line.
median_us() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# peak_kb RUNS NAME CMD...: the largest peak resident set (KiB) of RUNS runs, through
# /usr/bin/time. A failed run ends the script; called as $(peak_kb ...), it ends the
# subshell, and `set -e` the script with it when the result is assigned on its own.
peak_kb() {
  local runs=$1 name=$2
  shift 2
  local best=0 kb i
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>"$work/$name.err" || bench_failed "$name"
    kb=$(tail -n 1 "$work/rss")
    [ "$kb" -gt "$best" ] && best=$kb
  done
  echo "$best"
}

# measure_commands CASE NAME...: times the commands in the arrays cmd_NAME (one for each
# NAME) $reps times each, interleaved so that all see the same machine state, after one
# run of each that warms the file cache. Sets wall_us[NAME] and cpu_us[NAME] (medians,
# us) and peak_kib[NAME] (the peak resident set of three runs, KiB); the caller declares
# them as associative arrays.
# shellcheck disable=SC2034,SC2004,SC2154 # the result arrays and reps are the caller's
measure_commands() {
  local case=$1 name i
  shift
  for name in "$@"; do
    local -n warm=cmd_$name
    "${warm[@]}" >/dev/null 2>&1 || { "${warm[@]}" >/dev/null 2>"$work/$case-$name.err"; bench_failed "$case-$name"; }
  done
  for ((i = 0; i < reps; i++)); do
    for name in "$@"; do
      local -n run=cmd_$name
      run_timed "$case-$name" "${run[@]}"
    done
  done
  for name in "$@"; do
    local -n peak=cmd_$name
    wall_us[$name]=$(median_us "$work/$case-$name.times")
    cpu_us[$name]=$(median_us "$work/$case-$name.cpu")
    peak_kib[$name]=$(peak_kb 3 "$case-$name" "${peak[@]}")
  done
}
