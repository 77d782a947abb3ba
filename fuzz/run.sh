#!/usr/bin/env bash
# Runs fuzz targets for a bounded time each, on their corpus, with their dictionary.
#
#   fuzz/run.sh TARGET SECONDS [libFuzzer options...]
#   fuzz/run.sh all 60                  # every target, as ./test.sh does
#   fuzz/run.sh gif 3600 -jobs=4 -workers=4
#
# TARGET is one of bmp jpeg jpeg-reduced exif gif icon pcx png tiff webp heif composer roundtrip lossy skin, or all. The build goes to
# build-fuzz/ (BUILD_DIR overrides; configured with clang on first use). Each target's
# corpus grows in BUILD_DIR/fuzz/corpus/TARGET (kept between runs; the generated seeds
# are read as well), and what it finds goes to BUILD_DIR/fuzz/findings/TARGET/. Reproduce
# a finding with: BUILD_DIR/fuzz/vantrel-fuzz-TARGET FILE.
# Exit status: 0 when no target found anything, 1 otherwise, 2 for a usage error.
set -euo pipefail

usage() {
  echo "usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]" >&2
  echo "       TARGET: bmp jpeg jpeg-reduced exif gif icon pcx png tiff webp heif composer roundtrip lossy skin, or all" >&2
  exit 2
}
[ $# -ge 2 ] || usage
target=$1
seconds=$2
shift 2
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
jobs=${JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTREL_BUILD_FUZZ=ON -DVANTREL_BUILD_GUI=OFF -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=OFF >&2
fi
cmake --build "$build" -j "$jobs" >&2
# shellcheck source=/dev/null
source "$build/fuzz/targets.sh"

if [ "$target" = all ]; then
  targets=($VANTREL_FUZZ_TARGETS)
elif [[ " $VANTREL_FUZZ_TARGETS " == *" $target "* ]]; then
  targets=("$target")
else
  usage
fi

# Per input: a decoding within the picture limits takes well under a second even under
# the sanitizers, so 20 seconds is a hang. Memory: the largest picture the limits allow,
# its decoder's buffers and the sanitizers' own fit in 2 GiB; no single block a decoder takes
# within the limits reaches 1 GiB (a larger request is a finding on its own).
options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1)
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# What libraries below us are known to lose (scripts/lsan.supp), as in ./test.sh's runs.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}

# fuzz_one NAME: runs one target into its log; its status is the target's.
fuzz_one() {
  local name=$1 corpus=$build/fuzz/corpus/$1 findings=$build/fuzz/findings/$1
  mkdir -p "$corpus" "$findings"
  local dict=()
  if [ -f "$VANTREL_FUZZ_DICTS/$name.dict" ]; then
    dict=(-dict="$VANTREL_FUZZ_DICTS/$name.dict")
  elif [ "$name" = composer ]; then
    dict=(-dict="$VANTREL_FUZZ_ALL_DICT")
  fi
  "$build/fuzz/vantrel-fuzz-$name" "${options[@]}" "${dict[@]}" -artifact_prefix="$findings/" "${extra[@]}" \
    "$corpus" "$VANTREL_FUZZ_SEEDS/$name" >"$build/fuzz/$name.log" 2>&1
}

# report NAME STATUS: one line for a target, with what it found.
report() {
  local name=$1 log=$build/fuzz/$1.log corpus=$build/fuzz/corpus/$1
  if [ "$2" -eq 0 ]; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "   $name: ${runs:-?} inputs, no finding (corpus $(find "$corpus" -type f | wc -l) files)" >&2
  else
    echo "   $name: FINDING (log $log, inputs in $build/fuzz/findings/$name/):" >&2
    grep -E -A 30 '^==[0-9]+==ERROR|fuzz check failed|runtime error|ALARM|out-of-memory|deadly signal' "$log" | head -n 60 >&2 || tail -n 40 "$log" >&2
  fi
}

# Each target is one process on one processor, so several run side by side where the
# machine has the processors (FUZZ_PARALLEL overrides; one at a time on four or fewer),
# each for its full time; their lines come in the targets' order.
extra=("$@")
parallel=${FUZZ_PARALLEL:-$(($(nproc) > 4 ? $(nproc) / 2 : 1))}
status=0
for ((first = 0; first < ${#targets[@]}; first += parallel)); do
  batch=("${targets[@]:first:parallel}")
  pids=()
  for name in "${batch[@]}"; do
    echo "== fuzz $name: $seconds s" >&2
    fuzz_one "$name" &
    pids+=($!)
  done
  for i in "${!batch[@]}"; do
    result=0
    wait "${pids[$i]}" || result=$?
    report "${batch[$i]}" "$result"
    [ "$result" -eq 0 ] || status=1
  done
done
exit $status
